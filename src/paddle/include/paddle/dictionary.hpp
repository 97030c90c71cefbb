// The recognition dictionary: class id of the recognition model -> text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace deckforge::paddle {

// The PP-OCRv5 character list compiled into the library: "blank", the
// characters, then a single space, one per line, each line ended by "\n".
std::string_view ppocrv5_dictionary_text();

// Splits `text` at every "\n", drops the empty piece after a final "\n" and
// empties entry 0 (the CTC blank class, which must never produce text).
std::vector<std::string> build_dictionary(std::string_view text);

}  // namespace deckforge::paddle
