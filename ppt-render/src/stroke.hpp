// Outline strokes of shapes: width, colour and preset dashes.
#pragma once

#include "pdf-typeset/page.hpp"
#include "ppt-core/resolve.hpp"

namespace deckforge::render {

// The line's width defaults to 0.75 pt and its colour to opaque black; both
// the width and the dash lengths follow the placement's scale. Caps are butt
// and joins miter whatever the line says.
typeset::PathStroke build_stroke(const ResolvedLine& line, double scale);

}  // namespace deckforge::render
