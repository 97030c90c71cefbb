// Parsing of a SmartArt data part (ppt/diagrams/dataN.xml) for the text of its
// nodes, in diagram order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ppt-core/graphic_parts.hpp"

namespace deckforge {

// Never fails: an XML error ends the pass and keeps the points and
// connections read before it.
Diagram parse_diagram_data(std::string_view data_xml);

// The relationship id, among the slide's, of the drawing part that holds
// the diagram laid out as shapes (dsp:dataModelExt relId); nothing when the
// data part names none.
std::optional<std::string> diagram_drawing_rel_id(std::string_view data_xml);

}  // namespace deckforge
