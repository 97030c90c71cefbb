// The score of a detected rectangle: how sure the model is that it holds
// text.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "probability_map.hpp"
#include "rotated_rect.hpp"

namespace deckforge::paddle {

// Mean probability of the map pixels whose centres (x + 0.5, y + 0.5) lie
// inside or on the rectangle; nothing when no pixel centre does. `inside`
// is a scratch row reused across calls.
std::optional<float> rect_score(const ProbabilityMap& map, const RotatedRect& rect, std::vector<std::uint8_t>& inside);

}  // namespace deckforge::paddle
