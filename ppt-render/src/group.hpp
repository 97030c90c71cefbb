// Group transforms: children drawn in the group's child coordinate space,
// mapped onto the group's own frame, turned and flipped about its centre.
#pragma once

#include <functional>

#include "ppt-core/resolve_slide.hpp"
#include "render_state.hpp"

namespace deckforge::render {

// Draws one child shape under a placement into an item list.
using ChildRenderer = std::function<void(const ResolvedShape&, const Placement&, Items&)>;

// A uniform, unturned mapping renders the children straight into `items`
// with a composed placement; any other mapping wraps them in one Group item
// (none when they draw nothing).
void render_group(const ResolvedGroup& group, const Placement& placement, Items& items,
                  const ChildRenderer& render_child);

}  // namespace deckforge::render
