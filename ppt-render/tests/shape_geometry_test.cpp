#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>

#include "render_fixture.hpp"
#include "shape_renderers.hpp"

namespace deckforge::render {
namespace {

using typeset::Affine;
using typeset::PathSegment;
namespace seg = typeset::seg;
namespace draw = typeset::draw;
using testing::frame_pt;

ResolvedAutoShape auto_shape(const char* preset, ResolvedFill fill, std::optional<ResolvedLine> line) {
    ResolvedAutoShape shape;
    shape.transform = frame_pt(10, 20, 100, 50);
    shape.geometry.preset = preset;
    shape.fill = std::move(fill);
    shape.line = std::move(line);
    return shape;
}

const draw::Path& only_path(const Items& items) {
    EXPECT_EQ(items.size(), 1u);
    return std::get<draw::Path>(items.at(0).value);
}

const std::vector<PathSegment> box_segments{seg::MoveTo{10, 20}, seg::LineTo{110, 20}, seg::LineTo{110, 70},
                                            seg::LineTo{10, 70}, seg::Close{}};

TEST(RenderAutoShape, FillsAndLines) {
    const SolidColor red{{255, 0, 0, std::nullopt}};
    const struct {
        const char* name;
        ResolvedFill fill;
        std::optional<ResolvedLine> line;
        std::optional<typeset::PathFill> expected_fill;
        std::optional<typeset::PathStroke> expected_stroke;
        std::vector<typeset::Degradation> raised;
    } cases[] = {
        {"solid fill, no line", red, std::nullopt, typeset::PathFill{{1, 0, 0}, 1.0}, std::nullopt, {}},
        {"translucent fill", SolidColor{{0, 0, 255, 0.25f}}, std::nullopt, typeset::PathFill{{0, 0, 1}, 0.25},
         std::nullopt, {}},
        {"gradient as a shading over the box", ResolvedGradient{.stops = {{0.0, {0, 255, 0, std::nullopt}}}},
         std::nullopt,
         typeset::PathFill{{0, 1, 0}, 1.0, typeset::FillRule::NonZero,
                           typeset::Shading{typeset::ShadingKind::Axial, {100, 0, 0, 100, 10, 45}, {{0.0, {0, 1, 0}, 1.0}}}},
         std::nullopt, {}},
        {"line only", NoColor{}, ResolvedLine{25400, LineDash::Solid, std::nullopt}, std::nullopt,
         typeset::PathStroke{{0, 0, 0}, 2.0, 1.0, 0, 0, {}, {}, std::nullopt}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RenderState state;
        Items items;
        render_auto_shape(state, auto_shape("rect", c.fill, c.line), {}, items);
        const draw::Path& path = only_path(items);
        EXPECT_EQ(path.segments, box_segments);
        EXPECT_EQ(path.fill, c.expected_fill);
        EXPECT_EQ(path.stroke, c.expected_stroke);
        EXPECT_EQ(state.degradations, c.raised);
    }
}

TEST(RenderAutoShape, NothingWithoutFillAndLineOrFrame) {
    RenderState state;
    Items items;
    render_auto_shape(state, auto_shape("cloudy", NoColor{}, std::nullopt), {}, items);
    ResolvedAutoShape frameless = auto_shape("rect", SolidColor{}, ResolvedLine{});
    frameless.transform.frame.reset();
    render_auto_shape(state, frameless, {}, items);
    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(state.degradations.empty());
}

TEST(RenderAutoShape, UnsupportedPresetIsDrawnAsItsBox) {
    RenderState state;
    Items items;
    render_auto_shape(state, auto_shape("cloudy", SolidColor{}, std::nullopt), {}, items);
    render_auto_shape(state, auto_shape("cloudy", SolidColor{}, std::nullopt), {}, items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::get<draw::Path>(items[0].value).segments, box_segments);
    ASSERT_EQ(state.degradations.size(), 2u) << "raised for every such shape";
    EXPECT_EQ(state.degradations[0].display(), "unsupported shape preset 'cloudy'; drawn as its bounding box");
}

TEST(RenderAutoShape, MissingPresetIsARectWithoutDegradation) {
    RenderState state;
    Items items;
    ResolvedAutoShape shape = auto_shape("rect", SolidColor{}, std::nullopt);
    shape.geometry.preset.reset();
    render_auto_shape(state, shape, {}, items);
    EXPECT_EQ(only_path(items).segments, box_segments);
    EXPECT_TRUE(state.degradations.empty());
}

TEST(RenderAutoShape, RotationAndFlipsWrapThePathAboutTheBoxCentre) {
    const struct {
        const char* name;
        std::int32_t rotation;
        bool flip_h, flip_v;
        Affine expected;  // about (60, 45)
    } cases[] = {
        {"90 degrees", 5400000, false, false, {0, 1, -1, 0, 105, -15}},
        {"-270 degrees", -16200000, false, false, {0, 1, -1, 0, 105, -15}},
        {"180 degrees", 10800000, false, false, {-1, 0, 0, -1, 120, 90}},
        {"flip v", 0, false, true, {1, 0, 0, -1, 0, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResolvedAutoShape shape = auto_shape("rect", SolidColor{}, std::nullopt);
        shape.transform.rotation = c.rotation;
        shape.transform.flip_h = c.flip_h;
        shape.transform.flip_v = c.flip_v;
        RenderState state;
        Items items;
        render_auto_shape(state, shape, {}, items);
        ASSERT_EQ(items.size(), 1u);
        const auto& group = std::get<draw::Group>(items[0].value);
        EXPECT_EQ(group.transform, c.expected);
        EXPECT_FALSE(group.clip.has_value());
        ASSERT_EQ(group.children.size(), 1u);
        EXPECT_EQ(std::get<draw::Path>(group.children[0].value).segments, box_segments);
    }
}

TEST(RenderAutoShape, LineWidthFollowsThePlacementScale) {
    RenderState state;
    Items items;
    const Placement half{0.5, 100, 200};
    render_auto_shape(state, auto_shape("rect", NoColor{}, ResolvedLine{50800, LineDash::SystemDot, std::nullopt}), half,
                      items);
    const draw::Path& path = only_path(items);
    ASSERT_TRUE(path.stroke.has_value());
    EXPECT_EQ(path.stroke->width, 2.0);
    EXPECT_EQ(path.stroke->dash, (std::vector<double>{2, 2}));
    EXPECT_EQ(path.segments.front(), PathSegment(seg::MoveTo{105, 210}));
}

TEST(RenderConnector, DefaultLineRunsCornerToCorner) {
    const struct {
        const char* name;
        bool flip_h;
        double scale;
    } cases[] = {{"plain", false, 1.0}, {"flipped", true, 1.0}, {"scaled", false, 2.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResolvedConnector connector;
        connector.transform = frame_pt(10, 20, 100, 50);
        connector.transform.flip_h = c.flip_h;
        RenderState state;
        Items items;
        render_connector(state, connector, {c.scale, 0, 0}, items);
        ASSERT_EQ(items.size(), 1u);
        const draw::Path* path = std::get_if<draw::Path>(&items[0].value);
        if (c.flip_h) {
            const auto& group = std::get<draw::Group>(items[0].value);
            // Mirrored about x = 60: the line runs from top-right to bottom-left.
            EXPECT_EQ(group.transform, (Affine{-1, 0, 0, 1, 120, 0}));
            path = &std::get<draw::Path>(group.children.at(0).value);
        }
        ASSERT_NE(path, nullptr);
        const std::vector<PathSegment> expected{seg::MoveTo{10 * c.scale, 20 * c.scale},
                                                seg::LineTo{110 * c.scale, 70 * c.scale}};
        EXPECT_EQ(path->segments, expected);
        EXPECT_EQ(path->stroke, (typeset::PathStroke{{0, 0, 0}, 0.75 * c.scale, 1.0, 0, 0, {}, {}, std::nullopt}));
        EXPECT_FALSE(path->fill.has_value());
        EXPECT_TRUE(state.degradations.empty());
    }
}

TEST(RenderConnector, OwnLineAndPreset) {
    ResolvedConnector connector;
    connector.transform = frame_pt(0, 0, 40, 30);
    connector.geometry.preset = "bentConnector2";
    connector.line = ResolvedLine{38100, LineDash::Dash, ResolvedColor{0, 0, 255, std::nullopt}};
    RenderState state;
    Items items;
    render_connector(state, connector, {}, items);
    const draw::Path& path = only_path(items);
    const std::vector<PathSegment> expected{seg::MoveTo{0, 0}, seg::LineTo{40, 0}, seg::LineTo{40, 30}};
    EXPECT_EQ(path.segments, expected);
    EXPECT_EQ(path.stroke, (typeset::PathStroke{{0, 0, 1}, 3.0, 1.0, 0, 0, {12, 9}, {}, std::nullopt}));
}

TEST(RenderGeometry, AbsurdTransformsGiveFiniteNumbersOrNothing) {
    constexpr std::int64_t huge = std::int64_t{1} << 62;
    const Rect frames[] = {{huge, -huge, huge, huge}, {-huge, huge, -huge, 0}, {0, 0, 0, 0},
                           {100, 100, -5000000, -7000000}, {INT64_MAX, INT64_MIN, INT64_MAX, INT64_MAX}};
    const Placement placements[] = {{}, {1e300, 1e300, -1e300}, {std::numeric_limits<double>::infinity(), 0, 0}};
    const std::int32_t rotations[] = {0, 5400000, INT32_MAX, INT32_MIN, 123456789};
    for (const auto& frame : frames) {
        for (const auto& placement : placements) {
            for (const std::int32_t rotation : rotations) {
                for (const char* preset : {"roundRect", "pie", "star5", "cloud", "line"}) {
                    ResolvedAutoShape shape = auto_shape(preset, SolidColor{}, ResolvedLine{INT64_MAX, LineDash::Dash, {}});
                    shape.transform.frame = frame;
                    shape.transform.rotation = rotation;
                    shape.transform.flip_h = rotation % 2 != 0;
                    RenderState state;
                    Items items;
                    render_auto_shape(state, shape, placement, items);
                    for (const auto& item : items) {
                        const auto* group = std::get_if<draw::Group>(&item.value);
                        if (group) {
                            const Affine& m = *group->transform;
                            for (const double v : {m.a, m.b, m.c, m.d, m.e, m.f}) ASSERT_TRUE(std::isfinite(v));
                        }
                        const auto& path = std::get<draw::Path>(group ? group->children.at(0).value : item.value);
                        for (const auto& segment : path.segments) {
                            std::visit(
                                [](const auto& s) {
                                    if constexpr (requires { s.x; }) {
                                        ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
                                    }
                                },
                                segment);
                        }
                    }
                }
            }
        }
    }
}

TEST(RenderAutoShape, CompoundLinesAreBandsOfTheirWidth) {
    const struct {
        CompoundLine compound;
        std::vector<double> bands;
    } cases[] = {
        {CompoundLine::Single, {}},
        {CompoundLine::Double, {0, 1.0 / 3, 2.0 / 3, 1}},
        {CompoundLine::Triple, {0, 1.0 / 6, 1.0 / 3, 2.0 / 3, 5.0 / 6, 1}},
        {CompoundLine::ThickThin, {0, 0.5, 2.0 / 3, 1}},
        {CompoundLine::ThinThick, {0, 1.0 / 3, 0.5, 1}},
    };
    for (const auto& c : cases) {
        ResolvedLine line{12700, LineDash::Solid, std::nullopt};
        line.compound = c.compound;
        RenderState state;
        Items items;
        render_auto_shape(state, auto_shape("rect", NoColor{}, line), {}, items);
        const auto& stroke = only_path(items).stroke;
        ASSERT_TRUE(stroke);
        EXPECT_EQ(stroke->width, 1);
        EXPECT_EQ(stroke->bands, c.bands);
        EXPECT_TRUE(state.degradations.empty());
    }
}

TEST(RenderAutoShape, GradientLinesAreShadedOverTheBoxAndHeadsStayFlat) {
    ResolvedLine line{12700, LineDash::Solid, ResolvedColor{255, 0, 0, std::nullopt}};
    line.gradient = ResolvedGradient{{{0.0, {255, 0, 0, std::nullopt}}, {1.0, {0, 0, 255, std::nullopt}}}};
    line.tail.kind = LineEndKind::Triangle;
    ResolvedAutoShape shape = auto_shape("line", NoColor{}, line);
    RenderState state;
    Items items;
    render_auto_shape(state, shape, {}, items);
    ASSERT_EQ(items.size(), 2u);
    const auto& stroke = std::get<draw::Path>(items[0].value).stroke;
    ASSERT_TRUE(stroke && stroke->paint);
    EXPECT_EQ(stroke->paint->stops.size(), 2u);
    EXPECT_EQ(stroke->paint->place.e, 10) << "the band starts at the box's left edge";
    EXPECT_EQ(stroke->color, (typeset::PageRgb{1, 0, 0})) << "the first stop stands in";
    const auto& head = std::get<draw::Path>(items[1].value);
    EXPECT_FALSE(head.stroke && head.stroke->paint);
    EXPECT_EQ(head.fill->color, (typeset::PageRgb{1, 0, 0}));
}

TEST(RenderAutoShape, ShadowsFallBehindTheShapeWhateverItsTurn) {
    ResolvedAutoShape shape = auto_shape("rect", SolidColor{{255, 0, 0, std::nullopt}}, std::nullopt);
    shape.transform.rotation = 5400000;
    shape.shadow = ResolvedShadow{12700 * 3, 12700 * 4, 0, {0, 0, 0, 0.5f}};
    RenderState state;
    Items items;
    render_auto_shape(state, shape, {}, items);
    ASSERT_EQ(items.size(), 2u);
    const auto& moved = std::get<draw::Group>(items[0].value);
    EXPECT_EQ(moved.transform, (Affine{1, 0, 0, 1, 3, 4}));
    // Inside, the copy turns with the shape, in the shadow's colour.
    const auto& turned = std::get<draw::Group>(moved.children.at(0).value);
    const auto& copy = std::get<draw::Path>(turned.children.at(0).value);
    EXPECT_EQ(copy.fill, (typeset::PathFill{{0, 0, 0}, 0.5, typeset::FillRule::NonZero}));
    EXPECT_EQ(copy.segments, box_segments);

    // A blurred shadow adds fainter, wider strokes round the edge.
    shape.shadow->blur = 12700 * 6;
    items.clear();
    render_auto_shape(state, shape, {}, items);
    const auto& blurred = std::get<draw::Group>(std::get<draw::Group>(items[0].value).children.at(0).value);
    ASSERT_EQ(blurred.children.size(), 3u);
    EXPECT_LT(std::get<draw::Path>(blurred.children[0].value).fill->opacity, 0.5);
    EXPECT_EQ(std::get<draw::Path>(blurred.children[1].value).stroke->width, 6);
}

}  // namespace
}  // namespace deckforge::render
