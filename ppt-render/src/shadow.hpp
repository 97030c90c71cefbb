// Outer shadows: a shape's copy behind it in the shadow's colour, moved the
// same way on the page however the shape turns.
#pragma once

#include <optional>

#include "pdf-typeset/page.hpp"
#include "ppt-core/resolve_slide.hpp"
#include "render_state.hpp"
#include "shape_outline.hpp"

namespace deckforge::render {

// Appends the shadow of a shape whose outline (on its unturned box) is
// `outline`: its filled paths filled when `filled`, its other paths stroked
// with `stroke`, turned as `transform` turns the shape.
void append_shadow(Items& items, const ShapeOutline& outline, bool filled,
                   const std::optional<typeset::PathStroke>& stroke, const ResolvedShadow& shadow,
                   const Transform& transform, const Placement& placement);

}  // namespace deckforge::render
