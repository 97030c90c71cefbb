/*
 * Turns a part's raw bytes into UTF-8 text. decode first looks for a UTF-16 byte-order mark and
 * transcodes when it finds one. Otherwise valid_utf8_prefix scans for the first ill-formed byte,
 * passing over ASCII runs sixteen bytes at a time. When the whole input is valid, the result only
 * views the caller's bytes, which must then outlive it. Otherwise the valid prefix is copied and
 * the rest is repaired one sequence at a time by sequence_length, which both paths share, so they
 * agree on what is well-formed.
 */
#include "text_decode.hpp"

#include <cstdint>
#include <cstring>

namespace deckforge {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool in_range(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// Length of the well-formed sequence starting at `at`, or 0 when it is
// ill-formed; `consumed` then says how many bytes form its maximal subpart.
std::size_t sequence_length(std::string_view s, std::size_t at, std::size_t& consumed) {
    // Four leads narrow the second-byte range. E0 requires A0 or above and F0 requires 90 or
    // above, which rejects overlong forms. ED stops at 9F, which rejects surrogates, and F4 stops
    // at 8F, which keeps code points at or below U+10FFFF. Leads C0, C1, F5 and above, and stray
    // continuation bytes, are ill-formed with consumed 1.
    const auto lead = static_cast<unsigned char>(s[at]);
    consumed = 1;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (in_range(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (lead == 0xE0) {
        length = 3, low = 0xA0;
    } else if (lead == 0xED) {
        length = 3, high = 0x9F;
    } else if (in_range(lead, 0xE1, 0xEF)) {
        length = 3;
    } else if (lead == 0xF0) {
        length = 4, low = 0x90;
    } else if (lead == 0xF4) {
        length = 4, high = 0x8F;
    } else if (in_range(lead, 0xF1, 0xF3)) {
        length = 4;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= s.size()) return 0;
        const auto byte = static_cast<unsigned char>(s[at + i]);
        const bool ok = i == 1 ? in_range(byte, low, high) : in_range(byte, 0x80, 0xBF);
        if (!ok) return 0;
        // consumed grows with each accepted continuation byte. So E2 82 followed by 'A' returns 0
        // with consumed 2: one replacement covers both bytes and 'A' is examined afresh. A
        // sequence cut off by the end of the input is handled the same way.
        consumed = i + 1;
    }
    return length;
}

// UTF-16 after its byte-order mark, to UTF-8. Unpaired surrogates and a
// trailing odd byte become U+FFFD.
std::string utf16_to_utf8(std::string_view bytes, bool big_endian) {
    const auto unit_at = [&](std::size_t at) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return big_endian ? (char32_t{first} << 8) | second : (char32_t{second} << 8) | first;
    };
    std::string out;
    out.reserve(bytes.size() / 2 + 16);
    std::size_t at = 0;
    while (at + 1 < bytes.size()) {
        const char32_t unit = unit_at(at);
        at += 2;
        // A high surrogate combines with a following low one: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = U+1F600. When the next unit is not a low surrogate, it is left for the
        // next iteration.
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < bytes.size()) {
            const char32_t low = unit_at(at);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                at += 2;
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            out.append(kReplacement);
        } else {
            append_utf8(out, unit);
        }
    }
    // An odd byte count leaves one byte that cannot form a unit.
    if (at < bytes.size()) out.append(kReplacement);
    return out;
}

}  // namespace

// Expects a scalar value; the byte count is chosen by range, e.g. U+00E9 gives C3 A9.
void append_utf8(std::string& out, char32_t c) {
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

std::size_t valid_utf8_prefix(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Skip ASCII sixteen bytes at a time: most of a part is markup.
        while (at + 16 <= bytes.size()) {
            std::uint64_t first = 0;
            std::uint64_t second = 0;
            // memcpy reads the words with no alignment requirement. Any byte with its high bit set
            // stops the fast path, and the byte loop below finds it.
            std::memcpy(&first, bytes.data() + at, 8);
            std::memcpy(&second, bytes.data() + at + 8, 8);
            if (((first | second) & 0x8080808080808080ULL) != 0) break;
            at += 16;
        }
        while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
        if (at >= bytes.size()) break;
        std::size_t consumed = 0;
        const std::size_t length = sequence_length(bytes, at, consumed);
        // The offset of the first ill-formed sequence is the length of the valid prefix.
        if (length == 0) return at;
        at += length;
    }
    return bytes.size();
}

PartText PartText::decode(std::string_view bytes) {
    PartText text;
    // XML may be stored as UTF-16; its byte-order mark says so.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        text.owned_ = true;
        // After the two-byte mark, FE FF means big-endian and FF FE little-endian.
        text.storage_ = utf16_to_utf8(bytes.substr(2), bytes[0] == '\xFE');
        return text;
    }
    std::size_t at = valid_utf8_prefix(bytes);
    if (at == bytes.size()) {
        // No copy is made; the view points into `bytes`.
        text.borrowed_ = bytes;
        return text;
    }
    text.owned_ = true;
    text.storage_.reserve(bytes.size() + 16);
    // The prefix is already known to be valid, so only the remainder goes through sequence_length.
    text.storage_.append(bytes.substr(0, at));
    while (at < bytes.size()) {
        std::size_t consumed = 0;
        const std::size_t length = sequence_length(bytes, at, consumed);
        if (length == 0) {
            text.storage_.append(kReplacement);
            at += consumed;
        } else {
            text.storage_.append(bytes.substr(at, length));
            at += length;
        }
    }
    return text;
}

}  // namespace deckforge
