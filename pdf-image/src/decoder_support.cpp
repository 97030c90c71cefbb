/*
 * Provides the shared checks and builders that format decoders run before and after decoding.
 * check_decoded_size rejects a frame from its header sizes, using check_memory for the byte count,
 * so nothing is allocated until the sizes pass. allocate_frame runs that check before building
 * zero-filled buffers, and frame_from_interleaved splits a decoded pixel stream into colour
 * samples and an alpha plane. codec_error builds the "codec: message" text that codec_failure
 * wraps into a DecodeError.
 */
#include "decoder_support.hpp"

#include <algorithm>
#include <cctype>

namespace deckforge::image {

Decoded<void> check_memory(std::string_view codec, std::uint64_t count, std::uint64_t factor_a,
                           std::uint64_t factor_b, const DecodeLimits& limits) {
    // Each factor is checked against the remaining headroom before multiplying, so the product
    // never wraps; a zero factor skips the check and makes the total 0, which passes. For example,
    // count 1,000,000 with factors 4 and 1 gives 4,000,000 bytes, compared against limits.memory.
    std::uint64_t bytes = count;
    for (const std::uint64_t factor : {factor_a, factor_b}) {
        if (factor != 0 && bytes > std::numeric_limits<std::uint64_t>::max() / factor)
            return codec_failure(codec, "image exceeds the memory limit", Failure::memory);
        bytes *= factor;
    }
    if (bytes > limits.memory) return codec_failure(codec, "image exceeds the memory limit", Failure::memory);
    return {};
}

Decoded<void> check_decoded_size(std::string_view codec, std::uint64_t width, std::uint64_t height,
                                 std::uint64_t channels, std::uint64_t bytes_per_sample, const DecodeLimits& limits) {
    // The order of these tests decides which Failure a caller sees when several apply.
    if (width == 0 || height == 0) return codec_failure(codec, "zero-sized image", Failure::zero_size);
    if (width > limits.max_side || height > limits.max_side)
        return codec_failure(codec, "image dimension exceeds cap", Failure::dimension_cap);
    // Both sides fit in 32 bits here or the memory check below refuses them.
    const bool product_overflows = width > std::numeric_limits<std::uint32_t>::max() ||
                                   height > std::numeric_limits<std::uint32_t>::max();
    if (!product_overflows && width * height > limits.max_pixels)
        return codec_failure(codec, "image pixel count exceeds cap", Failure::pixel_cap);
    // check_memory's own message is replaced by one that names the sides, such as "gif:
    // 70000x70000 image exceeds the memory limit".
    if (product_overflows || !check_memory(codec, width * height, channels, bytes_per_sample, limits)) {
        return codec_failure(codec,
                             std::to_string(width) + "x" + std::to_string(height) + " image exceeds the memory limit",
                             Failure::memory);
    }
    return {};
}

Decoded<Frame> allocate_frame(std::string_view codec, std::uint64_t width, std::uint64_t height, bool grey,
                              bool alpha, const DecodeLimits& limits) {
    // Alpha counts toward the memory check even though it is kept in its own plane: grey with
    // alpha is checked as 2 bytes a pixel.
    const std::uint64_t channels = (grey ? 1 : 3) + (alpha ? 1 : 0);
    if (auto fits = check_decoded_size(codec, width, height, channels, 1, limits); !fits)
        return std::unexpected(std::move(fits.error()));
    if (width > std::numeric_limits<std::uint32_t>::max() || height > std::numeric_limits<std::uint32_t>::max())
        return codec_failure(codec, "image exceeds the memory limit", Failure::memory);
    Frame frame;
    frame.width = static_cast<std::uint32_t>(width);
    frame.height = static_cast<std::uint32_t>(height);
    frame.grey = grey;
    // width x height x channels passed the check against limits.memory, a size_t, so the pixel
    // count fits in size_t.
    const std::size_t pixels = static_cast<std::size_t>(width * height);
    frame.samples.assign(pixels * (grey ? 1 : 3), 0);
    if (alpha) frame.alpha.emplace(pixels, 0);
    return frame;
}

Frame frame_from_interleaved(std::uint32_t width, std::uint32_t height, unsigned channels,
                             std::vector<std::uint8_t> interleaved) {
    Frame frame;
    frame.width = width;
    frame.height = height;
    // One channel is grey and two are grey plus alpha; three and four are RGB without and with
    // alpha.
    frame.grey = channels <= 2;
    if (channels == 1 || channels == 3) {
        frame.samples = std::move(interleaved);
        return frame;
    }
    // Expects interleaved to hold width x height x channels bytes.
    const std::size_t pixels = std::size_t{width} * height;
    const unsigned colour = channels - 1;
    std::vector<std::uint8_t> alpha(pixels);
    // Compaction runs forward, and pixel i is written at i x colour, never past where it is read
    // at i x channels, so no unread sample is overwritten. For example, with RGBA, pixel 1 is read
    // from bytes 4 to 7 and its colour written to bytes 3 to 5.
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* in = interleaved.data() + i * channels;
        std::copy_n(in, colour, interleaved.data() + i * colour);
        alpha[i] = in[colour];
    }
    interleaved.resize(pixels * colour);
    // Asks the vector to give back the capacity the alpha samples used.
    interleaved.shrink_to_fit();
    frame.samples = std::move(interleaved);
    frame.alpha = std::move(alpha);
    return frame;
}

std::string codec_error(std::string_view codec, std::string_view message) {
    constexpr std::string_view space = " \t\r\n";
    const auto first = message.find_first_not_of(space);
    // Leading whitespace is cut, then trailing whitespace and periods, so "  Bad data.\n" becomes
    // "Bad data".
    message = first == std::string_view::npos ? std::string_view{} : message.substr(first);
    while (!message.empty() && (space.find(message.back()) != std::string_view::npos || message.back() == '.'))
        message.remove_suffix(1);
    std::string text(codec);
    text += ": ";
    if (message.empty()) {
        text += "decoding failed";
        return text;
    }
    text += message;
    // "Premature end" becomes "premature end"; "JPEG datastream" stays.
    const std::size_t start = codec.size() + 2;
    // The rule looks only at the second character, so a one-character message is always
    // lower-cased; start is the message's first character in text, just past "codec: ".
    const bool acronym = message.size() > 1 && std::isupper(static_cast<unsigned char>(message[1]));
    if (!acronym) text[start] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[start])));
    return text;
}

}  // namespace deckforge::image
