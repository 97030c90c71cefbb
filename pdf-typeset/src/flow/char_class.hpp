// How a character takes part in line breaking.
#pragma once

#include <cstdint>

namespace deckforge::typeset::flow {

enum class CharClass : std::uint8_t {
    Tab,
    LineFeed,
    Dropped,  // other control characters
    Cjk,      // ideographs and their punctuation: part of a word, drawn unshaped
    Space,
    Other,  // part of a word
};

constexpr bool is_cjk(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// U+00A0 is left out on purpose: a no-break space joins words.
constexpr bool is_white_space(char32_t c) {
    return c == 0x20 || c == 0x85 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F;
}

constexpr CharClass classify(char32_t c) {
    if (c == 0x09) return CharClass::Tab;
    if (c == 0x0A) return CharClass::LineFeed;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return CharClass::Dropped;
    // CJK first: U+3000 is an ideograph-width word here, not a space.
    if (is_cjk(c)) return CharClass::Cjk;
    if (is_white_space(c)) return CharClass::Space;
    return CharClass::Other;
}

}  // namespace deckforge::typeset::flow
