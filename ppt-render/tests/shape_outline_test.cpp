#include "shape_outline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <variant>

namespace deckforge::render {
namespace {

using typeset::PathSegment;
namespace seg = typeset::seg;

const PlacedBox box{10, 20, 210, 120};  // 200 x 100

std::vector<AdjustValue> adjusts(std::initializer_list<std::pair<const char*, const char*>> values) {
    std::vector<AdjustValue> out;
    for (const auto& [name, formula] : values) out.push_back({name, formula});
    return out;
}

// The end point of a segment (MoveTo, LineTo or CurveTo).
std::pair<double, double> end_of(const PathSegment& segment) {
    if (const auto* m = std::get_if<seg::MoveTo>(&segment)) return {m->x, m->y};
    if (const auto* l = std::get_if<seg::LineTo>(&segment)) return {l->x, l->y};
    if (const auto* c = std::get_if<seg::CurveTo>(&segment)) return {c->x3, c->y3};
    ADD_FAILURE() << "close has no end point";
    return {0, 0};
}

void expect_point(const PathSegment& segment, double x, double y) {
    const auto [px, py] = end_of(segment);
    EXPECT_NEAR(px, x, 1e-9);
    EXPECT_NEAR(py, y, 1e-9);
}

template <class T>
std::size_t count_of(const std::vector<PathSegment>& segments) {
    return std::ranges::count_if(segments, [](const PathSegment& s) { return std::holds_alternative<T>(s); });
}

struct PresetPath {
    std::vector<PathSegment> segments;  // of the first path that is stroked
    bool supported = true;
};

PresetPath preset_path(const char* name, const PlacedBox& at, std::vector<AdjustValue> adjust) {
    const ShapeOutline outline = shape_outline(Geometry{name, std::move(adjust), nullptr}, "rect", at, 1.0);
    PresetPath out{{}, outline.known};
    for (const OutlinePath& path : outline.paths) {
        if (path.stroke) return {path.segments, outline.known};
    }
    return out;
}

// Points that may lie outside the box by design: the pointers of callouts,
// and the cloud's outer arcs, which bulge past it.
bool points_outside(std::string_view name) {
    return name.find("allout") != std::string_view::npos || name == "cloud";
}

TEST(ShapeOutline, EveryPresetTracesInsideItsBoxWithoutProblems) {
    ASSERT_EQ(geometry::preset_names().size(), 187u);
    for (const std::string_view name : geometry::preset_names()) {
        SCOPED_TRACE(std::string(name));
        const ShapeOutline outline = shape_outline(Geometry{std::string(name), {}, nullptr}, "rect", box, 12700.0);
        EXPECT_TRUE(outline.known);
        EXPECT_EQ(outline.problems, 0);
        ASSERT_FALSE(outline.paths.empty());
        for (const OutlinePath& path : outline.paths) {
            ASSERT_FALSE(path.segments.empty());
            EXPECT_TRUE(std::holds_alternative<seg::MoveTo>(path.segments.front()));
            for (const PathSegment& segment : path.segments) {
                if (std::holds_alternative<seg::Close>(segment)) continue;
                const auto [x, y] = end_of(segment);
                ASSERT_TRUE(std::isfinite(x) && std::isfinite(y));
                if (points_outside(name)) continue;
                // Stars and polygons scaled by their hf/vf factors touch the
                // box within rounding of the published factors.
                constexpr double slack = 0.01;
                EXPECT_TRUE(x >= box.x0 - slack && x <= box.x1 + slack && y >= box.y0 - slack && y <= box.y1 + slack)
                    << x << ", " << y;
            }
        }
        EXPECT_LE(outline.text_box.x0, outline.text_box.x1);
        EXPECT_LE(outline.text_box.y0, outline.text_box.y1);
    }
}

TEST(ShapeOutline, UnknownPresetsFallBackToTheBox) {
    for (const char* name : {"", "Rect", "heart2", "cloudy"}) {
        const ShapeOutline outline = shape_outline(Geometry{name, {}, nullptr}, "rect", box, 1.0);
        EXPECT_FALSE(outline.known) << name;
        ASSERT_EQ(outline.paths.size(), 1u);
        EXPECT_EQ(outline.paths[0].segments, box_outline(box)) << name;
    }
    const std::vector<PathSegment> expected{seg::MoveTo{10, 20}, seg::LineTo{210, 20}, seg::LineTo{210, 120},
                                            seg::LineTo{10, 120}, seg::Close{}};
    EXPECT_EQ(box_outline(box), expected);
}

TEST(ShapeOutline, PolygonOutlinesAtKnownPoints) {
    const struct {
        const char* name;
        std::vector<AdjustValue> adjust;
        std::vector<std::pair<double, double>> points;  // box coordinates
    } cases[] = {
        {"triangle", {}, {{0, 100}, {100, 0}, {200, 100}}},
        {"triangle", adjusts({{"adj", "val 25000"}}), {{0, 100}, {50, 0}, {200, 100}}},
        {"triangle", adjusts({{"adj", "val 150000"}}), {{0, 100}, {200, 0}, {200, 100}}},
        {"rtTriangle", {}, {{0, 100}, {0, 0}, {200, 100}}},
        // Head length is adj2 of the shorter side, shaft half of adj1 of the height.
        {"rightArrow", {}, {{0, 25}, {150, 25}, {150, 0}, {200, 50}, {150, 100}, {150, 75}, {0, 75}}},
        {"rightArrow", adjusts({{"adj1", "val 20000"}, {"adj2", "val 100000"}}),
         {{0, 40}, {100, 40}, {100, 0}, {200, 50}, {100, 100}, {100, 60}, {0, 60}}},
        {"leftRightArrow", {}, {{0, 50}, {50, 0}, {50, 25}, {150, 25}, {150, 0}, {200, 50}, {150, 100},
                                {150, 75}, {50, 75}, {50, 100}}},
        {"bentConnector3", adjusts({{"adj1", "val 25000"}}), {{0, 0}, {50, 0}, {50, 100}, {200, 100}}},
        {"parallelogram", {}, {{0, 100}, {25, 0}, {200, 0}, {175, 100}}},
        {"chevron", {}, {{0, 0}, {150, 0}, {200, 50}, {150, 100}, {0, 100}, {50, 50}}},
        {"flowChartInputOutput", {}, {{0, 100}, {40, 0}, {200, 0}, {160, 100}}},
        // Default tip below the box, left of centre: the bottom edge carries it.
        {"wedgeRectCallout", {}, {{0, 0}, {200.0 * 2 / 12, 0}, {200.0 * 2 / 12, 0}, {200.0 * 5 / 12, 0},
                                  {200, 0}, {200, 100.0 * 7 / 12}, {200, 100.0 * 7 / 12}, {200, 100.0 * 10 / 12},
                                  {200, 100}, {200.0 * 5 / 12, 100}, {100 - 200 * 0.20833, 50 + 62.5},
                                  {200.0 * 2 / 12, 100}, {0, 100}, {0, 100.0 * 10 / 12}, {0, 100.0 * 7 / 12},
                                  {0, 100.0 * 7 / 12}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PresetPath path = preset_path(c.name, box, c.adjust);
        ASSERT_EQ(path.segments.size() - count_of<seg::Close>(path.segments), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            SCOPED_TRACE(i);
            expect_point(path.segments[i], box.x0 + c.points[i].first, box.y0 + c.points[i].second);
        }
    }
}

TEST(ShapeOutline, AdjustValuesReadOnlyPlainValues) {
    const struct {
        const char* formula;
        double apex_x;  // triangle apex, box coordinates
    } cases[] = {
        {"val 25000", 50}, {"  val   25000 ", 50}, {"val -10", 0}, {"*/ w 1 2", 100},
        {"val 1.5", 100},  {"val", 100},          {"val 25000x", 100}, {"value 25000", 100},
    };
    for (const auto& c : cases) {
        const PresetPath path = preset_path("triangle", box, adjusts({{"adj", c.formula}}));
        expect_point(path.segments[1], box.x0 + c.apex_x, box.y0);
    }
    // Another guide's value is not ours.
    expect_point(preset_path("triangle", box, adjusts({{"adj1", "val 0"}})).segments[1], 110, 20);
}

TEST(ShapeOutline, RoundRectCornersAreQuarterArcsOfTheClampedRadius) {
    for (const auto& [formula, radius] : {std::pair{"val 16667", 16.667}, std::pair{"val 90000", 50.0}}) {
        SCOPED_TRACE(formula);
        const PresetPath path = preset_path("roundRect", box, adjusts({{"adj", formula}}));
        ASSERT_EQ(count_of<seg::CurveTo>(path.segments), 4u);
        expect_point(path.segments[0], 10, 20 + radius);
        const auto& corner = std::get<seg::CurveTo>(path.segments[1]);
        const double k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8) * radius;
        EXPECT_NEAR(corner.x1, 10, 1e-9);
        EXPECT_NEAR(corner.y1, 20 + radius - k, 1e-9);
        EXPECT_NEAR(corner.x2, 10 + radius - k, 1e-9);
        EXPECT_NEAR(corner.y2, 20, 1e-9);
        expect_point(path.segments[1], 10 + radius, 20);
        expect_point(path.segments[2], 210 - radius, 20);
    }
}

TEST(ShapeOutline, EllipsePassesThroughItsFourExtremes) {
    const PresetPath path = preset_path("ellipse", box, {});
    ASSERT_EQ(path.segments.size(), 6u);
    expect_point(path.segments[0], 10, 70);
    expect_point(path.segments[1], 110, 20);  // clockwise on the page: up first
    expect_point(path.segments[2], 210, 70);
    expect_point(path.segments[3], 110, 120);
    expect_point(path.segments[4], 10, 70);
    // Quarter turns are exact, not merely close.
    EXPECT_EQ(end_of(path.segments[2]), (std::pair<double, double>{210, 70}));
}

TEST(ShapeOutline, ArcsSplitIntoQuarterPiecesAtMost) {
    const PlacedBox square{0, 0, 100, 100};
    const struct {
        const char* name;
        const char* adj1;
        const char* adj2;
        std::size_t curves;
        std::pair<double, double> start, end;
    } cases[] = {
        {"pie", "val 0", "val 5400000", 1, {100, 50}, {50, 100}},
        {"pie", "val 0", "val 12000000", 3, {100, 50}, {50 + 50 * std::cos(200 * std::numbers::pi / 180),
                                                       50 + 50 * std::sin(200 * std::numbers::pi / 180)}},
        // The end before the start wraps round the circle.
        {"arc", "val 16200000", "val 0", 1, {50, 0}, {100, 50}},
        {"arc", "val 5400000", "val 5400000", 4, {50, 100}, {50, 100}},
        // Angle adjusts are pinned to [0, 21599999].
        {"chord", "val -600000", "val 30000000", 4, {100, 50}, {100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.adj1 + " " + c.adj2);
        const PresetPath path = preset_path(c.name, square, adjusts({{"adj1", c.adj1}, {"adj2", c.adj2}}));
        EXPECT_EQ(count_of<seg::CurveTo>(path.segments), c.curves);
        expect_point(path.segments.front(), c.start.first, c.start.second);
        const auto& last_curve = path.segments[c.curves];
        const auto [x, y] = end_of(last_curve);
        EXPECT_NEAR(x, c.end.first, 1e-3);
        EXPECT_NEAR(y, c.end.second, 1e-3);
    }
    const PresetPath pie = preset_path("pie", square, adjusts({{"adj1", "val 0"}, {"adj2", "val 5400000"}}));
    const auto& quarter = std::get<seg::CurveTo>(pie.segments[1]);
    const double k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8) * 50;
    EXPECT_NEAR(quarter.x1, 100, 1e-9);
    EXPECT_NEAR(quarter.y1, 50 + k, 1e-9);
    EXPECT_EQ(pie.segments[2], PathSegment(seg::LineTo{50, 50}));
}

TEST(ShapeOutline, PieOnAnEllipseStartsOnTheOutline) {
    // 45 degrees seen from the centre of a 200 x 100 ellipse.
    const PresetPath path = preset_path("pie", {0, 0, 200, 100}, adjusts({{"adj1", "val 2700000"}}));
    const auto [x, y] = end_of(path.segments[0]);
    EXPECT_NEAR((x - 100) * (x - 100) / 10000 + (y - 50) * (y - 50) / 2500, 1.0, 1e-12);
    EXPECT_NEAR(y - 50, x - 100, 1e-9);
}

TEST(ShapeOutline, AbsurdBoxesGiveFiniteOutlines) {
    const double big = 3.6e14;  // about 2^62 EMU in points
    const PlacedBox boxes[] = {{0, 0, 0, 0}, {5, 5, 5, 80}, {100, 100, 20, 40}, {-big, -big, big, big},
                               {big, big, big, -big}};
    for (const char* name : {"roundRect", "ellipse", "arc", "pie", "chord", "donut", "parallelogram",
                             "trapezoid", "hexagon", "star5", "star6", "chevron", "homePlate", "rightArrow",
                             "upArrow", "leftRightArrow", "flowChartTerminator", "wedgeRectCallout"}) {
        for (const auto& b : boxes) {
            const PresetPath path = preset_path(name, b, adjusts({{"adj", "val 9223372036854775807"}}));
            for (const auto& segment : path.segments) {
                if (std::holds_alternative<seg::Close>(segment)) continue;
                const auto [x, y] = end_of(segment);
                EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << name << " " << b.x0 << " " << b.x1;
            }
        }
    }
}

}  // namespace
}  // namespace deckforge::render
