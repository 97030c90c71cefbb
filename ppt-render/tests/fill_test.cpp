#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <variant>

#include "fill.hpp"

namespace deckforge::render {
namespace {

using Point = std::pair<double, double>;

Point apply(const typeset::Affine& m, double x, double y) { return {m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f}; }

void expect_near(Point got, Point expected, const char* what) {
    EXPECT_NEAR(got.first, expected.first, 1e-9) << what;
    EXPECT_NEAR(got.second, expected.second, 1e-9) << what;
}

const PlacedBox kBox{10, 20, 110, 70};  // 100 x 50
const ResolvedColor kRed{255, 0, 0, std::nullopt};
const ResolvedColor kBlue{0, 0, 255, std::nullopt};

ResolvedGradient two_stops(GradientShape shape = GradientShape::Linear, double angle = 0.0, bool scaled = false) {
    ResolvedGradient gradient;
    gradient.stops = {{0.0, kRed}, {1.0, kBlue}};
    gradient.shape = shape;
    gradient.angle = angle;
    gradient.scaled = scaled;
    return gradient;
}

// Where the band starts and ends: the images of (0, 0) and (1, 0) for an
// axial shading, of the centre and of (1, 0) on the unit circle for a radial one.
TEST(GradientShading, BandsSpanTheBox) {
    ResolvedGradient turned = two_stops(GradientShape::Linear, 0.0);
    turned.rot_with_shape = false;
    ResolvedGradient corner = two_stops(GradientShape::Circle);
    corner.focus = {0, 0, 0, 0};
    ResolvedGradient tiled = two_stops();
    tiled.tile = {0, 0, 0.5, 1};
    const struct {
        const char* name;
        ResolvedGradient gradient;
        std::int32_t rotation;
        typeset::ShadingKind kind;
        Point start, end;
    } cases[] = {
        {"0 degrees: left edge to right edge", two_stops(), 0, typeset::ShadingKind::Axial, {10, 45}, {110, 45}},
        {"90 degrees: top edge to bottom edge", two_stops(GradientShape::Linear, 90), 0, typeset::ShadingKind::Axial,
         {60, 20}, {60, 70}},
        {"180 degrees: right to left", two_stops(GradientShape::Linear, 180), 0, typeset::ShadingKind::Axial,
         {110, 45}, {10, 45}},
        // Unscaled 45 degrees: lines across the band at 45 degrees through the corners.
        {"45 degrees", two_stops(GradientShape::Linear, 45), 0, typeset::ShadingKind::Axial, {22.5, 7.5}, {97.5, 82.5}},
        // Scaled: the angle is taken in a square stretched to the box, so the
        // band runs from corner to corner.
        {"45 degrees scaled", two_stops(GradientShape::Linear, 45, true), 0, typeset::ShadingKind::Axial, {10, 20},
         {110, 70}},
        {"not turning with a shape turned 90 degrees", turned, 90 * 60000, typeset::ShadingKind::Axial, {60, 70},
         {60, 20}},
        {"tile rectangle: the band spans its left half", tiled, 0, typeset::ShadingKind::Axial, {10, 45}, {60, 45}},
        {"circle from the centre to the corners", two_stops(GradientShape::Circle), 0, typeset::ShadingKind::Radial,
         {60, 45}, {60 + std::hypot(50.0, 25.0), 45}},
        {"circle from the top-left corner", corner, 0, typeset::ShadingKind::Radial, {10, 20},
         {10 + std::hypot(100.0, 50.0), 20}},
        {"rect: an ellipse through the corners", two_stops(GradientShape::Rect), 0, typeset::ShadingKind::Radial,
         {60, 45}, {60 + 50 * std::sqrt(2.0), 45}},
    };
    for (const auto& c : cases) {
        const typeset::Shading shading = gradient_shading(c.gradient, kBox, c.rotation);
        EXPECT_EQ(shading.kind, c.kind) << c.name;
        expect_near(apply(shading.place, 0, 0), c.start, c.name);
        expect_near(apply(shading.place, 1, 0), c.end, c.name);
    }
    // The rect ellipse reaches the corner at the end of the band.
    const auto& rect = gradient_shading(two_stops(GradientShape::Rect), kBox).place;
    expect_near(apply(rect, std::sqrt(0.5), std::sqrt(0.5)), {110, 70}, "rect corner");
}

TEST(PathFill, EachResolvedFill) {
    ResolvedGradient translucent = two_stops();
    translucent.stops[0].color.alpha = 0.25f;
    RenderState state;
    const auto gradient = path_fill(state, translucent, kBox);
    ASSERT_TRUE(gradient && gradient->paint);
    const auto& shading = std::get<typeset::Shading>(*gradient->paint);
    EXPECT_EQ(shading.stops, (std::vector<typeset::ShadingStop>{{0.0, {1, 0, 0}, 0.25}, {1.0, {0, 0, 1}, 1.0}}));
    EXPECT_EQ(gradient->opacity, 1.0) << "stop alpha goes through the shading, not the whole fill";

    const auto hatched = path_fill(state, ResolvedPattern{"ltVert", kRed, {0, 0, 255, 0.5f}}, kBox);
    ASSERT_TRUE(hatched && hatched->paint);
    const auto& hatch = std::get<typeset::HatchPattern>(*hatched->paint);
    EXPECT_EQ(hatch.rows, (std::array<std::uint8_t, 8>{0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}));
    EXPECT_EQ(hatch.foreground, (typeset::PageRgb{1, 0, 0}));
    EXPECT_EQ(hatch.background, (typeset::PageRgb{0, 0, 1}));
    EXPECT_EQ(hatch.cell, 6.0);
    EXPECT_TRUE(state.degradations.empty());

    EXPECT_FALSE(path_fill(state, NoColor{}, kBox));
    EXPECT_FALSE(path_fill(state, ResolvedGradient{}, kBox)) << "a gradient without stops paints nothing";
}

TEST(PathFill, WhatCannotBeDrawnFaithfullyIsReportedOnce) {
    ResolvedGradient crowded = two_stops();
    crowded.stops_truncated = true;
    RenderState state;
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(path_fill(state, crowded, kBox));
        const auto flat = path_fill(state, ResolvedPattern{"noSuchPattern", {0, 0, 0, std::nullopt}, kRed}, kBox);
        ASSERT_TRUE(flat);
        EXPECT_FALSE(flat->paint);
        EXPECT_EQ(flat->color, (typeset::PageRgb{128 / 255.0, 0, 0})) << "the two colours blended";
    }
    ASSERT_EQ(state.degradations.size(), 2u);
    EXPECT_EQ(std::get<typeset::degrade::FeatureDegraded>(state.degradations[0].payload).tag, "gsLst");
    EXPECT_EQ(std::get<typeset::degrade::FeatureDegraded>(state.degradations[1].payload).tag, "pattFill");
}

}  // namespace
}  // namespace deckforge::render
