// Decoded raster images shared by the PDF image path and OCR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace deckforge::image {

// 8-bit RGB, row-major, three samples per pixel, no padding.
struct RgbImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> samples;  // width * height * 3
};

enum class ImageFormat { png, jpeg, gif, webp, tiff, bmp };

// Default bound on decoded data, checked from the header before allocating.
inline constexpr std::size_t default_decode_limit = std::size_t{512} << 20;

// The format the leading bytes announce, or nothing for other content.
std::optional<ImageFormat> sniff_image_format(std::span<const std::uint8_t> bytes);

// Recognises the format from the content (PNG, JPEG, GIF, WebP, TIFF, BMP),
// decodes the first frame and converts it to RGB8: grey is replicated,
// alpha dropped without compositing, 16-bit and float samples scaled to 8
// bits. The error is the decoder's own message. Safe to call from several
// threads at once.
std::expected<RgbImage, std::string> decode_rgb8(std::span<const std::uint8_t> bytes,
                                                 std::size_t memory_limit = default_decode_limit);

}  // namespace deckforge::image
