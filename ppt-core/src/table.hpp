// DrawingML tables, stored as laid out: one cell per tc, covered cells of
// merged areas flagged rather than removed.
#pragma once

#include <cstddef>

#include "ppt-core/model.hpp"
#include "xml_reader.hpp"

namespace deckforge {

// The most grid cells a table keeps, counted as rows times the widest row
// (or grid): every consumer walks that rectangle, so it bounds their work.
// Cells and rows beyond it are dropped, as are grid columns beyond it.
inline constexpr std::size_t kMaxTableCells = std::size_t{1} << 20;

// The reader is on the start of tbl; consumes through its end. An XML error
// ends the table; rows and cells completed before it remain.
Table parse_table(XmlReader& reader);

}  // namespace deckforge
