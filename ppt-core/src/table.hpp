// DrawingML tables, stored as laid out: one cell per tc, covered cells of
// merged areas flagged rather than removed.
#pragma once

#include "ppt-core/model.hpp"
#include "xml_reader.hpp"

namespace deckforge {

// The reader is on the start of tbl; consumes through its end. An XML error
// ends the table; rows and cells completed before it remain.
Table parse_table(XmlReader& reader);

}  // namespace deckforge
