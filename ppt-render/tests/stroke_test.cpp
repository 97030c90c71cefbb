#include "stroke.hpp"

#include <gtest/gtest.h>

namespace deckforge::render {
namespace {

TEST(BuildStroke, WidthColourAndDashFollowTheLineAndScale) {
    const struct {
        const char* name;
        ResolvedLine line;
        double scale;
        typeset::PathStroke expected;
    } cases[] = {
        {"defaults", {}, 1.0, {{0, 0, 0}, 0.75, 1.0, 0, 0, {}}},
        {"2 pt sysDash", {25400, LineDash::SystemDash, std::nullopt}, 1.0, {{0, 0, 0}, 2.0, 1.0, 0, 0, {6, 2}}},
        {"half scale", {25400, LineDash::DashDot, std::nullopt}, 0.5, {{0, 0, 0}, 1.0, 1.0, 0, 0, {4, 3, 1, 3}}},
        {"colour with alpha", {12700, LineDash::Solid, ResolvedColor{255, 0, 51, 0.5f}}, 1.0,
         {{1, 0, 0.2}, 1.0, 0.5, 0, 0, {}}},
        {"opaque colour", {std::nullopt, LineDash::LongDashDotDot, ResolvedColor{0, 255, 0, std::nullopt}}, 2.0,
         {{0, 1, 0}, 1.5, 1.0, 0, 0, {12, 4.5, 1.5, 4.5, 1.5, 4.5}}},
        {"solid", {12700, LineDash::Solid, std::nullopt}, 1.0, {{0, 0, 0}, 1.0, 1.0, 0, 0, {}}},
        {"zero width stays solid", {0, LineDash::Dot, std::nullopt}, 1.0, {{0, 0, 0}, 0.0, 1.0, 0, 0, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(build_stroke(c.line, c.scale), c.expected);
    }
}

TEST(BuildStroke, EveryPresetDashInLineWidths) {
    const std::pair<LineDash, std::vector<double>> cases[] = {
        {LineDash::Dot, {1, 3}},
        {LineDash::Dash, {4, 3}},
        {LineDash::LongDash, {8, 3}},
        {LineDash::DashDot, {4, 3, 1, 3}},
        {LineDash::LongDashDot, {8, 3, 1, 3}},
        {LineDash::LongDashDotDot, {8, 3, 1, 3, 1, 3}},
        {LineDash::SystemDot, {1, 1}},
        {LineDash::SystemDash, {3, 1}},
        {LineDash::SystemDashDot, {3, 1, 1, 1}},
        {LineDash::SystemDashDotDot, {3, 1, 1, 1, 1, 1}},
    };
    for (const auto& [name, pattern] : cases) {
        EXPECT_EQ(build_stroke({12700, name, std::nullopt}, 1.0).dash, pattern) << static_cast<int>(name);
    }
}

TEST(BuildStroke, CapsJoinsAndCustomDashes) {
    ResolvedLine line{25400, LineDash::Dash, std::nullopt};
    line.cap = LineCap::Round;
    line.join = LineJoin::Bevel;
    line.custom_dash = {{4.0, 3.0}, {1.0, 3.0}};  // in widths, replacing the preset
    typeset::PathStroke stroke = build_stroke(line, 1.0);
    EXPECT_EQ(stroke.cap, 1);
    EXPECT_EQ(stroke.join, 2);
    EXPECT_EQ(stroke.dash, (std::vector<double>{8, 6, 2, 6}));

    line.cap = LineCap::Square;
    line.join = LineJoin::Round;
    line.custom_dash = {{0.0, 0.0}};  // no length at all: solid
    stroke = build_stroke(line, 1.0);
    EXPECT_EQ(stroke.cap, 2);
    EXPECT_EQ(stroke.join, 1);
    EXPECT_TRUE(stroke.dash.empty());
}

}  // namespace
}  // namespace deckforge::render
