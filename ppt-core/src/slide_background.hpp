// The background a slide is drawn on, inherited from its layout and master.
#pragma once

#include "ppt-core/resolve_slide.hpp"
#include "slide_context.hpp"

namespace deckforge {

ResolvedBackground resolve_background(const SlideContext& context, const SlideRecord& slide);

}  // namespace deckforge
