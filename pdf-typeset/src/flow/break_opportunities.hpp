// Where lines may break, by the Unicode line breaking algorithm.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace deckforge::typeset::flow {

// For each character, whether a line may break after it. Scripts written
// without spaces between words (Thai, Lao, Khmer, Myanmar) get no breaks
// inside their words here.
std::vector<std::uint8_t> break_after(std::span<const char32_t> text);

}  // namespace deckforge::typeset::flow
