/*
 * Decides whether a cut-out text line is upside down. The crop is scaled to height 80 keeping its
 * aspect ratio, capped at 160 wide, padded with black to 160 and normalised to [-1, 1]. The result
 * is run through the classifier plan from the PlanSource. A softmax over the first two outputs
 * decides whether the crop comes back turned by 180 degrees or as it was.
 */
#include "paddle/classify.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plan_io.hpp"
#include "rounding.hpp"

namespace deckforge::paddle {

namespace {

constexpr float flip_threshold = 0.9F;

}  // namespace

std::uint32_t classifier_width(std::uint32_t width, std::uint32_t height) {
    // For example, a 300 x 40 crop gives 300 * 80 / 40 = 600, which is clamped to 160; a 50 x 100
    // crop gives 40.
    const auto scaled = static_cast<float>(std::max(width, 1U)) * static_cast<float>(classifier_input_height) /
                        static_cast<float>(std::max(height, 1U));
    return std::clamp(round_to_u32(scaled), 1U, classifier_input_width);
}

PaddleResult<RgbImage> classify_orientation(PlanSource& plans, RgbImage crop) {
    // An image failing check_image returns that error before any plan is requested.
    if (auto valid = check_image(crop); !valid) return std::unexpected(valid.error());
    const std::uint32_t width = classifier_width(crop.width, crop.height);
    const RgbImage canvas =
        pad_to_width(resize_triangle(crop, width, classifier_input_height), classifier_input_width);
    const std::vector<float> tensor = to_nchw(canvas, line_mean, line_std);

    auto plan = plans.cls_plan();
    if (!plan) return std::unexpected(plan.error());
    auto output = run_plan(**plan, tensor, "paddle: cls inference failed: ", "paddle: bad cls output: ");
    if (!output) return std::unexpected(output.error());
    // Fewer than two outputs cannot be compared, so the crop is kept rather than the call failing.
    if (output->data.size() < 2) return crop;

    // Softmax over the two logits (upright, turned). Outputs that are
    // already probabilities give at most 1 / (1 + e^-1) ~ 0.731 here and so
    // never turn a crop.
    const float upright = output->data[0];
    const float turned = output->data[1];
    // Subtracting the larger logit keeps both exponents at or below 0, so neither overflows. For
    // logits 0 and 3 the turned share is 1 / (e^-3 + 1), about 0.953, and the crop is turned.
    const float top = std::max(upright, turned);
    const float turned_share = std::exp(turned - top) / (std::exp(upright - top) + std::exp(turned - top));
    if (turned_share > flip_threshold) return rotate_180(crop);
    return crop;
}

}  // namespace deckforge::paddle
