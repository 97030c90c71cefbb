// The character map of a subset, built from the glyph use alone.
#pragma once

#include <string>

#include "pdf-edit/subset.hpp"

namespace deckforge::edit {

// A (3,1) format 4 subtable, plus a (3,10) format 12 one when a character
// lies above U+FFFF.
std::string build_cmap(const GlyphUse& use);

}  // namespace deckforge::edit
