/*
 * Converts an interleaved 8-bit RGB image into three float planes, red, green and blue, each of
 * width times image height, normalising each sample as (v/255 - mean)/std. to_nchw_padded lets the
 * plane width differ from the image width; to_nchw is the case where they are equal.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "paddle/preprocess.hpp"

namespace deckforge::paddle {

std::vector<float> to_nchw(const RgbImage& image, const std::array<float, 3>& mean,
                           const std::array<float, 3>& std) {
    return to_nchw_padded(image, image.width, mean, std);
}

std::vector<float> to_nchw_padded(const RgbImage& image, std::uint32_t width, const std::array<float, 3>& mean,
                                  const std::array<float, 3>& std) {
    // A sample has only 256 values: tabulate the exact normalised value per
    // channel instead of dividing per pixel.
    std::array<std::array<float, 256>, 3> table{};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        for (std::size_t value = 0; value < 256; ++value) {
            table[channel][value] = (static_cast<float>(value) / 255.0F - mean[channel]) / std[channel];
        }
    }
    // A narrower target drops the image's right columns; a wider one leaves the extra columns at
    // 0.0 from the fill below, not at the normalised value of black.
    const std::size_t columns = std::min(width, image.width);
    const std::size_t plane = std::size_t{width} * image.height;
    std::vector<float> tensor(plane * 3, 0.0F);
    for (std::size_t y = 0; y < image.height; ++y) {
        float* red = tensor.data() + y * width;
        float* green = red + plane;
        float* blue = green + plane;
        const std::uint8_t* samples = image.samples.data() + y * std::size_t{image.width} * 3;
        for (std::size_t x = 0; x < columns; ++x) {
            red[x] = table[0][samples[3 * x]];
            green[x] = table[1][samples[3 * x + 1]];
            blue[x] = table[2][samples[3 * x + 2]];
        }
    }
    return tensor;
}

}  // namespace deckforge::paddle
