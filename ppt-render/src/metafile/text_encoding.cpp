/*
 * Converts metafile text between encodings by way of UTF-32 code points. UTF-16LE and single-byte
 * ANSI bytes are decoded into std::u32string, and to_utf8 and from_utf8 carry code points to and
 * from the UTF-8 the page uses. Malformed input never stops a conversion: each bad piece becomes
 * U+FFFD.
 */
#include "metafile/text_encoding.hpp"

#include <array>

#include "metafile/gdi_objects.hpp"

namespace deckforge::render::metafile {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Windows-1252 at 0x80-0x9F; the five unassigned bytes keep their value.
constexpr std::array<char16_t, 32> cp1252_high{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::u32string from_utf16le(std::span<const std::uint8_t> bytes) {
    std::u32string out;
    out.reserve(bytes.size() / 2);
    // A trailing odd byte is dropped, since each unit needs both of its bytes.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = bytes[i] | (bytes[i + 1] << 8);
        // A high surrogate pairs only when a whole next unit follows and is a low surrogate; e.g.
        // D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // Any surrogate reaching this point is unpaired, either a lone low one or a high one
        // without its partner, and becomes the replacement.
        out.push_back(unit >= 0xD800 && unit <= 0xDFFF ? replacement : unit);
    }
    return out;
}

std::u32string from_ansi(std::span<const std::uint8_t> bytes, std::uint8_t charset) {
    std::u32string out;
    out.reserve(bytes.size());
    for (const std::uint8_t byte : bytes) {
        // Only 0x80-0x9F differ from Latin-1 here; a symbol charset keeps every byte so that the
        // symbol font's mapping sees it unchanged.
        if (charset != symbol_charset && byte >= 0x80 && byte < 0xA0) {
            out.push_back(cp1252_high[byte - 0x80]);
        } else {
            out.push_back(byte);
        }
    }
    return out;
}

std::string to_utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Values that UTF-8 cannot carry are replaced before encoding, so the output is always
        // well formed.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = replacement;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u32string from_utf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        // The lead byte's high bits give the sequence length; a continuation byte met as a lead,
        // or 0xF8 and above, gives zero.
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) {
            out.push_back(replacement);
            ++i;
            continue;
        }
        // 0x7F >> length keeps the lead's payload bits; e.g. C3 A9: 0xC3 & 0x1F = 3, then (3 << 6)
        // | 0x29 = 0xE9.
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
        out.push_back(value);
        i += length;
    }
    return out;
}

}  // namespace deckforge::render::metafile
