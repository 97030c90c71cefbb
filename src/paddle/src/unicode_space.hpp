// Trimming of Unicode white space from recognised text.
#pragma once

#include <string_view>

namespace deckforge::paddle {

// Whether the code point has the Unicode White_Space property.
bool is_unicode_space(char32_t code_point);

// The text without the White_Space code points at either end. The text is
// decoded as UTF-8; a malformed byte counts as a non-space character, so it
// stops the trimming rather than being dropped.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace deckforge::paddle
