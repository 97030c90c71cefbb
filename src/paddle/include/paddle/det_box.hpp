// A detected text line: the expanded rotated rectangle found by detection
// and its clipped axis-aligned bounds, in pixels of the decoded image.
#pragma once

#include <array>
#include <cstdint>

namespace deckforge::paddle {

struct Point {
    float x = 0.0F;
    float y = 0.0F;
};

struct DetBox {
    // P0..P3, not clipped to the image. P0 -> P1 runs along the long side:
    // for an upright line P0 is the top-left corner and the quad goes
    // clockwise; for a vertical column P0 is the top-right corner and
    // P0 -> P1 runs downwards.
    std::array<Point, 4> quad{};
    // Floor of the smallest and ceiling of the largest corner coordinates,
    // clamped to [0, width] and [0, height].
    std::int32_t x0 = 0;
    std::int32_t y0 = 0;
    std::int32_t x1 = 0;
    std::int32_t y1 = 0;
    // Mean text probability inside the unexpanded rectangle, in [0.5, 1].
    float score = 0.0F;
    // Direction of P0 -> P1 in radians, in (-pi/2, pi/2].
    float angle = 0.0F;
};

}  // namespace deckforge::paddle
