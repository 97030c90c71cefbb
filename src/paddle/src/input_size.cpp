/*
 * Chooses the detection input size by scaling the image so its shorter side becomes 736. If the
 * longer side then exceeds 2000, both sides are shrunk in proportion, and each side is rounded up
 * to a multiple of 32, never below 32.
 */
#include <algorithm>
#include <cstdint>

#include "paddle/preprocess.hpp"
#include "rounding.hpp"

namespace deckforge::paddle {

namespace {

constexpr float target_short_side = 736.0F;
// The longer side is held near this size so that very wide images keep a
// bounded input.
constexpr std::uint32_t max_long_side = 2000;
constexpr std::uint32_t min_side = 30;
constexpr std::uint32_t side_multiple = 32;

// Rounds in 64 bits so that sides near the 32-bit limit do not wrap; for example, 0 and 30 both
// become 32, and 737 becomes 768.
std::uint32_t to_multiple(std::uint32_t side) {
    const std::uint64_t value = std::max(side, min_side);
    const std::uint64_t rounded = (value + side_multiple - 1) / side_multiple * side_multiple;
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(rounded, side_multiple));
}

}  // namespace

Extent detection_input_size(std::uint32_t width, std::uint32_t height) {
    // A zero side counts as 1 so the division stays finite; for example, 1000x500 gives scale
    // 1.472 and an input of 1472x736, both already multiples of 32.
    const float scale = target_short_side / static_cast<float>(std::max(std::min(width, height), 1U));
    std::uint32_t scaled_width = round_to_u32(static_cast<float>(width) * scale);
    std::uint32_t scaled_height = round_to_u32(static_cast<float>(height) * scale);
    const std::uint32_t longer = std::max(scaled_width, scaled_height);
    // For example, 4000x500 scales to 5888x736, is shrunk by 2000/5888 to 2000x250, and ends as
    // 2016x256.
    if (longer > max_long_side) {
        const float shrink = static_cast<float>(max_long_side) / static_cast<float>(longer);
        scaled_width = round_to_u32(static_cast<float>(scaled_width) * shrink);
        scaled_height = round_to_u32(static_cast<float>(scaled_height) * shrink);
    }
    return {to_multiple(scaled_width), to_multiple(scaled_height)};
}

}  // namespace deckforge::paddle
