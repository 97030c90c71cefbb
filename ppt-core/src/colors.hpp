// DrawingML colours, fills, lines, colour maps, style references and
// backgrounds, stored as the XML gives them (a scheme colour stays a scheme
// colour; resolution happens when drawing). Nothing here fails: unreadable
// values are absent. Each function taking a reader expects it on the start
// (or empty) event of the named element and consumes that element.
#pragma once

#include <optional>
#include <string_view>

#include "media_resolver.hpp"
#include "ppt-core/model.hpp"
#include "xml_reader.hpp"

namespace deckforge {

// A colour container (solidFill, gs, a style reference, a theme slot): its
// first child element decides the colour; that element's children are the
// modifiers.
std::optional<Color> parse_color(XmlReader& reader);

// The colour element the reader is on (srgbClr, schemeClr, sysClr) with its
// modifiers, for containers whose colour is not their first child.
std::optional<Color> parse_color_value(XmlReader& reader);

// solidFill, noFill, gradFill, blipFill or pattFill; nothing for other
// elements and for a solidFill without a colour.
std::optional<Fill> parse_fill(std::string_view local_name, XmlReader& reader);

// A blipFill (a:blipFill or p:blipFill): the blip, its crop, stretch or
// tiling and the effects on it.
BlipFill read_blip_fill(XmlReader& reader);

// ln.
Line parse_line(XmlReader& reader);

// The attributes of clrMap or overrideClrMapping over the defaults; reads
// the current element's attributes only and consumes nothing.
ColorMap parse_color_map(const XmlReader& reader);

// clrMapOvr: the override mapping, or nothing for masterClrMapping.
std::optional<ColorMap> parse_color_map_override(XmlReader& reader);

// A shape's style element.
StyleRefs parse_style_refs(XmlReader& reader);

// bg. Picture backgrounds resolve their media through `media`.
Background parse_background(XmlReader& reader, const MediaResolver& media);

}  // namespace deckforge
