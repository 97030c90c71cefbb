#include "stroke.hpp"

#include <array>
#include <cstddef>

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
    stroke.cap = 0;
    stroke.join = 0;
    // A dash pattern of zero lengths is not a valid PDF dash array, so a
    // line without width stays solid.
    if (line.dash != LineDash::Solid && stroke.width > 0) {
        for (const auto& pattern : dash_patterns) {
            if (pattern.dash != line.dash) continue;
            for (std::size_t i = 0; i < pattern.count; ++i) stroke.dash.push_back(pattern.lengths[i] * stroke.width);
        }
    }
    return stroke;
}

}  // namespace deckforge::render
