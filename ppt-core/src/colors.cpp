// Validation contract of the colour, fill, line, colour map, style reference
// and background readers:
//  - elements and attributes are matched on their local names;
//  - a colour is decided by the first child of its container; a malformed
//    srgbClr value or a colour kind we do not model gives no colour, and a
//    modifier whose value is not a 32-bit integer is dropped;
//  - malformed numbers become absent values (style reference indices 0);
//  - every child we do not read is skipped whole, so each reader leaves the
//    reader just past the end of its element;
//  - nesting is fixed by the element structure (container, colour,
//    modifier), so nothing here recurses on the document's depth;
//  - a gradient keeps at most kMaxGradientStops stops and says when it
//    dropped some; a stop position or rectangle offset that is not a
//    32-bit integer reads as 0;
//  - an XML error ends the walk and keeps what was read; nothing throws.
#include "colors.hpp"

#include <array>
#include <string>
#include <utility>

#include "attribute_values.hpp"

namespace deckforge {

namespace {

using Event = XmlReader::Event;

// Editors write a handful of stops; a list far longer is damage or an
// attack, and every stop costs a function in the exported page.
constexpr std::size_t kMaxGradientStops = 64;

// True on a start event and false on an empty element's event. The readers return before walking
// children when it is false, since such an element has none.
bool has_content(const XmlReader& reader) { return reader.event() == Event::StartElement; }

// The attribute's value copied out: views into the reader die on next().
std::optional<std::string> attribute_text(const XmlReader& reader, std::string_view local) {
    const auto value = reader.attribute_local(local);
    if (!value) return std::nullopt;
    return std::string(*value);
}

// These are the four characters XML counts as white space.
bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_xml_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_xml_space(text.back())) text.remove_suffix(1);
    return text;
}

