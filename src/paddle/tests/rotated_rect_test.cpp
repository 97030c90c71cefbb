/*
 * Checks the hull and rectangle geometry: convex_hull over points sorted by x then y, the
 * minimum-area rectangle fitted to that hull, and the corners of a rectangle given its centre and
 * direction. hull_of sorts first, so every hull here is built from points in that order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "rotated_rect.hpp"

namespace deckforge::paddle {
namespace {

std::vector<GridPoint> sorted(std::vector<GridPoint> points) {
    std::sort(points.begin(), points.end(),
              [](GridPoint a, GridPoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    return points;
}

std::vector<GridPoint> hull_of(const std::vector<GridPoint>& points) {
    std::vector<GridPoint> hull;
    convex_hull(sorted(points), hull);
    return hull;
}

// In a 3 x 3 grid the edge midpoints and the centre are dropped. The hull starts at (0, 0) and
// goes on through (2, 0), (2, 2) and (0, 2).
TEST(ConvexHull, KeepsOnlyStrictCornersStartingLowestLeft) {
    std::vector<GridPoint> grid;
    for (std::int32_t x = 0; x <= 2; ++x) {
        for (std::int32_t y = 0; y <= 2; ++y) grid.push_back({x, y});
    }
    EXPECT_EQ(hull_of(grid), (std::vector<GridPoint>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
    // Collinear points collapse to the two ends; short lists pass through.
    EXPECT_EQ(hull_of({{0, 0}, {1, 1}, {2, 2}}), (std::vector<GridPoint>{{0, 0}, {2, 2}}));
    EXPECT_EQ(hull_of({{5, 1}, {3, 4}}), (std::vector<GridPoint>{{3, 4}, {5, 1}}));
}

struct RectCase {
    const char* name;
    std::vector<GridPoint> points;
    Point centre;
    Point direction;
    float length;
    float thickness;
};

// In the turned case, hull edge (0, 0) to (8, 6) is 10 long with direction (0.8, 0.6), and edge
// (8, 6) to (5, 10) is 5 long. The centre is the midpoint of opposite corners (0, 0) and (5, 10),
// that is (2.5, 5). The interior point (2, 5) does not change the fit.
TEST(MinAreaRect, FitsTheHullAlongItsLongSide) {
    const RectCase cases[] = {
        // A 10 x 5 rectangle turned by atan(3/4), with an interior point.
        {"turned", {{0, 0}, {8, 6}, {5, 10}, {-3, 4}, {2, 5}}, {2.5F, 5.0F}, {0.8F, 0.6F}, 10.0F, 5.0F},
        // Turned the other way: the direction still points right.
        {"turned back", {{0, 0}, {8, -6}, {11, -2}, {3, 4}}, {5.5F, -1.0F}, {0.8F, -0.6F}, 10.0F, 5.0F},
        {"upright", {{1, 2}, {41, 2}, {41, 12}, {1, 12}}, {21.0F, 7.0F}, {1.0F, 0.0F}, 40.0F, 10.0F},
        // Taller than wide: the direction points down.
        {"column", {{1, 2}, {9, 2}, {9, 42}, {1, 42}}, {5.0F, 22.0F}, {0.0F, 1.0F}, 40.0F, 8.0F},
        // Equal sides keep the first edge's direction.
        {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {2.0F, 2.0F}, {1.0F, 0.0F}, 4.0F, 4.0F},
    };
    for (const auto& c : cases) {
        const RotatedRect rect = min_area_rect(hull_of(c.points));
        EXPECT_NEAR(rect.centre.x, c.centre.x, 1e-4) << c.name;
        EXPECT_NEAR(rect.centre.y, c.centre.y, 1e-4) << c.name;
        EXPECT_NEAR(rect.direction.x, c.direction.x, 1e-6) << c.name;
        EXPECT_NEAR(rect.direction.y, c.direction.y, 1e-6) << c.name;
        EXPECT_NEAR(rect.length, c.length, 1e-4) << c.name;
        EXPECT_NEAR(rect.thickness, c.thickness, 1e-4) << c.name;
    }
}

// With centre (10, 5), the corners lie 4 away along the direction and 2 across, so length and
// thickness act as half-extents, spanning (6, 3) to (14, 7).
TEST(RectCorners, UprightRectangleRunsClockwiseFromTopLeft) {
    const std::array<Point, 4> corners = rect_corners({10.0F, 5.0F}, {1.0F, 0.0F}, 4.0F, 2.0F);
    const Point expected[] = {{6, 3}, {14, 3}, {14, 7}, {6, 7}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(corners[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(corners[i].y, expected[i].y) << i;
    }
}

}  // namespace
}  // namespace deckforge::paddle
