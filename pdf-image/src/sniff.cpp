// Format recognition by content: each signature needs its full length, so a
// short input never matches a format it merely starts like.
#include <algorithm>
#include <initializer_list>

#include "pdf-image/imagedoc.hpp"

namespace deckforge::image {
namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic,
                 std::size_t offset = 0) {
    return bytes.size() >= offset + magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin() + offset);
}

}  // namespace

SniffedFormat sniff_format(std::span<const std::uint8_t> bytes) {
    if (starts_with(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return SniffedFormat::Png;
    if (starts_with(bytes, {0xFF, 0xD8, 0xFF})) return SniffedFormat::Jpeg;
    if (starts_with(bytes, {'I', 'I', 42, 0}) || starts_with(bytes, {'M', 'M', 0, 42})) return SniffedFormat::Tiff;
    if (starts_with(bytes, {'G', 'I', 'F', '8', '7', 'a'}) || starts_with(bytes, {'G', 'I', 'F', '8', '9', 'a'}))
        return SniffedFormat::Gif;
    if (starts_with(bytes, {'B', 'M'})) return SniffedFormat::Bmp;
    if (starts_with(bytes, {'R', 'I', 'F', 'F'}) && starts_with(bytes, {'W', 'E', 'B', 'P'}, 8))
        return SniffedFormat::Webp;
    return SniffedFormat::Unknown;
}

}  // namespace deckforge::image