// Returns -1 for any non-hex character, and parse_hex_rgb then rejects the whole value.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "RRGGBB" in either letter case, surrounding white space allowed.
std::optional<RgbColor> parse_hex_rgb(std::optional<std::string_view> value) {
    // Exactly six digits must remain after trimming. For example, "FF8000" gives red 255
    // (15*16+15), green 128 (8*16+0) and blue 0, while five or seven digits give nothing.
    if (!value) return std::nullopt;
    const std::string_view digits = trim(*value);
    if (digits.size() != 6) return std::nullopt;
    std::array<std::uint8_t, 3> bytes{};
    for (std::size_t i = 0; i < 3; ++i) {
        const int high = hex_digit(digits[2 * i]);
        const int low = hex_digit(digits[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return RgbColor{bytes[0], bytes[1], bytes[2]};
}

// Any other name yields nothing, and parse_color_element then drops that child.
std::optional<ColorModifierKind> modifier_kind(std::string_view local) {
    if (local == "lumMod") return ColorModifierKind::LumMod;
    if (local == "lumOff") return ColorModifierKind::LumOff;
    if (local == "tint") return ColorModifierKind::Tint;
    if (local == "shade") return ColorModifierKind::Shade;
    if (local == "alpha") return ColorModifierKind::Alpha;
    if (local == "satMod") return ColorModifierKind::SatMod;
    return std::nullopt;
}

// The colour element's base value, read from its attributes before the
// reader moves on.
std::optional<std::variant<RgbColor, std::string>> color_value(const XmlReader& reader) {
    // A schemeClr keeps its slot name unresolved. An srgbClr or schemeClr without a usable val
    // gives nothing, as does any element name not tested here.
    const std::string_view local = reader.local_name();
    if (local == "srgbClr") {
        if (const auto rgb = parse_hex_rgb(reader.attribute_local("val"))) return *rgb;
        return std::nullopt;
    }
    if (local == "schemeClr") {
        if (const auto slot = reader.attribute_local("val")) return std::string(*slot);
        return std::nullopt;
    }
    // A sysClr always gives a colour: a valid lastClr first, else white for val "window", else
    // black, including when val is absent.
    if (local == "sysClr") {
        if (const auto last = parse_hex_rgb(reader.attribute_local("lastClr"))) return *last;
        if (reader.attribute_local("val") == "window") return RgbColor{255, 255, 255};
        return RgbColor{0, 0, 0};
    }
    return std::nullopt;
}

// Consumes the colour element the reader is on.
std::optional<Color> parse_color_element(XmlReader& reader) {
    auto value = color_value(reader);
    // An unreadable colour is skipped whole, modifiers included, so the reader still ends past it.
    if (!value) {
        reader.skip_element();
        return std::nullopt;
    }
    Color color{std::move(*value), {}};
    // An empty element's event carries no modifiers and needs no walk.
    if (!has_content(reader)) return color;
    // Modifiers keep document order. A known modifier whose val is absent or not a 32-bit integer
    // is dropped. Every child is skipped after its attributes are read.
    while (next_child(reader)) {
        const auto kind = modifier_kind(reader.local_name());
        if (kind) {
            if (const auto val = reader.attribute_local("val")) {
                if (const auto number = parse_i32(*val)) color.modifiers.push_back({*kind, *number});
            }
        }
        reader.skip_element();
    }
    return color;
}

// Walks the rest of a container after its first child, so the caller ends past the container.
void skip_children(XmlReader& reader) {
    while (next_child(reader)) reader.skip_element();
}

// Other covers grpFill and every unknown name; is_fill_element tells grpFill apart from the rest.
enum class FillKind { Solid, None, Gradient, Blip, Pattern, Other };

FillKind fill_kind(std::string_view local) {
    if (local == "solidFill") return FillKind::Solid;
    if (local == "noFill") return FillKind::None;
    if (local == "gradFill") return FillKind::Gradient;
    if (local == "blipFill") return FillKind::Blip;
    if (local == "pattFill") return FillKind::Pattern;
    return FillKind::Other;
}

// grpFill counts as a fill element even though fill_kind maps it to Other, so in bgPr it takes the
// single fill slot.
bool is_fill_element(std::string_view local) { return fill_kind(local) != FillKind::Other || local == "grpFill"; }

// There are two defaults here. An absent attribute gives the fallback, but a present one that is
// not a 32-bit integer gives 0. So biLevel thresh="x" reads 0 while an absent thresh reads 50000.
std::int32_t i32_attribute(const XmlReader& reader, std::string_view local, std::int32_t fallback = 0) {
    const auto value = reader.attribute_local(local);
    if (!value) return fallback;
    return parse_i32(*value).value_or(0);
}

// Only 1, true, 0 and false count after trimming; other text gives nothing, the same as an absent
// attribute.
std::optional<bool> bool_attribute(const XmlReader& reader, std::string_view local) {
    const auto value = reader.attribute_local(local);
    if (!value) return std::nullopt;
    const std::string_view text = trim(*value);
    if (text == "1" || text == "true") return true;
    if (text == "0" || text == "false") return false;
    return std::nullopt;
}

// fillToRect and tileRect: absent edges are 0.
RelativeRect relative_rect(const XmlReader& reader) {
    return {i32_attribute(reader, "l"), i32_attribute(reader, "t"), i32_attribute(reader, "r"),
            i32_attribute(reader, "b")};
}

// Absent or unknown values give TileFlip::None.
TileFlip tile_flip(std::optional<std::string_view> value) {
    if (value == "x") return TileFlip::X;
    if (value == "y") return TileFlip::Y;
    if (value == "xy") return TileFlip::XY;
    return TileFlip::None;
}

// The stops of a gsLst in document order, up to the cap.
void read_gradient_stops(XmlReader& reader, GradientFill& gradient) {
    if (!has_content(reader)) return;
    while (next_child(reader)) {
        if (reader.local_name() != "gs") {
            reader.skip_element();
            continue;
        }
        // The cap counts kept stops only. read_gradient sends every gsLst here, so the cap holds
        // across several lists. A stop whose colour cannot be read is dropped without counting.
        if (gradient.stops.size() >= kMaxGradientStops) {
            gradient.stops_truncated = true;
            reader.skip_element();
            continue;
        }
        // Read before parse_color, which moves the reader past the gs element and its attributes.
        const std::int32_t position = i32_attribute(reader, "pos");
        if (auto color = parse_color(reader)) gradient.stops.push_back({position, std::move(*color)});
    }
}

PathShade read_path_shade(XmlReader& reader) {
    PathShade shade;
    const auto path = reader.attribute_local("path");
    // Only rect and shape are recognised; any other value, or none, gives a circle.
    shade.path = path == "rect" ? ShadePath::Rect : path == "shape" ? ShadePath::Shape : ShadePath::Circle;
    if (!has_content(reader)) return shade;
    while (next_child(reader)) {
        // The first fillToRect wins, and later ones are skipped.
        if (!shade.fill_to_rect && reader.local_name() == "fillToRect") shade.fill_to_rect = relative_rect(reader);
        reader.skip_element();
    }
    return shade;
}

GradientFill read_gradient(XmlReader& reader) {
    GradientFill gradient;
    // Attributes are read first because they are gone once next_child moves on.
    gradient.rot_with_shape = bool_attribute(reader, "rotWithShape");
    gradient.flip = tile_flip(reader.attribute_local("flip"));
    if (!has_content(reader)) return gradient;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        if (local == "gsLst") {
            // read_gradient_stops consumes gsLst itself, hence the continue without a skip. Stops
            // from several gsLst lists append to one list.
            read_gradient_stops(reader, gradient);
            continue;
        }
        // path and lin share the shade slot, so whichever comes first wins and the other is
        // skipped. path is consumed by read_path_shade, while lin is read from its attributes and
        // skipped below.
        if (local == "path" && !gradient.shade) {
            gradient.shade = read_path_shade(reader);
            continue;
        }
        if (local == "lin" && !gradient.shade) {
            // A malformed ang reads 0; a scaled attribute that is absent or malformed reads false.
            gradient.shade = LinearShade{i32_attribute(reader, "ang"), bool_attribute(reader, "scaled").value_or(false)};
        } else if (local == "tileRect" && !gradient.tile_rect) {
            gradient.tile_rect = relative_rect(reader);
        }
        reader.skip_element();
    }
    return gradient;
}

PatternFill read_pattern(XmlReader& reader) {
    PatternFill pattern;
    // An absent prst leaves an empty preset.
    pattern.preset = attribute_text(reader, "prst").value_or(std::string());
    if (!has_content(reader)) return pattern;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        // parse_color consumes fgClr and bgClr itself. A later duplicate is read only while the
        // earlier one gave no colour.
        if (local == "fgClr" && !pattern.foreground) {
            pattern.foreground = parse_color(reader);
        } else if (local == "bgClr" && !pattern.background) {
            pattern.background = parse_color(reader);
        } else {
            reader.skip_element();
        }
    }
    return pattern;
}

// An l, t, r, b rectangle of insets (srcRect, fillRect), 1000ths of a
// percent.
std::array<std::int32_t, 4> read_insets(const XmlReader& reader) {
    // Absent or malformed edges read 0 through i32_attribute.
    return {i32_attribute(reader, "l"), i32_attribute(reader, "t"), i32_attribute(reader, "r"),
            i32_attribute(reader, "b")};
}

// Absent or unknown values give TopLeft.
RectAlign rect_align(std::optional<std::string_view> value) {
    if (value == "t") return RectAlign::Top;
    if (value == "tr") return RectAlign::TopRight;
    if (value == "l") return RectAlign::Left;
    if (value == "ctr") return RectAlign::Center;
    if (value == "r") return RectAlign::Right;
    if (value == "bl") return RectAlign::BottomLeft;
    if (value == "b") return RectAlign::Bottom;
    if (value == "br") return RectAlign::BottomRight;
    return RectAlign::TopLeft;
}

// a:duotone: exactly two colours we read, dark then light; anything else
// (one colour, three, a kind we do not model) marks it unread.
void read_duotone(XmlReader& reader, BlipTone& tone) {
    std::vector<Color> colors;
    bool unread = false;
    if (has_content(reader)) {
        while (next_child(reader)) {
            // parse_color_value consumes each child whether or not it is kept, so a third colour
            // is read and then only marks the tone unread.
            if (auto color = parse_color_value(reader); color && colors.size() < 2) {
                colors.push_back(std::move(*color));
            } else {
                unread = true;
            }
        }
    }
    // On failure, any duotone read earlier for this blip is cleared as well.
    if (unread || colors.size() != 2) {
        tone.duotone.reset();
        tone.duotone_unread = true;
        return;
    }
    tone.duotone = std::array<Color, 2>{std::move(colors[0]), std::move(colors[1])};
}

// The blip's own effects that the renderer honours.
void read_blip_effects(XmlReader& reader, BlipFill& fill) {
    if (!has_content(reader)) return;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        if (local == "alphaModFix") {
            // An absent amt parses the literal 100000; a malformed one leaves the value empty.
            fill.alpha_mod_fix = parse_i32(reader.attribute_local("amt").value_or("100000"));
        } else if (local == "grayscl") {
            fill.tone.grayscale = true;
        } else if (local == "biLevel") {
            // An absent thresh gives 50000; a malformed one gives 0.
            fill.tone.bi_level = i32_attribute(reader, "thresh", 50000);
        } else if (local == "duotone") {
            // read_duotone walks the children itself, so no skip follows.
            read_duotone(reader, fill.tone);
            continue;
        }
        reader.skip_element();
    }
}

