#include "stroke.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fill.hpp"
#include "render_state.hpp"

namespace deckforge::render {
namespace {

constexpr double default_width_pt = 0.75;

struct DashPattern {
    LineDash dash;
    std::array<double, 6> lengths;  // in line widths
    std::size_t count;
};

// Preset dashes to patterns in multiples of the line width; a solid line
// has none.
constexpr std::array<DashPattern, 10> dash_patterns{{
    {LineDash::Dot, {1, 3}, 2},
    {LineDash::Dash, {4, 3}, 2},
    {LineDash::LongDash, {8, 3}, 2},
    {LineDash::DashDot, {4, 3, 1, 3}, 4},
    {LineDash::LongDashDot, {8, 3, 1, 3}, 4},
    {LineDash::LongDashDotDot, {8, 3, 1, 3, 1, 3}, 6},
    {LineDash::SystemDot, {1, 1}, 2},
    {LineDash::SystemDash, {3, 1}, 2},
    {LineDash::SystemDashDot, {3, 1, 1, 1}, 4},
    {LineDash::SystemDashDotDot, {3, 1, 1, 1, 1, 1}, 6},
}};

// The inked bands of a compound line across its width, from the outer
// edge: two equal lines and their gap in thirds; the triple line thin,
// thick, thin as its kind is described (1:1:2:1:1 with the gaps); the thick
// and thin kinds split the width 3:1:2 (thick line, gap, thin line), a
// proportion chosen by eye, as no description gives one.
std::vector<double> compound_bands(CompoundLine compound) {
    switch (compound) {
        case CompoundLine::Double: return {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
        case CompoundLine::Triple: return {0.0, 1.0 / 6.0, 1.0 / 3.0, 2.0 / 3.0, 5.0 / 6.0, 1.0};
        case CompoundLine::ThickThin: return {0.0, 0.5, 2.0 / 3.0, 1.0};
        case CompoundLine::ThinThick: return {0.0, 1.0 / 3.0, 0.5, 1.0};
        case CompoundLine::Single: break;
    }
    return {};
}

}  // namespace

typeset::PathStroke build_stroke(const ResolvedLine& line, double scale, const PlacedBox& box,
                                 std::int32_t rotation) {
    typeset::PathStroke stroke = build_stroke(line, scale);
    if (line.gradient && !line.gradient->stops.empty()) {
        stroke.paint = gradient_shading(*line.gradient, box, rotation);
        stroke.opacity = 1.0;
    }
    return stroke;
}

typeset::PathStroke build_stroke(const ResolvedLine& line, double scale) {
    typeset::PathStroke stroke;
    const double width = line.width ? static_cast<double>(*line.width) / emu_per_point : default_width_pt;
    stroke.width = width * scale;
    if (line.color) {
        stroke.color = page_rgb(line.color->r, line.color->g, line.color->b);
        stroke.opacity = line.color->alpha.value_or(1.0f);
    }
    stroke.cap = static_cast<std::uint8_t>(line.cap == LineCap::Round ? 1 : line.cap == LineCap::Square ? 2 : 0);
    stroke.join = static_cast<std::uint8_t>(line.join == LineJoin::Round ? 1 : line.join == LineJoin::Bevel ? 2 : 0);
    // A dash pattern of zero lengths is not a valid PDF dash array, so a
    // line without width stays solid.
    if (!line.custom_dash.empty() && stroke.width > 0) {
        double total = 0.0;
        for (const auto& [dash, space] : line.custom_dash) {
            stroke.dash.push_back(dash * stroke.width);
            stroke.dash.push_back(space * stroke.width);
            total += dash + space;
        }
        if (!(total > 0.0) || !std::isfinite(total)) stroke.dash.clear();
    } else if (line.dash != LineDash::Solid && stroke.width > 0) {
        for (const auto& pattern : dash_patterns) {
            if (pattern.dash != line.dash) continue;
            for (std::size_t i = 0; i < pattern.count; ++i) stroke.dash.push_back(pattern.lengths[i] * stroke.width);
        }
    }
    stroke.bands = compound_bands(line.compound);
    return stroke;
}

}  // namespace deckforge::render
