// The table styles presentation programs know by id: decks name them in
// tableStyleId without writing them into their tableStyles part.
#pragma once

#include <optional>
#include <string_view>

#include "ppt-core/model.hpp"

namespace deckforge {

// The built-in style of that id (compared without regard to letter case),
// with its colours as theme colours; nothing for any other id.
std::optional<TableStyle> builtin_table_style(std::string_view style_id);

}  // namespace deckforge