// The stretch's fillRect.
void read_stretch(XmlReader& reader, BlipFill& fill) {
    if (!has_content(reader)) return;
    while (next_child(reader)) {
        // A later fillRect replaces an earlier one.
        if (reader.local_name() == "fillRect") fill.fill_rect = read_insets(reader);
        reader.skip_element();
    }
}

}  // namespace

BlipFill read_blip_fill(XmlReader& reader) {
    BlipFill fill;
    bool seen = false;
    fill.rot_with_shape = bool_attribute(reader, "rotWithShape");
    if (!has_content(reader)) return fill;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        // Only the first blip supplies the relationship id and the effects; later blips are
        // skipped.
        if (!seen && local == "blip") {
            seen = true;
            // A missing embed gives an empty id, which read_background_properties leaves without a
            // media name.
            fill.rel_id = attribute_text(reader, "embed").value_or(std::string());
            read_blip_effects(reader, fill);
            continue;
        }
        if (local == "srcRect") {
            // A later srcRect replaces an earlier crop.
            fill.crop = read_insets(reader);
        } else if (local == "stretch") {
            read_stretch(reader, fill);
            continue;
        } else if (local == "tile") {
            fill.tile = true;
            // Unlike i32_attribute, these fall back whenever parsing yields nothing: tx and ty to
            // 0, sx and sy to 100000.
            fill.tile_tx = parse_i64(reader.attribute_local("tx").value_or("")).value_or(0);
            fill.tile_ty = parse_i64(reader.attribute_local("ty").value_or("")).value_or(0);
            fill.tile_sx = parse_i32(reader.attribute_local("sx").value_or("")).value_or(100000);
            fill.tile_sy = parse_i32(reader.attribute_local("sy").value_or("")).value_or(100000);
            fill.tile_align = rect_align(reader.attribute_local("algn"));
            fill.tile_flip = tile_flip(reader.attribute_local("flip"));
        }
        reader.skip_element();
    }
    return fill;
}

