/*
 * Builds the convex hull of integer grid points and the smallest-area rectangle around it, then
 * turns a rectangle into four corners and those corners into axis-aligned bounds. convex_hull's
 * output is the input of min_area_rect, which tries each hull edge as the direction of one
 * rectangle side. rect_corners then quad_bounds take a rectangle to a quad and its enclosing box.
 */
#include "rotated_rect.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace deckforge::paddle {

namespace {

// Edges shorter than this are skipped, so the division into a unit vector never divides by a zero
// length, as a repeated point would give.
constexpr float min_edge_length = 1.1920929e-7F;

// (b - a) x (p - a); 64-bit so that no map size can overflow it.
std::int64_t cross(GridPoint a, GridPoint b, GridPoint p) {
    return (std::int64_t{b.x} - a.x) * (std::int64_t{p.y} - a.y) -
           (std::int64_t{b.y} - a.y) * (std::int64_t{p.x} - a.x);
}

// Pops while the last two points and the new one fail to make a strictly positive turn; the <=
// also drops collinear points. chain_start stops the upper chain from popping into the finished
// lower chain.
void push_hull_point(std::vector<GridPoint>& hull, std::size_t chain_start, GridPoint point) {
    while (hull.size() >= chain_start + 2 && cross(hull[hull.size() - 2], hull.back(), point) <= 0) hull.pop_back();
    hull.push_back(point);
}

}  // namespace

void convex_hull(std::span<const GridPoint> sorted, std::vector<GridPoint>& hull) {
    hull.clear();
    if (sorted.size() < 3) {
        hull.assign(sorted.begin(), sorted.end());
        return;
    }
    for (const GridPoint point : sorted) push_hull_point(hull, 0, point);
    // The lower chain ends at the rightmost point, which the upper chain pushes again as its first
    // point.
    hull.pop_back();
    const std::size_t upper_start = hull.size();
    // Example: (0,0),(0,1),(1,0),(2,0) give (0,0),(2,0),(0,1), with the collinear (1,0) dropped;
    // three collinear points come out as only their two ends.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) push_hull_point(hull, upper_start, *it);
    // The upper chain ends back at hull[0], so its last point is a duplicate.
    hull.pop_back();
}

// Ties keep the earlier edge because only a strictly smaller area replaces the best, and a NaN
// area never does. Example: hull (0,0),(4,0),(4,2),(0,2). The first edge gives u=(1,0), area 4*2=8
// and centre (2,1). The second edge, u=(0,1), also gives 8 and is skipped.
RotatedRect min_area_rect(std::span<const GridPoint> hull) {
    RotatedRect best;
    float best_area = std::numeric_limits<float>::infinity();
    const std::size_t count = hull.size();
    for (std::size_t i = 0; i < count; ++i) {
        const GridPoint from = hull[i];
        const GridPoint to = hull[(i + 1) % count];
        const float edge_x = static_cast<float>(to.x) - static_cast<float>(from.x);
        const float edge_y = static_cast<float>(to.y) - static_cast<float>(from.y);
        const float edge_length = std::sqrt(edge_x * edge_x + edge_y * edge_y);
        if (edge_length < min_edge_length) continue;
        const Point u{edge_x / edge_length, edge_y / edge_length};

        float min_along = std::numeric_limits<float>::infinity();
        float max_along = -std::numeric_limits<float>::infinity();
        float min_across = std::numeric_limits<float>::infinity();
        float max_across = -std::numeric_limits<float>::infinity();
        for (const GridPoint point : hull) {
            const auto x = static_cast<float>(point.x);
            const auto y = static_cast<float>(point.y);
            const float along = u.x * x + u.y * y;
            // The cross product of u with the point is its projection on the normal (-u.y, u.x).
            const float across = u.x * y - u.y * x;
            min_along = std::min(min_along, along);
            max_along = std::max(max_along, along);
            min_across = std::min(min_across, across);
            max_across = std::max(max_across, across);
        }
        const float extent_along = max_along - min_along;
        const float extent_across = max_across - min_across;
        const float area = extent_along * extent_across;
        if (!(area < best_area)) continue;

        best_area = area;
        const float mid_along = (min_along + max_along) / 2.0F;
        const float mid_across = (min_across + max_across) / 2.0F;
        // Back from (along u, along the normal (-u.y, u.x)) to x and y.
        best.centre = {mid_along * u.x + mid_across * -u.y, mid_along * u.y + mid_across * u.x};
        // The direction is always the longer side, so length >= thickness whichever edge won.
        if (extent_along < extent_across) {
            best.direction = {-u.y, u.x};
            best.length = extent_across;
            best.thickness = extent_along;
        } else {
            best.direction = u;
            best.length = extent_along;
            best.thickness = extent_across;
        }
    }
    // One orientation per line: pointing right, or down when vertical.
    if (best.direction.x < 0.0F || (best.direction.x == 0.0F && best.direction.y < 0.0F)) {
        best.direction = {-best.direction.x, -best.direction.y};
    }
    return best;
}

// Example: centre (2,1), direction (1,0), halves 2 and 1 give (0,0),(4,0),(4,2),(0,2); with y
// growing downwards, the normal (0,-1) makes the positive thickness offset point up.
std::array<Point, 4> rect_corners(Point centre, Point direction, float half_length, float half_thickness) {
    const Point normal{direction.y, -direction.x};
    const auto corner = [&](float along, float across) {
        return Point{centre.x + along * direction.x + across * normal.x,
                     centre.y + along * direction.y + across * normal.y};
    };
    return {corner(-half_length, half_thickness), corner(half_length, half_thickness),
            corner(half_length, -half_thickness), corner(-half_length, -half_thickness)};
}

QuadBounds quad_bounds(const std::array<Point, 4>& corners) {
    // Seeded from the first corner rather than infinities, so the result is always one of the
    // corners' own values.
    QuadBounds bounds{corners[0].x, corners[0].x, corners[0].y, corners[0].y};
    for (const Point corner : corners) {
        bounds.min_x = std::min(bounds.min_x, corner.x);
        bounds.max_x = std::max(bounds.max_x, corner.x);
        bounds.min_y = std::min(bounds.min_y, corner.y);
        bounds.max_y = std::max(bounds.max_y, corner.y);
    }
    return bounds;
}

}  // namespace deckforge::paddle
