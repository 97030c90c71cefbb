/*
 * Turns one detected box into a line of text. recognize_box crops the box, lets the orientation
 * classifier turn it upright, and hands it to recognize_line. That function scales the crop to the
 * recognizer's fixed height, pads the width to a multiple of 64, asks the PlanSource for a plan of
 * that width, runs it and CTC-decodes the output with the plan source's dictionary. recognize_box
 * then drops empty or unsure lines and scales the confidence to a percentage.
 */
#include "paddle/recognize.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "plan_io.hpp"
#include "paddle/classify.hpp"
#include "rounding.hpp"
#include "unicode_space.hpp"

namespace deckforge::paddle {

namespace {

constexpr std::uint64_t recognizer_width_multiple = 64;
constexpr std::uint64_t min_recognizer_width = 16;
constexpr float min_line_confidence = 0.5F;

}  // namespace

// Keeps the aspect ratio at the recognizer's height, with zero sizes read as 1: at height 48, a
// 200 x 24 crop becomes 400 wide.
std::uint32_t recognizer_width(std::uint32_t width, std::uint32_t height) {
    const auto scaled = static_cast<float>(std::max(width, 1U)) * static_cast<float>(recognizer_input_height) /
                        static_cast<float>(std::max(height, 1U));
    return std::max(round_to_u32(scaled), 1U);
}

std::uint64_t padded_recognizer_width(std::uint32_t scaled_width) {
    constexpr std::uint64_t step = recognizer_width_multiple;
    // Rounds up to a multiple of 64, for example 400 to 448 and 10 to 64; only a zero width falls
    // to the floor of 16.
    const std::uint64_t rounded = (std::uint64_t{scaled_width} + step - 1) / step * step;
    return std::max(rounded, min_recognizer_width);
}

PaddleResult<RecognizedText> recognize_line(PlanSource& plans, const RgbImage& crop) {
    if (auto valid = check_image(crop); !valid) return std::unexpected(valid.error());
    const std::uint32_t width = recognizer_width(crop.width, crop.height);
    // Checked before padding and allocating the input tensor.
    if (width > max_recognizer_width) {
        return std::unexpected(PaddleError::unsupported("paddle: text line too wide to recognise (" +
                                                        std::to_string(width) + " pixels at height 48)"));
    }
    // The limit keeps the padded width within 32 bits.
    const auto padded = static_cast<std::uint32_t>(padded_recognizer_width(width));
    // The padding is the normalised 0 the recognition model was trained
    // with; black padding reads as dark strokes and adds phantom characters.
    const std::vector<float> tensor =
        to_nchw_padded(resize_triangle(crop, width, recognizer_input_height), padded, line_mean, line_std);

    // The plan is chosen by padded width, so crops that pad to the same width share a plan.
    auto plan = plans.rec_plan(padded);
    if (!plan) return std::unexpected(plan.error());
    auto output = run_plan(**plan, tensor, "paddle: rec inference failed: ", "paddle: bad rec output: ");
    if (!output) return std::unexpected(output.error());
    const std::vector<std::int64_t>& shape = output->shape;
    if (shape.size() != 2 && shape.size() != 3) {
        return std::unexpected(
            PaddleError::unsupported("paddle: unexpected rec output rank " + std::to_string(shape.size())));
    }
    // [T, C] or [1, T, C]: T time steps over C classes.
    const auto steps = static_cast<std::size_t>(shape[shape.size() - 2]);
    const auto classes = static_cast<std::size_t>(shape[shape.size() - 1]);
    return ctc_greedy_decode(output->data, steps, classes, plans.dictionary());
}

PaddleResult<std::optional<OcrLine>> recognize_box(PlanSource& plans, const RgbImage& image, const DetBox& box) {
    if (auto valid = check_image(image); !valid) return std::unexpected(valid.error());
    // The crop may come back rotated, so its size can differ from the box's.
    auto upright = classify_orientation(plans, crop_box(image, box));
    if (!upright) return std::unexpected(upright.error());
    auto recognized = recognize_line(plans, *upright);
    if (!recognized) return std::unexpected(recognized.error());

    const std::string_view text = trim_unicode_space(recognized->text);
    // An empty line is not an error but no line; the negated comparison also drops a NaN
    // confidence.
    if (text.empty() || !(recognized->confidence >= min_line_confidence)) return std::optional<OcrLine>{};
    // Recognition confidence times detection score as a percentage: 0.9 and 0.8 give 72.
    float confidence = recognized->confidence * box.score * 100.0F;
    // Negative and NaN values both fail the comparison and become 0.
    confidence = confidence > 0.0F ? confidence : 0.0F;
    confidence = std::min(confidence, 100.0F);
    return OcrLine{std::string(text),
                   {static_cast<double>(box.x0), static_cast<double>(box.y0), static_cast<double>(box.x1),
                    static_cast<double>(box.y1)},
                   confidence};
}

}  // namespace deckforge::paddle
