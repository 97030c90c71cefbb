// Parsing of a SmartArt data part (ppt/diagrams/dataN.xml) for the text of its
// nodes, in diagram order.
#pragma once

#include <string_view>

#include "ppt-core/graphic_parts.hpp"

namespace deckforge {

// Never fails: an XML error ends the pass and keeps the points and
// connections read before it.
Diagram parse_diagram_data(std::string_view data_xml);

}  // namespace deckforge
