/*
 * Builds fixed-size images for the line models: pad_to_width places an image at the left of a
 * zero-filled, and so black, canvas, and rotate_180 reverses the pixel order to turn a crop upside
 * down; classify_orientation uses both.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "paddle/preprocess.hpp"

namespace deckforge::paddle {

RgbImage pad_to_width(const RgbImage& image, std::uint32_t width) {
    RgbImage canvas{width, image.height, std::vector<std::uint8_t>(std::size_t{width} * image.height * 3)};
    // Bytes copied per row are those of the narrower width: for a 100-wide image on a 160 canvas,
    // 300 bytes are copied and 180 stay zero; a wider image loses its right columns.
    const std::size_t copied = std::size_t{std::min(width, image.width)} * 3;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const auto source = image.samples.begin() + static_cast<std::ptrdiff_t>(y * std::size_t{image.width} * 3);
        std::copy_n(source, copied, canvas.samples.begin() + static_cast<std::ptrdiff_t>(y * std::size_t{width} * 3));
    }
    return canvas;
}

RgbImage rotate_180(const RgbImage& image) {
    // Turning by 180 degrees reverses the order of the pixels.
    RgbImage turned{image.width, image.height, std::vector<std::uint8_t>(image.samples.size())};
    const std::size_t pixels = image.samples.size() / 3;
    for (std::size_t i = 0; i < pixels; ++i) {
        // Pixel i = y * w + x maps to (h - 1 - y) * w + (w - 1 - x), which is exactly pixels - 1 -
        // i.
        const std::size_t j = pixels - 1 - i;
        std::copy_n(image.samples.begin() + static_cast<std::ptrdiff_t>(3 * i), 3,
                    turned.samples.begin() + static_cast<std::ptrdiff_t>(3 * j));
    }
    return turned;
}

}  // namespace deckforge::paddle
