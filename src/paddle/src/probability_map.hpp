// The detection model's output as a map of text probabilities.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "paddle/preprocess.hpp"

namespace deckforge::paddle {

// size.width x size.height values in row-major order; values missing at
// the end of the span read as 0.
struct ProbabilityMap {
    std::span<const float> values;
    Extent size;

    // Row y as far as the values reach.
    std::span<const float> row(std::uint32_t y) const {
        const std::size_t start = std::size_t{y} * size.width;
        if (start >= values.size()) return {};
        return values.subspan(start, std::min<std::size_t>(size.width, values.size() - start));
    }
};

}  // namespace deckforge::paddle
