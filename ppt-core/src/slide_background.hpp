// The background a slide is drawn on, inherited from its layout and master.
#pragma once

#include <vector>

#include "ppt-core/resolve_slide.hpp"
#include "slide_context.hpp"

namespace deckforge {

// What cannot be resolved faithfully is noted in `notes`.
ResolvedBackground resolve_background(const SlideContext& context, const SlideRecord& slide,
                                      std::vector<ResolveNote>& notes);

}  // namespace deckforge
