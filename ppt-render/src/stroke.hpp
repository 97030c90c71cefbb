// Outline strokes of shapes: width, colour, preset dashes, compound bands
// and gradients.
#pragma once

#include <cstdint>

#include "pdf-typeset/page.hpp"
#include "ppt-core/resolve.hpp"
#include "render_state.hpp"

namespace deckforge::render {

// The line's width defaults to 0.75 pt and its colour to opaque black; both
// the width and the dash lengths follow the placement's scale. A custom dash
// replaces the preset one.
typeset::PathStroke build_stroke(const ResolvedLine& line, double scale);

// As above, with a gradient line's shading laid over `box` as a fill's is
// (fill.hpp gradient_shading); `rotation` is the shape's turn.
typeset::PathStroke build_stroke(const ResolvedLine& line, double scale, const PlacedBox& box,
                                 std::int32_t rotation);

}  // namespace deckforge::render
