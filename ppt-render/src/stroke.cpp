#include "stroke.hpp"

#include <array>
#include <cstddef>
#include <string_view>

#include "render_state.hpp"

namespace deckforge::render {
namespace {

constexpr double default_width_pt = 0.75;

struct DashPattern {
    std::string_view name;
    std::array<double, 6> lengths;  // in line widths
    std::size_t count;
};

// Preset dash names to patterns in multiples of the line width; any other
// name, "solid" among them, draws a solid line.
constexpr std::array<DashPattern, 10> dash_patterns{{
    {"dot", {1, 3}, 2},
    {"dash", {4, 3}, 2},
    {"lgDash", {8, 3}, 2},
    {"dashDot", {4, 3, 1, 3}, 4},
    {"lgDashDot", {8, 3, 1, 3}, 4},
    {"lgDashDotDot", {8, 3, 1, 3, 1, 3}, 6},
    {"sysDot", {1, 1}, 2},
    {"sysDash", {3, 1}, 2},
    {"sysDashDot", {3, 1, 1, 1}, 4},
    {"sysDashDotDot", {3, 1, 1, 1, 1, 1}, 6},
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
    if (line.dash && stroke.width > 0) {
        for (const auto& pattern : dash_patterns) {
            if (pattern.name != *line.dash) continue;
            for (std::size_t i = 0; i < pattern.count; ++i) stroke.dash.push_back(pattern.lengths[i] * stroke.width);
        }
    }
    return stroke;
}

}  // namespace deckforge::render
