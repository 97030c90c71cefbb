// Text-line orientation: turns upside-down crops by 180 degrees before
// recognition.
#pragma once

#include <cstdint>

#include "paddle/error.hpp"
#include "paddle/plan.hpp"
#include "paddle/preprocess.hpp"

namespace deckforge::paddle {

inline constexpr std::uint32_t classifier_input_width = 160;
inline constexpr std::uint32_t classifier_input_height = 80;

// Width of a crop of width x height scaled to the classifier's height,
// limited to [1, 160]; zero sizes count as 1.
std::uint32_t classifier_width(std::uint32_t width, std::uint32_t height);

// The crop, turned by 180 degrees when the model's probability of "turned"
// is above 0.9, otherwise unchanged.
PaddleResult<RgbImage> classify_orientation(PlanSource& plans, RgbImage crop);

}  // namespace deckforge::paddle
