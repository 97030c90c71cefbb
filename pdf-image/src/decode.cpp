#include <algorithm>
#include <exception>
#include <new>

#include "formats.hpp"
#include "pdf-image/raster.hpp"

namespace deckforge::image {
namespace {

bool starts_with(Bytes bytes, std::initializer_list<std::uint8_t> magic, std::size_t offset = 0) {
    return bytes.size() >= offset + magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin() + offset);
}

}  // namespace

std::optional<ImageFormat> sniff_image_format(Bytes bytes) {
    if (starts_with(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return ImageFormat::png;
    if (starts_with(bytes, {0xFF, 0xD8, 0xFF})) return ImageFormat::jpeg;
    if (starts_with(bytes, {'G', 'I', 'F', '8', '7', 'a'}) || starts_with(bytes, {'G', 'I', 'F', '8', '9', 'a'}))
        return ImageFormat::gif;
    if (starts_with(bytes, {'R', 'I', 'F', 'F'}) && starts_with(bytes, {'W', 'E', 'B', 'P'}, 8))
        return ImageFormat::webp;
    // Classic and BigTIFF, either byte order.
    if (starts_with(bytes, {'I', 'I', 42, 0}) || starts_with(bytes, {'M', 'M', 0, 42}) ||
        starts_with(bytes, {'I', 'I', 43, 0}) || starts_with(bytes, {'M', 'M', 0, 43}))
        return ImageFormat::tiff;
    if (starts_with(bytes, {'B', 'M'})) return ImageFormat::bmp;
    return std::nullopt;
}

std::expected<RgbImage, std::string> decode_rgb8(Bytes bytes, std::size_t memory_limit) {
    const auto format = sniff_image_format(bytes);
    if (!format) return std::unexpected(std::string("unrecognised image format"));
    // Buffers stay within the limit, but the machine may still refuse them.
    try {
        switch (*format) {
        case ImageFormat::png: return decode_png(bytes, memory_limit);
        case ImageFormat::jpeg: return decode_jpeg(bytes, memory_limit);
        case ImageFormat::gif: return decode_gif(bytes, memory_limit);
        case ImageFormat::webp: return decode_webp(bytes, memory_limit);
        case ImageFormat::tiff: return decode_tiff(bytes, memory_limit);
        case ImageFormat::bmp: return decode_bmp(bytes, memory_limit);
        }
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("out of memory"));
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
    return std::unexpected(std::string("unrecognised image format"));
}

}  // namespace deckforge::image
