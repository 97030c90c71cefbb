// Parsing of theme parts.
#pragma once

#include <string_view>

#include "ppt-core/model.hpp"
#include "relationships.hpp"
#include "xml_reader.hpp"

namespace deckforge {

// Never fails; what the XML does not give keeps its default.
// `relationships` (the theme's own, or null) resolve pictures among the
// background fills.
Theme parse_theme(std::string_view theme_xml, const Relationships* relationships = nullptr);

// The latin, ea and cs typefaces of the current element (a font collection
// or a table style's a:font) through its end; the first of each stands.
void read_fonts(XmlReader& reader, ThemeFonts& fonts);

}  // namespace deckforge
