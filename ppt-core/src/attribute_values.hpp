// Attribute values as OOXML writes them. Integers are strict decimals: an
// optional sign and at least one digit, nothing else (no spaces, no decimal
// point); a value that breaks the form or overflows the target type gives
// nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace deckforge {

// Optional leading '+' or '-'.
std::optional<std::int64_t> parse_i64(std::string_view text);
std::optional<std::int32_t> parse_i32(std::string_view text);
// Optional leading '+'.
std::optional<std::uint32_t> parse_u32(std::string_view text);
std::optional<std::uint8_t> parse_u8(std::string_view text);

// True for "1", "true" and "on" in any letter case; false for anything else.
bool parse_on_off(std::string_view text);
// The same words, with "0", "false" and "off" for false; anything else is
// nothing, so that a malformed switch keeps its default.
std::optional<bool> parse_boolean(std::string_view text);

}  // namespace deckforge
