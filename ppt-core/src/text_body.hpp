// Parsing of DrawingML text: list styles.
#pragma once

#include "ppt-core/model.hpp"
#include "xml_reader.hpp"

namespace deckforge {

// The reader is just after the start of a list-style element; consumes
// through its end.
ListStyle parse_list_style(XmlReader& reader);

}  // namespace deckforge
