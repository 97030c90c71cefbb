#include "pdf-image/raster.hpp"

namespace deckforge::image {

std::expected<RgbImage, std::string> decode_rgb8(std::span<const std::uint8_t>, std::size_t) {
    return std::unexpected(std::string("no image decoders built"));
}

}  // namespace deckforge::image
