// Gradients are laid out in the box as office suites lay them out: a linear
// band spans the box along its angle, from the corner the angle starts at to
// the opposite one; a path band runs from the focus (the centre of
// fillToRect) to the farthest corner. Path gradients of the rect and shape
// kinds are drawn as an ellipse about the focus through the box's corners,
// clipped to the outline: near the edges of a wide box the contours curve
// where they would run straight. A tile rectangle narrows the box the band
// spans; past it the end colours continue rather than the tile repeating.
#include "fill.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include "angles.hpp"
#include "pattern_presets.hpp"

namespace deckforge::render {
namespace {

// Cells are drawn at one pattern pixel per pixel of a 96 dpi screen.
constexpr double pattern_cell_points = 8 * 72.0 / 96.0;

typeset::PageRgb page_color(const ResolvedColor& color) { return page_rgb(color.r, color.g, color.b); }

PlacedBox tile_box(const PlacedBox& box, const BoxFractions& tile) {
    const double w = box.width();
    const double h = box.height();
    return {box.x0 + w * tile.left, box.y0 + h * tile.top, box.x0 + w * tile.right, box.y0 + h * tile.bottom};
}

// The unit axis along `degrees` (clockwise, y down) through the middle of
// `box`, long enough that the lines across it at either end touch corners.
typeset::Affine linear_place(const PlacedBox& box, double degrees, bool scaled) {
    const SinCos turn = sin_cos_degrees(degrees);
    const double w = box.width();
    const double h = box.height();
    if (scaled) {
        // In a unit square stretched to the box afterwards.
        const double length = std::fabs(turn.cos) + std::fabs(turn.sin);
        const double sx = 0.5 - turn.cos * length / 2;
        const double sy = 0.5 - turn.sin * length / 2;
        return {w * turn.cos * length, h * turn.sin * length, -w * turn.sin * length, h * turn.cos * length,
                box.x0 + w * sx,       box.y0 + h * sy};
    }
    const double length = std::fabs(w * turn.cos) + std::fabs(h * turn.sin);
    const double cx = (box.x0 + box.x1) / 2;
    const double cy = (box.y0 + box.y1) / 2;
    return {turn.cos * length,          turn.sin * length, -turn.sin * length, turn.cos * length,
            cx - turn.cos * length / 2, cy - turn.sin * length / 2};
}

typeset::Affine path_place(const PlacedBox& box, const ResolvedGradient& gradient) {
    const double w = box.width();
    const double h = box.height();
    const double cx = box.x0 + w * (gradient.focus.left + gradient.focus.right) / 2;
    const double cy = box.y0 + h * (gradient.focus.top + gradient.focus.bottom) / 2;
    const double reach_x = std::max(std::fabs(cx - box.x0), std::fabs(box.x1 - cx));
    const double reach_y = std::max(std::fabs(cy - box.y0), std::fabs(box.y1 - cy));
    if (gradient.shape == GradientShape::Circle) {
        const double radius = std::hypot(reach_x, reach_y);
        return {radius, 0, 0, radius, cx, cy};
    }
    return {reach_x * std::numbers::sqrt2, 0, 0, reach_y * std::numbers::sqrt2, cx, cy};
}

typeset::HatchPattern hatch(const std::array<std::uint8_t, 8>& rows, const ResolvedPattern& pattern) {
    return {rows, page_color(pattern.foreground), page_color(pattern.background), pattern_cell_points};
}

// Pixel colours averaged: what an unknown pattern is drawn in.
ResolvedColor blend(const ResolvedColor& a, const ResolvedColor& b) {
    const auto mid = [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>((x + y + 1) / 2); };
    return {mid(a.r, b.r), mid(a.g, b.g), mid(a.b, b.b), std::nullopt};
}

}  // namespace

typeset::PathFill solid_fill(const ResolvedColor& color) {
    return {page_color(color), color.alpha.value_or(1.0f), typeset::FillRule::NonZero, std::nullopt};
}

typeset::Shading gradient_shading(const ResolvedGradient& gradient, const PlacedBox& box, std::int32_t rotation) {
    typeset::Shading shading;
    const PlacedBox band = tile_box(box, gradient.tile);
    if (gradient.shape == GradientShape::Linear) {
        double degrees = gradient.angle;
        if (!gradient.rot_with_shape) degrees -= rotation / angle_units_per_degree;
        shading.kind = typeset::ShadingKind::Axial;
        shading.place = linear_place(band, degrees, gradient.scaled);
    } else {
        shading.kind = typeset::ShadingKind::Radial;
        shading.place = path_place(band, gradient);
    }
    shading.stops.reserve(gradient.stops.size());
    for (const ResolvedStop& stop : gradient.stops) {
        shading.stops.push_back({stop.position, page_color(stop.color), stop.color.alpha.value_or(1.0f)});
    }
    return shading;
}

std::optional<typeset::PathFill> path_fill(RenderState& state, const ResolvedFill& fill, const PlacedBox& box,
                                           std::int32_t rotation) {
    if (const auto* solid = std::get_if<SolidColor>(&fill)) return solid_fill(solid->color);
    if (const auto* gradient = std::get_if<ResolvedGradient>(&fill)) {
        if (gradient->stops.empty()) return std::nullopt;
        if (gradient->stops_truncated) {
            report_feature_once(state, "gsLst", "gradient with too many stops drawn with its first ones");
        }
        // The first stop stands in wherever the shading cannot be laid out.
        typeset::PathFill out = solid_fill(gradient->stops.front().color);
        out.opacity = 1.0;
        out.paint = gradient_shading(*gradient, box, rotation);
        return out;
    }
    if (const auto* pattern = std::get_if<ResolvedPattern>(&fill)) {
        const auto rows = pattern_cell(pattern->preset);
        if (!rows) {
            report_feature_once(state, "pattFill", "unknown fill pattern '" + pattern->preset + "' drawn flat");
            return solid_fill(blend(pattern->foreground, pattern->background));
        }
        typeset::PathFill out = solid_fill(blend(pattern->foreground, pattern->background));
        out.opacity = pattern->foreground.alpha.value_or(1.0f);
        out.paint = hatch(*rows, *pattern);
        return out;
    }
    return std::nullopt;
}

}  // namespace deckforge::render
