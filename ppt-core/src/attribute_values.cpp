#include "attribute_values.hpp"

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
    const auto magnitude = parse_magnitude(text, negative ? max + 1 : max);
    if (!magnitude) return std::nullopt;
    if (negative) return static_cast<std::int64_t>(0 - *magnitude);
    return static_cast<std::int64_t>(*magnitude);
}

std::optional<std::int32_t> parse_i32(std::string_view text) {
    const auto wide = parse_i64(text);
    if (!wide || *wide < std::numeric_limits<std::int32_t>::min() || *wide > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*wide);
}

std::optional<std::uint32_t> parse_u32(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto magnitude = parse_magnitude(text, std::numeric_limits<std::uint32_t>::max());
    if (!magnitude) return std::nullopt;
    return static_cast<std::uint32_t>(*magnitude);
}

std::optional<std::uint8_t> parse_u8(std::string_view text) {
    const auto wide = parse_u32(text);
    if (!wide || *wide > std::numeric_limits<std::uint8_t>::max()) return std::nullopt;
    return static_cast<std::uint8_t>(*wide);
}

namespace {

bool equals_ignoring_case(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != word[i]) return false;
    }
    return true;
}

}  // namespace

bool parse_on_off(std::string_view text) {
    return text == "1" || equals_ignoring_case(text, "true") || equals_ignoring_case(text, "on");
}

std::optional<bool> parse_boolean(std::string_view text) {
    if (parse_on_off(text)) return true;
    if (text == "0" || equals_ignoring_case(text, "false") || equals_ignoring_case(text, "off")) return false;
    return std::nullopt;
}

}  // namespace deckforge
