// Fuzz target: decode arbitrary bytes as an image of whatever format they
// announce, and check that a success is a whole RGB8 image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "pdf-image/raster.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A small limit keeps each run fast and makes oversized headers fail
    // early; the code paths are the same.
    constexpr std::size_t kFuzzLimit = std::size_t{16} << 20;
    const auto image = deckforge::image::decode_rgb8(std::span<const std::uint8_t>(data, size), kFuzzLimit);
    if (image && (image->width == 0 || image->height == 0 ||
                  image->samples.size() != std::size_t{image->width} * image->height * 3))
        std::abort();
    return 0;
}
