/*
 * Gives each character its bidirectional embedding level, calling FriBidi only when the text can
 * actually change direction. It then turns a line's levels into a visual drawing order by
 * reversing runs, from the highest level down to the lowest odd level.
 */
#include "flow/bidi.hpp"

#include <fribidi.h>

#include <algorithm>
#include <limits>

namespace deckforge::typeset::flow {
namespace {

// Text without right-to-left letters, Arabic digits or explicit direction
// marks in a left-to-right paragraph needs no algorithm at all.
constexpr bool may_turn(char32_t c) {
    if (c < 0x0590) return false;
    if (c <= 0x08FF) return true;
    if (c < 0x200F) return false;
    return c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
           (c >= 0x1E800 && c <= 0x1EFFF);
}

}  // namespace

std::vector<std::uint8_t> embedding_levels(std::span<const char32_t> text, bool rtl) {
    const std::uint8_t base = rtl ? 1 : 0;
    std::vector<std::uint8_t> levels(text.size(), base);
    if (text.empty()) return levels;
    // In a left-to-right paragraph where no character can turn, every level stays at the base 0,
    // so FriBidi is skipped.
    if (!rtl && std::none_of(text.begin(), text.end(), may_turn)) return levels;
    // FriBidi takes lengths as a signed FriBidiStrIndex. Longer text keeps the base level.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<FriBidiStrIndex>::max())) return levels;

    const auto length = static_cast<FriBidiStrIndex>(text.size());
    const std::vector<FriBidiChar> chars(text.begin(), text.end());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    std::vector<FriBidiLevel> resolved(text.size());
    fribidi_get_bidi_types(chars.data(), length, types.data());
    // Bracket types are derived from the character types just computed, so this call must come
    // second.
    fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
    // Passed by pointer because FriBidi may write back the direction it resolved. Only the levels
    // are read afterwards.
    FriBidiParType direction = rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    // A failure (out of memory) leaves every character at the base level.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, resolved.data()) == 0) {
        return levels;
    }
    for (std::size_t i = 0; i < text.size(); ++i) levels[i] = static_cast<std::uint8_t>(resolved[i]);
    return levels;
}

void visual_order(std::span<const std::uint8_t> levels, std::vector<std::uint32_t>& order) {
    order.resize(levels.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    if (levels.empty()) return;
    const std::uint8_t highest = *std::max_element(levels.begin(), levels.end());
    std::uint8_t lowest_odd = std::numeric_limits<std::uint8_t>::max();
    for (const std::uint8_t level : levels) {
        if (level % 2 == 1) lowest_odd = std::min(lowest_odd, level);
    }
    // Without any odd level nothing is reversed, and order stays the identity.
    if (lowest_odd > highest) return;
    // Levels travel with the items they belong to.
    std::vector<std::uint8_t> at(levels.begin(), levels.end());
    // An int counter avoids the wraparound a uint8_t would risk when counting down. Example:
    // levels [2,2,1] reverse [0,2) at level 2, giving [1,0,2], then all three at level 1, giving
    // [2,0,1].
    for (int level = highest; level >= lowest_odd; --level) {
        std::size_t i = 0;
        while (i < at.size()) {
            if (at[i] < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < at.size() && at[end] >= level) ++end;
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(end));
            std::reverse(at.begin() + static_cast<std::ptrdiff_t>(i), at.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
}

}  // namespace deckforge::typeset::flow
