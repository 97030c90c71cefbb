/*
 * Parses strict decimal integers by stripping an allowed sign and handing the digits to one shared
 * accumulator. The accumulator rejects empty input, non-digits and any value above the limit the
 * caller picks.
 */
#include "decimal.hpp"

#include <limits>

namespace deckforge {

namespace {

// Accumulates digits into an unsigned magnitude bounded by `limit`.
std::optional<std::uint64_t> parse_magnitude(std::string_view digits, std::uint64_t limit) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Equivalent to value * 10 + digit > limit, but cannot overflow. For limit 4294967295 and
        // value 429496729, digit 5 passes (bound 429496729) and digit 6 fails (bound 429496728).
        if (value > (limit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::optional<std::int64_t> parse_i64(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // A negative magnitude may reach max + 1 so that INT64_MIN parses.
    const auto magnitude = parse_magnitude(text, negative ? max + 1 : max);
    if (!magnitude) return std::nullopt;
    // Unsigned negation followed by a modular conversion, so the magnitude max + 1 maps to
    // INT64_MIN.
    if (negative) return static_cast<std::int64_t>(0 - *magnitude);
    return static_cast<std::int64_t>(*magnitude);
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
    // A '-' is left in place and then fails as a non-digit, as does a lone '+'.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto magnitude = parse_magnitude(text, std::numeric_limits<std::uint32_t>::max());
    if (!magnitude) return std::nullopt;
    return static_cast<std::uint32_t>(*magnitude);
}

}  // namespace deckforge
