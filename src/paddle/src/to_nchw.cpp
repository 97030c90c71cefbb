#include <array>
#include <cstdint>
#include <vector>

#include "paddle/preprocess.hpp"

namespace deckforge::paddle {

std::vector<float> to_nchw(const RgbImage& image, const std::array<float, 3>& mean,
                           const std::array<float, 3>& std) {
    // A sample has only 256 values: tabulate the exact normalised value per
    // channel instead of dividing per pixel.
    std::array<std::array<float, 256>, 3> table{};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        for (std::size_t value = 0; value < 256; ++value) {
            table[channel][value] = (static_cast<float>(value) / 255.0F - mean[channel]) / std[channel];
        }
    }
    const std::size_t plane = std::size_t{image.width} * image.height;
    std::vector<float> tensor(plane * 3);
    float* red = tensor.data();
    float* green = red + plane;
    float* blue = green + plane;
    const std::uint8_t* samples = image.samples.data();
    for (std::size_t i = 0; i < plane; ++i) {
        red[i] = table[0][samples[3 * i]];
        green[i] = table[1][samples[3 * i + 1]];
        blue[i] = table[2][samples[3 * i + 2]];
    }
    return tensor;
}

}  // namespace deckforge::paddle
