#include "decoder_support.hpp"

#include <cctype>
#include <limits>

namespace deckforge::image {

std::expected<void, std::string> check_decoded_size(std::string_view codec, std::uint64_t width,
                                                    std::uint64_t height, std::uint64_t channels,
                                                    std::uint64_t bytes_per_sample, std::size_t limit) {
    if (width == 0 || height == 0) return codec_failure(codec, "zero-sized image");
    std::uint64_t bytes = width;
    for (const std::uint64_t factor : {height, channels, bytes_per_sample}) {
        if (factor != 0 && bytes > std::numeric_limits<std::uint64_t>::max() / factor)
            return codec_failure(codec, "image exceeds the memory limit");
        bytes *= factor;
    }
    if (bytes > limit) {
        return codec_failure(codec, std::to_string(width) + "x" + std::to_string(height) +
                                        " image exceeds the memory limit");
    }
    return {};
}

std::expected<RgbImage, std::string> allocate_rgb(std::string_view codec, std::uint64_t width,
                                                  std::uint64_t height, std::size_t limit) {
    if (auto fits = check_decoded_size(codec, width, height, 3, 1, limit); !fits)
        return std::unexpected(std::move(fits.error()));
    if (width > std::numeric_limits<std::uint32_t>::max() || height > std::numeric_limits<std::uint32_t>::max())
        return codec_failure(codec, "image exceeds the memory limit");
    RgbImage image;
    image.width = static_cast<std::uint32_t>(width);
    image.height = static_cast<std::uint32_t>(height);
    image.samples.assign(static_cast<std::size_t>(width * height * 3), 0);
    return image;
}

std::string codec_error(std::string_view codec, std::string_view message) {
    constexpr std::string_view space = " \t\r\n";
    const auto first = message.find_first_not_of(space);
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
    const bool acronym = message.size() > 1 && std::isupper(static_cast<unsigned char>(message[1]));
    if (!acronym) text[start] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[start])));
    return text;
}

}  // namespace deckforge::image
