/*
 * Runs full OCR on an encoded image. The image is decoded to RGB and its text boxes are detected.
 * Each box is then recognised as its own task on the worker pool, and only the boxes that yield a
 * line are kept.
 */
#include "paddle/ocr.hpp"

#include <optional>

#include "paddle/detect.hpp"
#include "paddle/recognize.hpp"
#include "pdf-image/raster.hpp"
#include "workpool/pool.hpp"

namespace deckforge::paddle {

PaddleResult<std::vector<OcrLine>> recognize_image(PlanSource& plans, std::span<const std::uint8_t> encoded,
                                                   workpool::Pool& pool) {
    auto image = image::decode_rgb8(encoded);
    if (!image) return std::unexpected(PaddleError::decode(std::move(image.error())));

    auto boxes = detect_text(plans, *image);
    if (!boxes) return std::unexpected(std::move(boxes.error()));

    // Every task reads the same decoded image and box list. A failure of the parallel loop itself
    // becomes an unsupported error that carries the loop's message.
    auto lines = workpool::parallel_map<std::optional<OcrLine>, PaddleError>(
        pool, boxes->size(), [&](std::size_t i) { return recognize_box(plans, *image, (*boxes)[i]); },
        [](const workpool::LoopFailure& failure) {
            return PaddleError::unsupported("paddle: recognition stopped: " + failure.message);
        });
    if (!lines) return std::unexpected(std::move(lines.error()));

    std::vector<OcrLine> found;
    found.reserve(lines->size());
    // Empty results are dropped, so the output can hold fewer lines than there were boxes.
    for (auto& line : *lines) {
        if (line) found.push_back(std::move(*line));
    }
    return found;
}

}  // namespace deckforge::paddle
