// Resolved fills to the page's path fills: flat colours, gradients as
// shadings laid over the shape's box, and preset patterns as tiling cells.
#pragma once

#include <cstdint>
#include <optional>

#include "pdf-typeset/page.hpp"
#include "ppt-core/resolve.hpp"
#include "render_state.hpp"

namespace deckforge::render {

typeset::PathFill solid_fill(const ResolvedColor& color);

// The shading of `gradient` over `box` (page points, before the shape
// turns). `rotation` (60000ths of a degree) is how far the drawing around
// it turns the box: a gradient that does not rotate with its shape is
// turned back by it.
typeset::Shading gradient_shading(const ResolvedGradient& gradient, const PlacedBox& box, std::int32_t rotation = 0);

// Nothing for no fill and for a picture fill, which is laid as an image
// (picture_fill.hpp). `box` is the shape's box before it turns and
// `rotation` its turn, as for gradient_shading; what cannot be drawn
// faithfully is reported.
std::optional<typeset::PathFill> path_fill(RenderState& state, const ResolvedFill& fill, const PlacedBox& box,
                                           std::int32_t rotation = 0);

}  // namespace deckforge::render
