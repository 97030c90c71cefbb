// A slide's effective background across the whole page.
#pragma once

#include "pdf-typeset/context.hpp"
#include "ppt-core/resolve_slide.hpp"
#include "render_state.hpp"

namespace deckforge::render {

// Picture backgrounds are registered once per media name and export; a
// missing or undecodable one is reported once and then drawn as nothing.
void render_background(typeset::DocumentContext& context, RenderState& state, const ResolvedBackground& background,
                       double page_width, double page_height, Items& items);

}  // namespace deckforge::render
