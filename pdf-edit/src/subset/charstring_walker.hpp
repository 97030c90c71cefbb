// Finding the subroutines a Type 2 charstring calls.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "subset/cff_index.hpp"

namespace deckforge::edit {

// One subroutine INDEX and a flag per subroutine, set when a walked glyph
// calls it.
struct SubroutineUse {
    const CffIndex* subrs = nullptr;  // none: calls fail
    std::vector<bool>* used = nullptr;
};

// The number added to a call's operand, from the INDEX's count.
std::int32_t subroutine_bias(std::uint32_t count);

// Interprets the glyph program far enough to follow every call, marking
// the subroutines reached. False when the program is malformed, calls a
// subroutine that does not exist, nests calls deeper than the limit, spends
// its operation budget, or uses endchar's accented-character form (which
// names glyphs by their standard encoding, and the subset has no names).
bool mark_subroutines(std::string_view charstring, SubroutineUse global, SubroutineUse local);

}  // namespace deckforge::edit
