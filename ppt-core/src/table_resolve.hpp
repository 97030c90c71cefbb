// Table cells with their text styles, margins, fills and borders resolved.
#pragma once

#include "ppt-core/resolve_slide.hpp"
#include "slide_context.hpp"

namespace deckforge {

ResolvedTable resolve_table(const TableShape& shape, const SlideContext& context);

}  // namespace deckforge