namespace {

StyleRef read_style_ref(XmlReader& reader) {
    StyleRef ref;
    // A malformed idx reads 0; an absent one leaves the StyleRef default.
    if (const auto idx = reader.attribute_local("idx")) ref.idx = parse_u32(*idx).value_or(0);
    // The reference element is itself the colour container.
    ref.color = parse_color(reader);
    return ref;
}

// bgPr: the background its fill choice gives. Only the first fill element
// counts; effects and extensions are skipped.
Background read_background_properties(XmlReader& reader, const MediaResolver& media) {
    Background background = BackgroundNotSet{};
    bool fill_seen = false;
    if (!has_content(reader)) return background;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        // fill_seen is set before the fill is read, so the first fill-like child claims the slot
        // even if it yields nothing. A solidFill without a colour, or a grpFill, then leaves the
        // background not set.
        if (fill_seen || !is_fill_element(local)) {
            reader.skip_element();
            continue;
        }
        fill_seen = true;
        switch (fill_kind(local)) {
        case FillKind::None:
            reader.skip_element();
            background = NoBackground{};
            break;
        case FillKind::Solid:
        case FillKind::Gradient:
        case FillKind::Pattern:
            // parse_fill consumes the element; when it gives nothing, the background stays not
            // set.
            if (auto fill = parse_fill(local, reader)) background = FillBackground{std::move(*fill)};
            break;
        case FillKind::Blip: {
            // Read directly instead of through parse_fill so the media name can be looked up, and
            // only for a non-empty id.
            BlipFill blip = read_blip_fill(reader);
            if (!blip.rel_id.empty()) blip.media_name = media.media_name(blip.rel_id);
            background = PictureBackground{std::move(blip)};
            break;
        }
        case FillKind::Other: reader.skip_element(); break;
        }
    }
    return background;
}

}  // namespace

