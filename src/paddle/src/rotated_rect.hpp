// Geometry of one detected component: its convex hull on the pixel grid and
// the minimum-area rectangle around that hull, computed in f32 on integer
// pixel coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "paddle/det_box.hpp"

namespace deckforge::paddle {

struct GridPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const GridPoint&, const GridPoint&) = default;
};

struct RotatedRect {
    Point centre;
    // Unit vector along the longer side, with x > 0, or x = 0 and y > 0.
    Point direction{1.0F, 0.0F};
    float length = 0.0F;     // extent along direction
    float thickness = 0.0F;  // extent across it
};

// Monotone-chain hull of points sorted by x, then y, without duplicates.
// Collinear points are dropped; fewer than 3 points are returned as they
// are. `hull` is cleared first.
void convex_hull(std::span<const GridPoint> sorted, std::vector<GridPoint>& hull);

// The smallest rectangle with a side along one of the hull's edges (the
// earliest edge on ties). The hull has at least 3 points.
RotatedRect min_area_rect(std::span<const GridPoint> hull);

// c - h*d + t*n, c + h*d + t*n, c + h*d - t*n, c - h*d - t*n with
// n = (d.y, -d.x): top-left, top-right, bottom-right, bottom-left for an
// upright rectangle.
std::array<Point, 4> rect_corners(Point centre, Point direction, float half_length, float half_thickness);

struct QuadBounds {
    float min_x;
    float max_x;
    float min_y;
    float max_y;
};

QuadBounds quad_bounds(const std::array<Point, 4>& corners);

}  // namespace deckforge::paddle
