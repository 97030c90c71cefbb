// Device-independent bitmaps as metafiles carry them: a BITMAPINFO (header
// and colour table) and the pixel bits, apart. Joined behind a BMP file
// header they are what the image decoder reads.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pdf-typeset/page.hpp"

namespace deckforge::render::metafile {

struct DibHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;  // rows, whichever way they run
    bool bottom_up = true;
    std::uint32_t compression = 0;
};

// Nothing when the header is too short for its own size field, or its size
// is not one of the known headers.
std::optional<DibHeader> read_dib_header(std::span<const std::uint8_t> info);

// How many leading bytes of a packed DIB (header, colour table, then bits)
// are its BITMAPINFO; at most the whole span.
std::size_t packed_info_size(std::span<const std::uint8_t> dib);

// The bytes to register as an image: a BMP file, or the JPEG or PNG file a
// bitmap of those compressions holds in its bits.
std::string dib_image_file(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                           const DibHeader& header);

// The mean colour of a small bitmap: what a pattern brush made of it looks
// like from a distance. Nothing for a bitmap too large to be a pattern or
// one that does not decode.
std::optional<typeset::PageRgb> average_colour(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits);

}  // namespace deckforge::render::metafile
