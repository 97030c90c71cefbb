// Fuzz target: prepare arbitrary bytes for embedding as decode_image does,
// and check that a success is a whole record: the JPEG file itself, or one
// or three samples for every pixel.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "frames.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace deckforge::image;
    // A small budget keeps each run fast and makes oversized headers fail
    // early; the caps and the code paths are those of decode_image.
    DecodeLimits limits = kEmbedLimits;
    limits.memory = std::size_t{16} << 20;
    const auto record = decode_image_within(std::span<const std::uint8_t>(data, size), limits);
    if (!record) return 0;
    if (record->width == 0 || record->height == 0 || record->width > kMaxEmbedSide ||
        record->height > kMaxEmbedSide)
        std::abort();
    const std::size_t expected = record->kind == 0 ? size
                                                   : std::size_t{record->width} * record->height *
                                                         (record->colour == 1 ? 1 : 3);
    if (record->data.size() != expected) std::abort();
    return 0;
}