std::optional<Color> parse_color(XmlReader& reader) {
    // An empty container, or one without child elements, gives no colour.
    if (!has_content(reader)) return std::nullopt;
    if (!next_child(reader)) return std::nullopt;
    // Only the first child counts. In a solidFill holding a schemeClr then an srgbClr, the scheme
    // colour is taken and skip_children skips the srgbClr.
    auto color = parse_color_element(reader);
    skip_children(reader);
    return color;
}

std::optional<Fill> parse_fill(std::string_view local_name, XmlReader& reader) {
    // Decide before reading on: the name may be a view into the reader.
    const FillKind kind = fill_kind(local_name);
    const bool group = local_name == "grpFill";
    switch (kind) {
    case FillKind::Solid: {
        auto color = parse_color(reader);
        if (!color) return std::nullopt;
        return SolidFill{std::move(*color)};
    }
    case FillKind::None:
        reader.skip_element();
        return NoFill{};
    case FillKind::Gradient: return read_gradient(reader);
    case FillKind::Pattern: return read_pattern(reader);
    case FillKind::Blip: return read_blip_fill(reader);
    case FillKind::Other: break;
    }
    reader.skip_element();
    // grpFill yields a GroupFill marker with nothing read from it, and any other name yields
    // nothing. Both are skipped whole above.
    if (group) return GroupFill{};
    return std::nullopt;
}

// The ds children of a:custDash; a file may not hold more stops than this.
void parse_custom_dash(XmlReader& reader, std::vector<std::pair<std::int32_t, std::int32_t>>& out) {
    constexpr std::size_t most_stops = 64;
    if (!has_content(reader)) return;
    while (next_child(reader)) {
        // out is appended to, not cleared, so the limit of 64 holds across several custDash
        // elements. ds children past it are still skipped.
        if (reader.local_name() == "ds" && out.size() < most_stops) {
            const auto dash = parse_i32(reader.attribute_local("d").value_or(""));
            const auto space = parse_i32(reader.attribute_local("sp").value_or(""));
            // A ds needs both d and sp as non-negative 32-bit integers; otherwise it is dropped.
            if (dash && space && *dash >= 0 && *space >= 0) out.emplace_back(*dash, *space);
        }
        reader.skip_element();
    }
}

Line parse_line(XmlReader& reader) {
    Line line;
    // An unparsable w leaves the width empty, since parse_i64 yields nothing.
    if (const auto w = reader.attribute_local("w")) line.width = parse_i64(*w);
    line.cap = attribute_text(reader, "cap");
    line.compound = attribute_text(reader, "cmpd");
    if (!has_content(reader)) return line;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        // A later readable solidFill replaces the colour; one without a colour keeps the earlier
        // one.
        if (local == "solidFill") {
            if (auto color = parse_color(reader)) line.color = std::move(color);
            continue;
        }
        if (local == "gradFill") {
            // A later gradFill replaces the whole gradient.
            line.gradient = read_gradient(reader);
            continue;
        }
        if (local == "prstDash") {
            if (auto dash = attribute_text(reader, "val")) line.dash = std::move(dash);
        } else if (local == "noFill") {
            // noFill only sets the flag; a colour or gradient read alongside it stays.
            line.no_fill = true;
        } else if (local == "round" || local == "bevel" || local == "miter") {
            // The join is the element's own name.
            line.join = std::string(local);
        } else if (local == "headEnd" || local == "tailEnd") {
            // An absent type reads "none"; w and len stay absent when not given.
            LineEnd end{attribute_text(reader, "type").value_or("none"), attribute_text(reader, "w"),
                        attribute_text(reader, "len")};
            (local == "headEnd" ? line.head : line.tail) = std::move(end);
        } else if (local == "custDash") {
            // Stops from several custDash elements append to one list.
            parse_custom_dash(reader, line.custom_dash);
            continue;
        }
        reader.skip_element();
    }
    return line;
}

