// Parsing of theme parts.
#pragma once

#include <string_view>

#include "ppt-core/model.hpp"
#include "relationships.hpp"

namespace deckforge {

// Never fails; what the XML does not give keeps its default.
// `relationships` (the theme's own, or null) resolve pictures among the
// background fills.
Theme parse_theme(std::string_view theme_xml, const Relationships* relationships = nullptr);

}  // namespace deckforge
