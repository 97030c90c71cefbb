// Parsing of theme parts.
#pragma once

#include <string_view>

#include "ppt-core/model.hpp"

namespace deckforge {

// Never fails; what the XML does not give keeps its default.
Theme parse_theme(std::string_view theme_xml);

}  // namespace deckforge