ColorMap parse_color_map(const XmlReader& reader) {
    ColorMap map;
    // Pairs each attribute local name with the ColorMap member it sets; names not listed are
    // ignored.
    const std::pair<std::string_view, std::string ColorMap::*> fields[] = {
        {"bg1", &ColorMap::bg1},         {"tx1", &ColorMap::tx1},         {"bg2", &ColorMap::bg2},
        {"tx2", &ColorMap::tx2},         {"accent1", &ColorMap::accent1}, {"accent2", &ColorMap::accent2},
        {"accent3", &ColorMap::accent3}, {"accent4", &ColorMap::accent4}, {"accent5", &ColorMap::accent5},
        {"accent6", &ColorMap::accent6}, {"hlink", &ColorMap::hlink},     {"folHlink", &ColorMap::fol_hlink},
    };
    // Members whose attribute is not present keep the ColorMap defaults. A local name that
    // repeats, for example under two prefixes, keeps the value visited last.
    reader.for_each_attribute([&](std::string_view name, std::string_view value) {
        const std::string_view local = local_name_of(name);
        for (const auto& [attribute, field] : fields) {
            if (local == attribute) {
                // Copied, because the value is a view into the reader.
                map.*field = std::string(value);
                break;
            }
        }
    });
    return map;
}

std::optional<ColorMap> parse_color_map_override(XmlReader& reader) {
    std::optional<ColorMap> map;
    if (!has_content(reader)) return map;
    while (next_child(reader)) {
        // parse_color_map reads only attributes, so the element is still skipped afterwards. The
        // first overrideClrMapping wins, and masterClrMapping leaves nothing.
        if (!map && reader.local_name() == "overrideClrMapping") map = parse_color_map(reader);
        reader.skip_element();
    }
    return map;
}

StyleRefs parse_style_refs(XmlReader& reader) {
    StyleRefs refs;
    if (!has_content(reader)) return refs;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        // read_style_ref and parse_color consume their elements, so only unknown children are
        // skipped. A repeated reference replaces the earlier one.
        if (local == "lnRef") {
            refs.line = read_style_ref(reader);
        } else if (local == "fillRef") {
            refs.fill = read_style_ref(reader);
        } else if (local == "effectRef") {
            refs.effect = read_style_ref(reader);
        } else if (local == "fontRef") {
            FontRef font;
            // Unlike the other references, the font idx stays text, and it is empty when absent.
            font.idx = attribute_text(reader, "idx").value_or(std::string());
            font.color = parse_color(reader);
            refs.font = std::move(font);
        } else {
            reader.skip_element();
        }
    }
    return refs;
}

std::optional<Color> parse_color_value(XmlReader& reader) { return parse_color_element(reader); }

Background parse_background(XmlReader& reader, const MediaResolver& media) {
    Background background = BackgroundNotSet{};
    if (!has_content(reader)) return background;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        // A later bgPr or bgRef replaces an earlier background.
        if (local == "bgPr") {
            background = read_background_properties(reader, media);
        } else if (local == "bgRef") {
            const StyleRef ref = read_style_ref(reader);
            // The reference's index and colour carry over; read_style_ref has already consumed the
            // element.
            background = ReferenceBackground{ref.idx, ref.color};
        } else {
            reader.skip_element();
        }
    }
    return background;
}

}  // namespace deckforge
