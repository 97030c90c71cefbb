#include "unicode_space.hpp"

#include <cstddef>
#include <cstdint>

namespace deckforge::paddle {

namespace {

constexpr char32_t malformed = 0xFFFFFFFF;

struct Decoded {
    char32_t code_point;
    std::size_t length;
};

// One UTF-8 sequence at `at`; overlong forms, surrogates, values beyond
// U+10FFFF and truncated sequences are malformed and take one byte.
Decoded decode_at(std::string_view text, std::size_t at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return {malformed, 1};
    }
    if (text.size() - at < length) return {malformed, 1};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<std::uint8_t>(text[at + i]);
        if ((next & 0xC0) != 0x80) return {malformed, 1};
        value = (value << 6) | (next & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {malformed, 1};
    return {value, length};
}

}  // namespace

bool is_unicode_space(char32_t code_point) {
    switch (code_point) {
        case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
        case 0x0020: case 0x0085: case 0x00A0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return code_point >= 0x2000 && code_point <= 0x200A;
    }
}

std::string_view trim_unicode_space(std::string_view text) {
    // Decoding forwards is the only reliable way to find where the last
    // character starts, so one pass records the first and last non-space.
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Decoded decoded = decode_at(text, at);
        if (!is_unicode_space(decoded.code_point)) {
            if (begin == text.size()) begin = at;
            end = at + decoded.length;
        }
        at += decoded.length;
    }
    if (begin >= end) return {};
    return text.substr(begin, end - begin);
}

}  // namespace deckforge::paddle
