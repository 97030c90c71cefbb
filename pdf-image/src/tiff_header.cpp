/*
 * Reads a TIFF header and the ImageWidth and ImageLength of one directory straight from the bytes,
 * every read going through read_tiff_unsigned, which returns nothing rather than reading past the
 * end. tiff_image_size takes the header from read_tiff_header because BigTIFF widens the entry
 * count, each entry and each count and value field.
 */
#include "tiff_header.hpp"

namespace deckforge::image {
namespace {

constexpr std::uint16_t kImageWidth = 256;
constexpr std::uint16_t kImageLength = 257;

// Bytes of one value of the types a size may be stored in; 0 for others.
unsigned size_value_bytes(std::uint64_t type) {
    switch (type) {
    case 3: return 2;   // SHORT
    case 4: return 4;   // LONG
    case 16: return 8;  // LONG8, BigTIFF only
    default: return 0;
    }
}

}  // namespace

std::optional<std::uint64_t> read_tiff_unsigned(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                                unsigned size, bool little) {
    // The offset is compared first, so the subtraction cannot wrap.
    if (offset > bytes.size() || bytes.size() - offset < size) return std::nullopt;
    std::uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i) {
        // Byte i becomes the i-th least significant byte. For example, big-endian bytes 00 2A with
        // size 2 read index 1 (0x2A) first and give 42.
        const std::uint64_t byte = bytes[offset + (little ? i : size - 1 - i)];
        value |= byte << (8 * i);
    }
    return value;
}

std::optional<TiffHeader> read_tiff_header(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 8 || bytes[0] != bytes[1] || (bytes[0] != 'I' && bytes[0] != 'M')) return std::nullopt;
    TiffHeader header;
    header.little = bytes[0] == 'I';
    const auto version = read_tiff_unsigned(bytes, 2, 2, header.little);
    if (version != 42 && version != 43) return std::nullopt;
    header.bigtiff = version == 43;
    // BigTIFF keeps the first offset as 8 bytes at offset 8, so a BigTIFF file shorter than 16
    // bytes fails here.
    const auto first = header.bigtiff ? read_tiff_unsigned(bytes, 8, 8, header.little)
                                      : read_tiff_unsigned(bytes, 4, 4, header.little);
    if (!first) return std::nullopt;
    header.first_directory = *first;
    return header;
}

std::optional<TiffImageSize> tiff_image_size(std::span<const std::uint8_t> bytes, const TiffHeader& header,
                                             std::uint64_t offset) {
    const unsigned number_size = header.bigtiff ? 8 : 4;  // an entry's count and value field
    const unsigned entry_count_size = header.bigtiff ? 8 : 2;
    // An entry is 12 bytes in classic TIFF (4 + 2×4) and 20 bytes in BigTIFF (4 + 2×8).
    const std::uint64_t entry_size = 4 + 2 * std::uint64_t{number_size};
    const auto entries = read_tiff_unsigned(bytes, offset, entry_count_size, header.little);
    if (!entries) return std::nullopt;
    std::optional<std::uint64_t> width, height;
    // Each entry read lies further into the file, so the walk ends at its end
    // whatever the count claims.
    for (std::uint64_t i = 0; i < *entries && !(width && height); ++i) {
        const std::uint64_t at = offset + entry_count_size + i * entry_size;
        const auto tag = read_tiff_unsigned(bytes, at, 2, header.little);
        const auto type = read_tiff_unsigned(bytes, at + 2, 2, header.little);
        const auto count = read_tiff_unsigned(bytes, at + 4, number_size, header.little);
        if (!tag || !type || !count) return std::nullopt;
        if (*tag != kImageWidth && *tag != kImageLength) continue;
        std::optional<std::uint64_t>& field = *tag == kImageWidth ? width : height;
        // When a tag appears more than once, the first entry counts.
        if (field) continue;
        const unsigned value_bytes = size_value_bytes(*type);
        // The value must fit in the entry's own value field. LONG8 is therefore refused in classic
        // TIFF, and so is a count of 0.
        if (value_bytes == 0 || value_bytes > number_size || *count == 0) return std::nullopt;
        // Only the first value is read, from the start of the value field.
        field = read_tiff_unsigned(bytes, at + 4 + number_size, value_bytes, header.little);
        if (!field) return std::nullopt;
    }
    if (!width || !height) return std::nullopt;
    return TiffImageSize{*width, *height};
}

}  // namespace deckforge::image
