// Family names are compared after NFKC, full lower-casing and white-space
// folding, so "Liberation  SANS" and "liberation sans" are one family.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <utf8proc.h>

#include "pdf-typeset/fontres.hpp"
#include "utf8.hpp"

namespace deckforge::typeset {
namespace {

// A family name is a short label; longer text is cut before the Unicode
// work so a hostile document cannot make normalisation expensive.
constexpr std::size_t kMaxFamilyBytes = 1024;

bool is_space(utf8proc_int32_t c) {
    if (c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85) return true;
    const auto category = utf8proc_category(c);
    return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP;
}

bool is_cased(utf8proc_int32_t c) {
    const auto category = utf8proc_category(c);
    return category == UTF8PROC_CATEGORY_LU || category == UTF8PROC_CATEGORY_LL || category == UTF8PROC_CATEGORY_LT ||
           utf8proc_islower(c) || utf8proc_isupper(c);
}

bool is_case_ignorable(utf8proc_int32_t c) {
    switch (utf8proc_category(c)) {
    case UTF8PROC_CATEGORY_MN: case UTF8PROC_CATEGORY_ME: case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_LM: case UTF8PROC_CATEGORY_SK:
        return true;
    default:
        break;
    }
    // Word-break MidLetter, MidNumLet and Single_Quote characters.
    switch (c) {
    case 0x0027: case 0x002E: case 0x003A: case 0x00B7: case 0x0387: case 0x055F: case 0x05F4: case 0x2018:
    case 0x2019: case 0x2024: case 0x2027: case 0xFE13: case 0xFE52: case 0xFE55: case 0xFF07: case 0xFF0E:
    case 0xFF1A:
        return true;
    default:
        return false;
    }
}

// Capital sigma ends a word when a cased letter comes before it and none
// after it, looking past case-ignorable characters both ways.
bool final_sigma(const std::vector<utf8proc_int32_t>& text, std::size_t at) {
    bool before = false;
    for (std::size_t i = at; i-- > 0;) {
        if (is_case_ignorable(text[i])) continue;
        before = is_cased(text[i]);
        break;
    }
    if (!before) return false;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (is_case_ignorable(text[i])) continue;
        return !is_cased(text[i]);
    }
    return true;
}

// Lower-cases and folds white space in one pass over code points.
std::string lower_and_fold(const std::vector<utf8proc_int32_t>& text) {
    std::string out;
    out.reserve(text.size());
    bool pending_space = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = text[i];
        if (is_space(c)) {
            pending_space = !out.empty();
            continue;
        }
        if (pending_space) out += ' ';
        pending_space = false;
        if (c == 0x0130) {  // İ lower-cases to i followed by a combining dot
            out += 'i';
            append_utf8(out, U'\u0307');
        } else if (c == 0x03A3) {
            append_utf8(out, final_sigma(text, i) ? U'\u03C2' : U'\u03C3');
        } else {
            append_utf8(out, static_cast<char32_t>(utf8proc_tolower(c)));
        }
    }
    return out;
}

bool plain_ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string normalize_family(std::string_view family) {
    if (family.size() > kMaxFamilyBytes) family = family.substr(0, kMaxFamilyBytes);
    std::vector<utf8proc_int32_t> code_points;
    code_points.reserve(family.size());
    if (plain_ascii(family)) {
        // NFKC leaves ASCII as it is; most family names take this path.
        for (const char c : family) code_points.push_back(static_cast<unsigned char>(c));
        return lower_and_fold(code_points);
    }
    utf8proc_uint8_t* mapped = nullptr;
    const auto length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(family.data()), static_cast<utf8proc_ssize_t>(family.size()),
                     &mapped, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_COMPAT));
    if (length < 0) {
        // Not valid UTF-8: compare the bytes as they are, lower-cased.
        std::string out(family);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    const utf8proc_uint8_t* cursor = mapped;
    for (utf8proc_ssize_t left = length; left > 0;) {
        utf8proc_int32_t c = 0;
        const auto used = utf8proc_iterate(cursor, left, &c);
        if (used <= 0) break;
        code_points.push_back(c);
        cursor += used;
        left -= used;
    }
    std::free(mapped);
    return lower_and_fold(code_points);
}

}  // namespace deckforge::typeset
