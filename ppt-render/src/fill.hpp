// Resolved fills to the page's path fills.
#pragma once

#include <optional>

#include "pdf-typeset/page.hpp"
#include "ppt-core/resolve.hpp"
#include "render_state.hpp"

namespace deckforge::render {

typeset::PathFill solid_fill(const ResolvedColor& color);

// Nothing for no fill; what cannot be drawn faithfully is reported.
std::optional<typeset::PathFill> path_fill(RenderState& state, const ResolvedFill& fill);

}  // namespace deckforge::render
