// The text of an automatic paragraph number: digits by the scheme's family
// (letters, roman numerals or decimal) and its punctuation.
#pragma once

#include <cstdint>
#include <string>

#include "ppt-core/drawing_values.hpp"

namespace deckforge::render {

// Upper-case letters with a right parenthesis: 28 is "AB)".
std::string number_text(const NumberScheme& scheme, std::uint32_t number);

}  // namespace deckforge::render
