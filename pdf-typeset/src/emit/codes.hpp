// The code forms text takes in content streams and character maps: glyph
// ids as four hexadecimal digits, characters as UTF-16 code units.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace deckforge::typeset {

inline void append_hex4(std::string& out, std::uint32_t value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(value >> shift) & 0xF];
}

// The UTF-16 code units of a character, and how many there are (1 or 2);
// a value past U+10FFFF keeps its low 16 bits, as a code that cannot be
// written otherwise.
struct Utf16Units {
    std::array<std::uint16_t, 2> units{};
    std::size_t count = 1;
};

inline Utf16Units utf16_units(char32_t c) {
    if (c >= 0x10000 && c <= 0x10FFFF) {
        const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000;
        return {{static_cast<std::uint16_t>(0xD800 + (v >> 10)), static_cast<std::uint16_t>(0xDC00 + (v & 0x3FF))}, 2};
    }
    return {{static_cast<std::uint16_t>(c & 0xFFFF), 0}, 1};
}

}  // namespace deckforge::typeset
