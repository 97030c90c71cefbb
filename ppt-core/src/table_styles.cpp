// Reader of the tableStyles part. Validation contract:
//  - elements are matched on their local names; every child we do not read
//    is skipped whole, so unknown extensions never derail the walk;
//  - a tblStyle without a styleId is skipped; when an id repeats, the first
//    definition stands, as it is the one editors find first;
//  - parts, sides and fills follow the fixed element structure (style, part,
//    tcStyle, tcBdr, side, line), so nothing recurses on the document's depth;
//  - "b" and "i" take on/off words; "def" or anything else leaves them unset;
//  - at most kMaxTableStyles styles are kept; the rest are skipped;
//  - an XML error ends the walk and keeps the styles completed before it.
#include "table_styles.hpp"

#include <array>
#include <string>
#include <utility>

#include "attribute_values.hpp"
#include "builtin_table_styles.hpp"
#include "colors.hpp"
#include "theme.hpp"
#include "xml_reader.hpp"

namespace deckforge {

namespace {

using Event = XmlReader::Event;

bool has_content(const XmlReader& reader) { return reader.event() == Event::StartElement; }

std::optional<TablePart> part_of(std::string_view local) {
    static constexpr std::array<std::string_view, kTablePartCount> kNames{
        "wholeTbl", "band1H",  "band2H",  "band1V", "band2V", "firstCol", "lastCol",
        "firstRow", "lastRow", "neCell", "nwCell", "seCell", "swCell"};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (local == kNames[i]) return static_cast<TablePart>(i);
    }
    return std::nullopt;
}

std::optional<TableEdge> edge_of(std::string_view local) {
    static constexpr std::array<std::string_view, kTableEdgeCount> kNames{
        "left", "right", "top", "bottom", "insideH", "insideV", "tl2br", "tr2bl"};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (local == kNames[i]) return static_cast<TableEdge>(i);
    }
    return std::nullopt;
}

bool is_color_element(std::string_view local) {
    return local == "srgbClr" || local == "schemeClr" || local == "sysClr" || local == "prstClr" ||
           local == "scrgbClr" || local == "hslClr";
}

StyleRef read_style_ref(XmlReader& reader) {
    StyleRef ref;
    if (const auto idx = reader.attribute_local("idx")) ref.idx = parse_u32(*idx).value_or(0);
    // The reference element is itself the colour container.
    ref.color = parse_color(reader);
    return ref;
}

std::optional<bool> switch_attribute(const XmlReader& reader, std::string_view local) {
    const auto value = reader.attribute_local(local);
    if (!value) return std::nullopt;
    return parse_boolean(*value);
}

TableStyleText read_text_style(XmlReader& reader) {
    TableStyleText text;
    text.bold = switch_attribute(reader, "b");
    text.italic = switch_attribute(reader, "i");
    if (!has_content(reader)) return text;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        if (local == "fontRef") {
            FontRef font;
            if (const auto idx = reader.attribute_local("idx")) font.idx = std::string(*idx);
            font.color = parse_color(reader);
            text.font = std::move(font);
        } else if (local == "font") {
            read_fonts(reader, text.typefaces.emplace());
        } else if (is_color_element(local)) {
            if (auto color = parse_color_value(reader)) text.color = std::move(color);
        } else {
            reader.skip_element();
        }
    }
    return text;
}

// A side of tcBdr: its ln or lnRef, the last one read.
std::optional<TableStyleLine> read_side(XmlReader& reader) {
    std::optional<TableStyleLine> line;
    if (!has_content(reader)) return line;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        if (local == "ln") {
            line = parse_line(reader);
        } else if (local == "lnRef") {
            line = read_style_ref(reader);
        } else {
            reader.skip_element();
        }
    }
    return line;
}

void read_borders(XmlReader& reader, TableStylePart& part) {
    if (!has_content(reader)) return;
    while (next_child(reader)) {
        const auto edge = edge_of(reader.local_name());
        if (!edge) {
            reader.skip_element();
            continue;
        }
        if (auto line = read_side(reader)) part.borders[static_cast<std::size_t>(*edge)] = std::move(line);
    }
}

// The contents of a fill wrapper (tcStyle's fill): its fill element.
std::optional<TableStyleFill> read_fill_wrapper(XmlReader& reader) {
    std::optional<TableStyleFill> fill;
    if (!has_content(reader)) return fill;
    while (next_child(reader)) {
        if (auto parsed = parse_fill(reader.local_name(), reader)) fill = std::move(*parsed);
    }
    return fill;
}

// The children of tcStyle or tblBg that give a fill: fill or fillRef.
bool read_fill_choice(XmlReader& reader, std::optional<TableStyleFill>& fill) {
    const std::string_view local = reader.local_name();
    if (local == "fill") {
        if (auto parsed = read_fill_wrapper(reader)) fill = std::move(parsed);
        return true;
    }
    if (local == "fillRef") {
        fill = read_style_ref(reader);
        return true;
    }
    return false;
}

void read_cell_style(XmlReader& reader, TableStylePart& part) {
    if (!has_content(reader)) return;
    while (next_child(reader)) {
        if (reader.local_name() == "tcBdr") {
            read_borders(reader, part);
        } else if (!read_fill_choice(reader, part.fill)) {
            reader.skip_element();
        }
    }
}

TableStylePart read_part(XmlReader& reader) {
    TableStylePart part;
    if (!has_content(reader)) return part;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        if (local == "tcTxStyle") {
            part.text = read_text_style(reader);
        } else if (local == "tcStyle") {
            read_cell_style(reader, part);
        } else {
            reader.skip_element();
        }
    }
    return part;
}

std::optional<TableStyleFill> read_background(XmlReader& reader) {
    std::optional<TableStyleFill> fill;
    if (!has_content(reader)) return fill;
    while (next_child(reader)) {
        if (!read_fill_choice(reader, fill)) reader.skip_element();
    }
    return fill;
}

TableStyle read_style(XmlReader& reader) {
    TableStyle style;
    if (const auto name = reader.attribute_local("styleName")) style.name = std::string(*name);
    if (!has_content(reader)) return style;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        if (const auto part = part_of(local)) {
            style.parts[static_cast<std::size_t>(*part)] = read_part(reader);
        } else if (local == "tblBg") {
            style.background = read_background(reader);
        } else {
            reader.skip_element();
        }
    }
    return style;
}

}  // namespace

TableStyles parse_table_styles(std::string_view xml) {
    TableStyles styles;
    XmlReader reader(xml);
    // The document element, whatever its name; then its tblStyle children.
    if (!next_child(reader) || !has_content(reader)) return styles;
    while (next_child(reader)) {
        const auto id = reader.attribute_local("styleId");
        if (reader.local_name() != "tblStyle" || !id || styles.size() >= kMaxTableStyles ||
            styles.contains(*id)) {
            reader.skip_element();
            continue;
        }
        std::string key(*id);
        TableStyle style = read_style(reader);
        if (reader.failed()) break;
        styles.emplace(std::move(key), std::move(style));
    }
    return styles;
}

const TableStyle* find_table_style(const TableStyles* deck, std::string_view style_id,
                                   std::optional<TableStyle>& builtin) {
    if (deck != nullptr) {
        if (const auto found = deck->find(style_id); found != deck->end()) return &found->second;
    }
    builtin = builtin_table_style(style_id);
    return builtin ? &*builtin : nullptr;
}

}  // namespace deckforge
