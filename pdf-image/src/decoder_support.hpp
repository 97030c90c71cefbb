// Pieces every format decoder shares: the bounds on decoded data, the error
// value, the output frame, sample scaling to 8 bits and message formatting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "pdf-image/imagedoc.hpp"

namespace deckforge::image {

// What a decoder may claim. The OCR path bounds memory only; the PDF path
// also caps the frame's sides and pixel count.
struct DecodeLimits {
    std::size_t memory = 0;  // bytes of decoded data
    std::uint64_t max_side = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t max_pixels = std::numeric_limits<std::uint64_t>::max();
};

// Why a decoder failed, so that callers reporting a fixed reason per cause
// need not parse messages.
enum class Failure : std::uint8_t {
    damaged,        // the data is broken or the codec refused it
    open,           // the file's header or container could not be opened
    no_frames,      // a well-formed file without a single image
    unsupported,    // a sample layout the caller does not take
    zero_size,      // a side of 0 pixels
    dimension_cap,  // a side above DecodeLimits::max_side
    pixel_cap,      // more pixels than DecodeLimits::max_pixels
    memory,         // decoded data above DecodeLimits::memory
};

struct DecodeError {
    Failure failure = Failure::damaged;
    std::string message;  // "codec: what happened"
};

template <class T>
using Decoded = std::expected<T, DecodeError>;

// "codec: message", the message trimmed and its first word lower-cased unless
// it is an acronym, so library texts read like ours.
std::string codec_error(std::string_view codec, std::string_view message);

inline std::unexpected<DecodeError> codec_failure(std::string_view codec, std::string_view message,
                                                  Failure failure = Failure::damaged) {
    return std::unexpected(DecodeError{failure, codec_error(codec, message)});
}

// Fails when count x each factor exceeds limits.memory; the arithmetic
// cannot overflow.
Decoded<void> check_memory(std::string_view codec, std::uint64_t count, std::uint64_t factor_a,
                           std::uint64_t factor_b, const DecodeLimits& limits);

// Checks a frame's size from its header before anything of that size is
// allocated: zero sides, then the caps, then width x height x channels x
// bytes_per_sample against the memory bound.
Decoded<void> check_decoded_size(std::string_view codec, std::uint64_t width, std::uint64_t height,
                                 std::uint64_t channels, std::uint64_t bytes_per_sample, const DecodeLimits& limits);

// A zero-filled frame, grey or RGB, with an alpha plane when asked, after
// check_decoded_size for its 8-bit samples.
Decoded<Frame> allocate_frame(std::string_view codec, std::uint64_t width, std::uint64_t height, bool grey,
                              bool alpha, const DecodeLimits& limits);

// A frame from samples stored pixel by pixel, channels to a pixel (1 to 4;
// 2 and 4 carry alpha last). The alpha samples move to their own plane and
// the colour samples are compacted in place.
Frame frame_from_interleaved(std::uint32_t width, std::uint32_t height, unsigned channels,
                             std::vector<std::uint8_t> interleaved);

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
