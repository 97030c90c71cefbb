// Group children are stored in the group's own child coordinates (chOff,
// chExt), which may use any unit: files converted from the binary format
// keep 576-dpi master units. Only positions and sizes go through that
// mapping; font sizes, line widths and insets stay what the file says, as
// presentation programs draw them.
#pragma once

#include "ppt-core/resolve_slide.hpp"

namespace deckforge {

// Maps every descendant's frame (and each nested group's frame) into the
// coordinates of the group's parent, so that the group's frame and its
// children's frames share one space. A frame that cannot be mapped into
// finite EMU is dropped; the shape then draws nothing.
void place_group_children(ResolvedGroup& group);

}  // namespace deckforge
