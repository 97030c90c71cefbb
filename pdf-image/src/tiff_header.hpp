// A TIFF file's header and the image size a directory declares, read straight
// from the bytes, so that the size meets the limits before a directory is
// re-packed or libtiff allocates anything for it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace deckforge::image {

// An unsigned integer of size bytes (1 to 8) at offset in the file's byte
// order, or nothing when it does not lie inside bytes.
std::optional<std::uint64_t> read_tiff_unsigned(std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                                unsigned size, bool little);

struct TiffHeader {
    bool little = true;
    bool bigtiff = false;
    std::uint64_t first_directory = 0;
};

// Byte order, classic (42) or BigTIFF (43), and the first directory's offset;
// nothing for anything else.
std::optional<TiffHeader> read_tiff_header(std::span<const std::uint8_t> bytes);

struct TiffImageSize {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

// ImageWidth and ImageLength of the directory at offset, the first entry of
// each tag counting. Nothing when either is missing or is not a SHORT, LONG
// or LONG8 value, or when the entries run past the end: libtiff then judges
// the directory itself.
std::optional<TiffImageSize> tiff_image_size(std::span<const std::uint8_t> bytes, const TiffHeader& header,
                                             std::uint64_t offset);

}  // namespace deckforge::image
