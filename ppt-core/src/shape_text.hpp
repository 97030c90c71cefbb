// The text the exports take from shapes and tables, as the model stores it.
#pragma once

#include <string>
#include <string_view>

#include "ppt-core/model.hpp"

namespace deckforge {

// Appends `piece` to `out`, preceded by `separator` unless it is the first.
void append_joined(std::string& out, bool& first, std::string_view separator, std::string_view piece);

// The text body of a text-bearing shape (text shapes, auto shapes with a
// body), or null.
const TextBody* text_body_of(const Shape& shape);

// The texts of the cell's non-empty paragraphs joined with " ".
std::string cell_text(const TableCell& cell);

// Rows joined with "\n", each the texts of its cells not covered by a merge
// joined with " | ".
std::string table_text(const Table& table);

}  // namespace deckforge
