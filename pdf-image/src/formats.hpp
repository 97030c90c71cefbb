// One decoder per format, shared by the OCR path (decode_rgb8) and the PDF
// path (decode_frames). Each takes the whole file, bounds its allocations by
// the limits and returns 8-bit grey or RGB with alpha where the file has it,
// or an error whose message is prefixed with its format's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "decoder_support.hpp"

namespace deckforge::image {

using Bytes = std::span<const std::uint8_t>;

// Which TIFF sample layouts a caller takes.
enum class TiffLayouts : std::uint8_t {
    any,            // also palette, CMYK, YCbCr, 1 to 32-bit and float samples
    grey_or_rgb,    // grey, grey + alpha, RGB, RGBA of 8 or 16 bits only
};

Decoded<Frame> decode_png(Bytes bytes, const DecodeLimits& limits);
Decoded<Frame> decode_jpeg(Bytes bytes, const DecodeLimits& limits);
// The first start-of-frame segment's size and component count as stored (any
// of them may be 0), or nothing when the scan finds no complete one.
std::optional<JpegHeader> find_jpeg_frame(Bytes bytes);
// Frames composed on the logical screen in file order, at most max_frames.
Decoded<std::vector<Frame>> decode_gif(Bytes bytes, const DecodeLimits& limits, std::size_t max_frames);
Decoded<Frame> decode_webp(Bytes bytes, const DecodeLimits& limits);
// The first directory of a TIFF file.
Decoded<Frame> decode_tiff(Bytes bytes, const DecodeLimits& limits, TiffLayouts layouts);
Decoded<Frame> decode_bmp(Bytes bytes, const DecodeLimits& limits);

}  // namespace deckforge::image
