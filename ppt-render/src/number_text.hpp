// The text of an automatic paragraph number: digits by the scheme's family
// (letters, roman numerals or decimal) and punctuation by its ending.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace deckforge::render {

// number_text("alphaUcParenR", 28) == "AB)"; unknown schemes give decimal
// digits followed by a period.
std::string number_text(std::string_view scheme, std::uint32_t number);

}  // namespace deckforge::render
