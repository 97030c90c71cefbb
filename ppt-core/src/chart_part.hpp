// Parsing of a chart part (ppt/charts/chartN.xml) for its text: the title and
// the cached names, categories and values of its series.
#pragma once

#include <string_view>

#include "ppt-core/graphic_parts.hpp"

namespace deckforge {

// Never fails: an XML error ends the pass and keeps what was read before it.
Chart parse_chart_part(std::string_view chart_xml);

}  // namespace deckforge
