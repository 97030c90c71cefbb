// One resolved shape of any kind to draw items: the renderer of its kind,
// groups through their transform.
#pragma once

#include "pdf-typeset/context.hpp"
#include "ppt-core/resolve_slide.hpp"
#include "render_state.hpp"

namespace deckforge::render {

// Groups nested deeper than this draw nothing; the parser already stops far
// short of it, so only a hand-built model reaches it.
constexpr int max_group_depth = 256;

void render_shape(typeset::DocumentContext& context, RenderState& state, const ResolvedShape& shape,
                  const Placement& placement, Items& items, int depth = 0);

}  // namespace deckforge::render
