// Strict decimal integers as OOXML attributes carry them: an optional sign
// and at least one digit, nothing else (no spaces, no decimal point). A value
// that breaks the form or overflows the target type gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace deckforge {

// Optional leading '+' or '-'.
std::optional<std::int64_t> parse_i64(std::string_view text);
// Optional leading '+'.
std::optional<std::uint32_t> parse_u32(std::string_view text);

}  // namespace deckforge
