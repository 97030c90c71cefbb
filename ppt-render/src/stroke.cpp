#include "stroke.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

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

}  // namespace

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
    return stroke;
}

}  // namespace deckforge::render
