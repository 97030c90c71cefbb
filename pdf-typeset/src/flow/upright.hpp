// Stacked vertical text: lines are laid out across a frame turned a quarter
// clockwise, so they run down the page with the first one at the right;
// the characters that stand upright in vertical writing are then turned
// back, each about the middle of its em box.
#pragma once

#include <vector>

#include "pdf-typeset/faces.hpp"
#include "pdf-typeset/flow.hpp"
#include "pdf-typeset/page.hpp"

namespace deckforge::typeset::flow {

// Text items without glyphs are first given their fonts' glyphs, so that
// each character can be placed on its own; `fonts` are the used fonts the
// items name.
void stand_upright(std::vector<DrawItem>& items, Upright upright, const std::vector<UsedFont>& fonts);

}  // namespace deckforge::typeset::flow
