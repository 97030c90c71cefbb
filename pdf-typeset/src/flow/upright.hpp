// Stacked vertical text: lines are laid out across a frame turned a quarter
// clockwise, so they run down the page with the first one at the right;
// the characters that stand upright in vertical writing are then turned
// back, each about the middle of its em box.
#pragma once

#include <vector>

#include "pdf-typeset/flow.hpp"
#include "pdf-typeset/page.hpp"

namespace deckforge::typeset::flow {

// Applies to shaped text items (their glyphs say where each character is);
// items without glyphs stay turned with their lines.
void stand_upright(std::vector<DrawItem>& items, Upright upright);

}  // namespace deckforge::typeset::flow
