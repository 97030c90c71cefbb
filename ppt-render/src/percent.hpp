// DrawingML percentages are stored in thousandths of a percent.
#pragma once

#include <cstdint>

namespace deckforge::render {

constexpr double percent_unit = 100000.0;

// 50000 -> 0.5.
constexpr double fraction_of(std::int64_t thousandths_of_percent) {
    return static_cast<double>(thousandths_of_percent) / percent_unit;
}

}  // namespace deckforge::render
