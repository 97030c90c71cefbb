// Outline strokes of shapes: width, colour and preset dashes.
#pragma once

#include "pdf-typeset/page.hpp"
#include "ppt-core/resolve.hpp"

namespace deckforge::render {

// The line's width defaults to 0.75 pt and its colour to opaque black; both
// the width and the dash lengths follow the placement's scale. A custom dash
// replaces the preset one.
typeset::PathStroke build_stroke(const ResolvedLine& line, double scale);

}  // namespace deckforge::render
