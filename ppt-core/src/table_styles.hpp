// Table styles: the deck's own, read from its tableStyles part, and the
// built-in ones that decks name by id without defining them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "ppt-core/model.hpp"

namespace deckforge {

// The most styles kept from one tableStyles part: editors write the few a
// deck uses, so more is damage, and each style is a few kilobytes.
inline constexpr std::size_t kMaxTableStyles = 1024;

// Never fails: an XML error ends the list and keeps the styles completed
// before it.
TableStyles parse_table_styles(std::string_view xml);

// The style a table names: the deck's own definition (when `deck` is given)
// first, then the built-in style of that id. Nothing for an id neither
// knows; `builtin` holds a built-in style for as long as the result is used.
const TableStyle* find_table_style(const TableStyles* deck, std::string_view style_id,
                                   std::optional<TableStyle>& builtin);

}  // namespace deckforge
