// One decoder per format. Each takes the whole file, bounds its allocations
// by limit and returns RGB8 or a message prefixed with its format's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "pdf-image/raster.hpp"

namespace deckforge::image {

using Bytes = std::span<const std::uint8_t>;
using DecodeResult = std::expected<RgbImage, std::string>;

DecodeResult decode_png(Bytes bytes, std::size_t limit);
DecodeResult decode_jpeg(Bytes bytes, std::size_t limit);
DecodeResult decode_gif(Bytes bytes, std::size_t limit);
DecodeResult decode_webp(Bytes bytes, std::size_t limit);
DecodeResult decode_tiff(Bytes bytes, std::size_t limit);
DecodeResult decode_bmp(Bytes bytes, std::size_t limit);

}  // namespace deckforge::image
