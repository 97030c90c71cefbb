// A shape's outline: its preset or custom geometry evaluated on its placed
// box, as the paths to paint and the rectangle its text lays out in.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "pdf-typeset/page.hpp"
#include "ppt-core/geometry.hpp"
#include "ppt-core/model.hpp"
#include "render_state.hpp"

namespace deckforge::render {

struct OutlinePath {
    std::vector<typeset::PathSegment> segments;
    geometry::PathFill fill = geometry::PathFill::Norm;
    bool stroke = true;
};

struct ShapeOutline {
    std::vector<OutlinePath> paths;
    PlacedBox text_box;
    std::uint8_t problems = 0;  // geometry::Problem bits
    bool known = true;          // false: an unknown preset, drawn as its box
};

// `units_per_point` turns the box's points back into the shape's own units
// (EMU under the placement's scale), the units its formulas count in.
// `adjust` overrides a preset's adjust values by name with plain "val N"
// formulas; anything else keeps the default.
ShapeOutline evaluate_outline(const geometry::Program& program, const PlacedBox& box, double units_per_point,
                              std::span<const AdjustValue> adjust);

// The outline of the shape's custom geometry, else of its preset, else of
// `default_preset`.
ShapeOutline shape_outline(const Geometry& geometry, std::string_view default_preset, const PlacedBox& box,
                           double units_per_point);

// The rectangle the shape's text lays out in (the geometry's text
// rectangle), without tracing its paths.
PlacedBox shape_text_box(const Geometry& geometry, std::string_view default_preset, const PlacedBox& box,
                         double units_per_point);

// The closed outline of the box.
std::vector<typeset::PathSegment> box_outline(const PlacedBox& box);

}  // namespace deckforge::render
