/*
 * Runs recognition of an encoded image on the shared work pool, turning an engine failure into a
 * CoreError::ocr that carries its display text.
 */
#include "ppt-core/ocr.hpp"

#include "paddle/ocr.hpp"
#include "workpool/pool.hpp"

namespace deckforge {

CoreResult<std::vector<OcrLine>> ocr_bytes(paddle::OcrEngine& engine, std::span<const std::uint8_t> encoded) {
    auto lines = paddle::recognize_image(engine, encoded, workpool::shared_pool());
    if (!lines) return std::unexpected(CoreError::ocr(lines.error().display()));
    return std::move(*lines);
}

}  // namespace deckforge
