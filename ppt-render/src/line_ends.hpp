// Heads and tails of lines: arrowheads, diamonds and ovals at the ends of an
// open path, in the line's colour.
#pragma once

#include <vector>

#include "pdf-typeset/page.hpp"
#include "ppt-core/resolve.hpp"
#include "render_state.hpp"

namespace deckforge::render {

// Marks for the head (at the path's start) and the tail (at its end) of
// `line` stroked as `stroke`; `scale` is the placement's. The path is drawn
// short of a triangle or stealth head so that a wide line does not show
// past its point. Closed and degenerate ends carry nothing.
Items line_end_marks(std::vector<typeset::PathSegment>& segments, const ResolvedLine& line,
                     const typeset::PathStroke& stroke, double scale);

}  // namespace deckforge::render
