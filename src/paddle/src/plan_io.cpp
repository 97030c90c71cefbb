/*
 * Checks what the stages hand to a plan and what they get back: a tensor's shape against its value
 * count, and an image's samples against its size. run_plan joins Plan::run and check_tensor, so a
 * stage sees one PaddleResult whose Unsupported error carries the caller's prefix.
 */
#include "plan_io.hpp"

#include <cstdint>
#include <limits>

namespace deckforge::paddle {

namespace {

std::string shape_text(const Tensor& tensor) {
    std::string text = "[";
    for (std::size_t i = 0; i < tensor.shape.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(tensor.shape[i]);
    }
    return text + "]";
}

}  // namespace

std::expected<void, std::string> check_tensor(const Tensor& tensor) {
    std::uint64_t count = 1;
    bool overflow = false;
    bool empty = false;
    // Each dimension is tested before it is multiplied in, so count never wraps; after an
    // overflow, count stays at its partial product and only the overflow flag matters.
    for (const std::int64_t dimension : tensor.shape) {
        if (dimension < 0) return std::unexpected("negative dimension in shape " + shape_text(tensor));
        const auto size = static_cast<std::uint64_t>(dimension);
        // A zero dimension empties the array however large the others are, so it overrides any
        // overflow: shape [0, 2^40, 2^40] must hold exactly 0 values.
        if (size == 0) {
            empty = true;
        } else if (count > std::numeric_limits<std::uint64_t>::max() / size) {
            overflow = true;
        } else {
            count *= size;
        }
    }
    if (empty) count = 0;
    // An overflowing shape can never match a real vector's size, so it is reported as a mismatch.
    if ((overflow && !empty) || count != tensor.data.size()) {
        return std::unexpected("shape " + shape_text(tensor) + " does not match its " +
                               std::to_string(tensor.data.size()) + " values");
    }
    return {};
}

PaddleResult<Tensor> run_plan(const Plan& plan, std::span<const float> input, std::string_view run_failed,
                              std::string_view bad_output) {
    auto output = plan.run(input);
    if (!output) return std::unexpected(PaddleError::unsupported(std::string(run_failed) + output.error()));
    if (auto valid = check_tensor(*output); !valid) {
        return std::unexpected(PaddleError::unsupported(std::string(bad_output) + valid.error()));
    }
    return std::move(*output);
}

PaddleResult<void> check_image(const image::RgbImage& image) {
    // Widened to 64 bits before multiplying, so the count is not truncated to the width of the
    // image's fields.
    const std::uint64_t expected = std::uint64_t{image.width} * image.height * 3;
    if (expected != image.samples.size()) {
        return std::unexpected(PaddleError::invalid_argument("paddle: image samples do not match its size"));
    }
    return {};
}

}  // namespace deckforge::paddle
