// The whitespace the ASCII filters skip: NUL, HT, LF, FF, CR and space.
#pragma once

namespace deckforge::pdf::filters {

constexpr bool is_filter_whitespace(unsigned char c) {
    return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20;
}

}  // namespace deckforge::pdf::filters
