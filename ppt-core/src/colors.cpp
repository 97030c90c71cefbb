#include "colors.hpp"

namespace deckforge {

std::optional<Color> parse_color(XmlReader& reader) {
    reader.skip_element();
    return std::nullopt;
}

std::optional<Fill> parse_fill(std::string_view, XmlReader& reader) {
    reader.skip_element();
    return std::nullopt;
}

Line parse_line(XmlReader& reader) {
    reader.skip_element();
    return {};
}

ColorMap parse_color_map(const XmlReader&) { return {}; }

std::optional<ColorMap> parse_color_map_override(XmlReader& reader) {
    reader.skip_element();
    return std::nullopt;
}

StyleRefs parse_style_refs(XmlReader& reader) {
    reader.skip_element();
    return {};
}

Background parse_background(XmlReader& reader, const MediaResolver&) {
    reader.skip_element();
    return BackgroundNotSet{};
}

}  // namespace deckforge
