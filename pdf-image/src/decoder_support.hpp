// Pieces every format decoder shares: the bound on decoded data, the output
// buffer, sample scaling to 8 bits and message formatting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "pdf-image/raster.hpp"

namespace deckforge::image {

// Fails when either dimension is zero or when width x height x channels x
// bytes_per_sample exceeds limit. Called with header values before anything
// of that size is allocated; the arithmetic cannot overflow.
std::expected<void, std::string> check_decoded_size(std::string_view codec, std::uint64_t width,
                                                    std::uint64_t height, std::uint64_t channels,
                                                    std::uint64_t bytes_per_sample, std::size_t limit);

// A zero-filled RGB8 image after check_decoded_size for three 8-bit channels.
std::expected<RgbImage, std::string> allocate_rgb(std::string_view codec, std::uint64_t width,
                                                  std::uint64_t height, std::size_t limit);

// "codec: message", the message trimmed and its first word lower-cased unless
// it is an acronym, so library texts read like ours.
std::string codec_error(std::string_view codec, std::string_view message);

inline std::unexpected<std::string> codec_failure(std::string_view codec, std::string_view message) {
    return std::unexpected(codec_error(codec, message));
}

// Rounds value / (2^bits - 1) x 255; bits in 1..32.
constexpr std::uint8_t scale_to_8(std::uint32_t value, unsigned bits) {
    if (bits == 8) return static_cast<std::uint8_t>(value);
    const std::uint64_t max = (std::uint64_t{1} << bits) - 1;
    return static_cast<std::uint8_t>((std::uint64_t{value} * 255 + max / 2) / max);
}

// Clamps to [0, 1] and rounds to 0..255; NaN becomes 0.
constexpr std::uint8_t unit_float_to_8(double value) {
    if (!(value > 0.0)) return 0;
    if (value >= 1.0) return 255;
    return static_cast<std::uint8_t>(value * 255.0 + 0.5);
}

}  // namespace deckforge::image
