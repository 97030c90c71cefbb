// Groups: their children already sit in the group's parent space (mapped at
// resolution), so a group only turns and flips them about its centre.
#pragma once

#include <functional>

#include "ppt-core/resolve_slide.hpp"
#include "render_state.hpp"

namespace deckforge::render {

// Draws one child shape under a placement into an item list.
using ChildRenderer = std::function<void(const ResolvedShape&, const Placement&, Items&)>;

// An unturned group draws its children straight into `items`; a turned or
// flipped one wraps them in one Group item (none when they draw nothing).
void render_group(const ResolvedGroup& group, const Placement& placement, Items& items,
                  const ChildRenderer& render_child);

}  // namespace deckforge::render
