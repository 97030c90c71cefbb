// Small images for the stage tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "pdf-image/raster.hpp"

namespace deckforge::paddle::testing {

using image::RgbImage;
using Rgb = std::array<std::uint8_t, 3>;

// Builds a width x height image stored row-major with three bytes per pixel, colouring each pixel
// by calling colour(x, y).
inline RgbImage make_image(std::uint32_t width, std::uint32_t height,
                           const std::function<Rgb(std::uint32_t, std::uint32_t)>& colour) {
    // Widening to size_t before multiplying keeps width * height * 3 from being computed in 32-bit
    // arithmetic.
    RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 3)};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const Rgb rgb = colour(x, y);
            // Pixel (x, y) starts at byte (y * width + x) * 3. For example, (2, 1) in a 4-wide
            // image starts at byte 18.
            const auto at = static_cast<std::ptrdiff_t>((std::size_t{y} * width + x) * 3);
            std::copy(rgb.begin(), rgb.end(), image.samples.begin() + at);
        }
    }
    return image;
}

inline RgbImage filled(std::uint32_t width, std::uint32_t height, Rgb rgb) {
    return make_image(width, height, [rgb](std::uint32_t, std::uint32_t) { return rgb; });
}

inline Rgb pixel(const RgbImage& image, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * image.width + x) * 3;
    return {image.samples[at], image.samples[at + 1], image.samples[at + 2]};
}

// Value of NCHW element (c, y, x) of a tensor of width `width` and height
// `height`.
inline float nchw_at(const std::vector<float>& tensor, std::uint32_t width, std::uint32_t height, std::uint32_t c,
                     std::uint32_t y, std::uint32_t x) {
    // The NCHW offset is (c * height + y) * width + x. For example, channel 1, row 0, column 0 of
    // a 736 x 736 tensor is at 541696.
    return tensor[(std::size_t{c} * height + y) * width + x];
}

}  // namespace deckforge::paddle::testing
