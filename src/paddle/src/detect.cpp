/*
 * Finds text boxes in an RGB image. It checks the image, scales it to a detection input size and
 * normalises it into an NCHW tensor. It then runs the detection plan for that size and turns the
 * output map into boxes in the image's own coordinates.
 */
#include "paddle/detect.hpp"

#include <cstdint>
#include <string>
#include <vector>

#include "plan_io.hpp"

namespace deckforge::paddle {

PaddleResult<std::vector<DetBox>> detect_text(PlanSource& plans, const RgbImage& image) {
    if (auto valid = check_image(image); !valid) return std::unexpected(valid.error());
    const Extent input = detection_input_size(image.width, image.height);
    const std::vector<float> tensor =
        to_nchw(resize_triangle(image, input.width, input.height), detection_mean, detection_std);

    // The plan source is asked for a plan of exactly this input height and width, so each distinct
    // input size has its own plan.
    auto plan = plans.det_plan(input.height, input.width);
    if (!plan) return std::unexpected(plan.error());
    auto output = run_plan(**plan, tensor, "paddle: detection inference failed: ", "paddle: bad detection output: ");
    if (!output) return std::unexpected(output.error());
    const std::vector<std::int64_t>& shape = output->shape;
    if (shape.size() < 2 || shape.size() > 4) {
        return std::unexpected(
            PaddleError::unsupported("paddle: unexpected detection output rank " + std::to_string(shape.size())));
    }
    // The map is the last two dimensions; a non-empty output holds at least
    // that many values, so both fit 32 bits.
    if (output->data.empty()) return std::vector<DetBox>{};
    // Width is the last dimension and height the one before it; for example, shape [1, 1, 736,
    // 992] gives a map 992 wide and 736 high.
    const Extent map{static_cast<std::uint32_t>(shape[shape.size() - 1]),
                     static_cast<std::uint32_t>(shape[shape.size() - 2])};
    return boxes_from_map(output->data, map, {image.width, image.height}, input);
}

}  // namespace deckforge::paddle
