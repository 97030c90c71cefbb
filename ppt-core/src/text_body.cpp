// Validation contract: attribute values that do not parse are absent, never
// zero; unknown elements are skipped whole; an XML error ends the element
// being read and keeps what came before it (callers drop the shape being
// built). Nothing here recurses: paragraphs, runs and properties are flat.
// Bounded: a tab list keeps at most kMaxTabStops stops.
#include "text_body.hpp"

#include <utility>

#include "attribute_values.hpp"
#include "colors.hpp"
#include "effects.hpp"

namespace deckforge {

namespace {

using Event = XmlReader::Event;

// A text area offers a few dozen useful stops at most; every paragraph that
// inherits a list copies it, so a file listing thousands must not cost
// thousands per paragraph.
constexpr std::size_t kMaxTabStops = 64;

// Returns a value whenever called, so an attribute that is present always sets its field; only an
// absent attribute leaves the field unset.
std::optional<std::string> optional_text(std::string_view value) { return std::string(value); }

// spcPct or spcPts inside lnSpc, spcBef or spcAft.
std::optional<Spacing> parse_spacing(XmlReader& reader) {
    // Each recognised child replaces the earlier result, so the last spcPct or spcPts with a
    // parsable val wins. One whose val does not parse leaves the earlier value. An empty parent
    // element yields nothing.
    std::optional<Spacing> spacing;
    if (reader.event() != Event::StartElement) return spacing;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        const auto value = reader.attribute("val");
        if (name == "spcPct" && value) {
            if (const auto percent = parse_i64(*value)) spacing = PercentSpacing{*percent};
        } else if (name == "spcPts" && value) {
            // spcPts counts hundredths of a point: val="1800" becomes PointSpacing 18.0.
            if (const auto points = parse_i64(*value)) spacing = PointSpacing{static_cast<float>(*points) / 100.0f};
        }
        // Both kinds are read from their attributes alone, so every child, known or not, is
        // consumed here.
        reader.skip_element();
    }
    return spacing;
}

void read_typeface(const XmlReader& reader, std::optional<std::string>& slot) {
    // An empty typeface does not fill the slot, so a later element of the same kind can still
    // supply one.
    if (slot) return;  // the first occurrence wins
    const auto typeface = reader.attribute("typeface");
    if (typeface && !typeface->empty()) slot = std::string(*typeface);
}

// r or fld: properties and text.
Run parse_run(XmlReader& reader, RunKind kind) {
    Run run;
    run.kind = kind;
    // Read before the event check, because an empty fld element still carries its type attribute.
    if (kind == RunKind::Field) {
        if (const auto type = reader.attribute("type")) run.field_type = std::string(*type);
    }
    if (reader.event() != Event::StartElement) return run;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "rPr") {
            // parse_run_properties consumes the rPr element; a second rPr replaces the first
            // rather than merging with it.
            run.properties = parse_run_properties(reader);
        } else if (name == "t") {
            // Several t children are concatenated in document order.
            run.text += read_element_text(reader);
        } else {
            reader.skip_element();
        }
    }
    return run;
}

Paragraph parse_paragraph(XmlReader& reader) {
    Paragraph paragraph;
    if (reader.event() != Event::StartElement) return paragraph;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "pPr") {
            // A missing or unparsable lvl counts as level 0.
            paragraph.level = parse_u8(reader.attribute("lvl").value_or("")).value_or(0);
            paragraph.properties = parse_paragraph_properties(reader);
            // The paragraph keeps its own copy of the alignment, which stays unset when pPr has no
            // algn.
            paragraph.align = paragraph.properties->align;
        } else if (name == "r") {
            // r and fld share parse_run; only the kind differs, and fld also keeps its type.
            paragraph.runs.push_back(parse_run(reader, RunKind::Text));
        } else if (name == "fld") {
            paragraph.runs.push_back(parse_run(reader, RunKind::Field));
        } else if (name == "endParaRPr") {
            paragraph.end_properties = parse_run_properties(reader);
        } else if (name == "br") {
            // A break carries no properties of its own; its rPr is not read.
            reader.skip_element();
            // The break becomes a run holding a newline, so joining the run texts puts line breaks
            // in place.
            Run line_break;
            line_break.kind = RunKind::Break;
            line_break.text = "\n";
            paragraph.runs.push_back(std::move(line_break));
        } else {
            reader.skip_element();
        }
    }
    return paragraph;
}

BodyProperties parse_body_properties(XmlReader& reader) {
    BodyProperties body;
    // Attributes are read before the event check, so an empty bodyPr still yields its insets,
    // anchor and the rest.
    reader.for_each_attribute([&](std::string_view name, std::string_view value) {
        if (name == "anchor") {
            body.anchor = optional_text(value);
        } else if (name == "anchorCtr") {
            body.anchor_ctr = parse_on_off(value);
        } else if (name == "lIns") {
            body.inset_left = parse_i64(value);
        } else if (name == "tIns") {
            body.inset_top = parse_i64(value);
        } else if (name == "rIns") {
            body.inset_right = parse_i64(value);
        } else if (name == "bIns") {
            body.inset_bottom = parse_i64(value);
        } else if (name == "wrap") {
            // Any wrap value other than none counts as wrapping; with no wrap attribute the field
            // is left untouched.
            body.wrap = value != "none";
        } else if (name == "vert") {
            body.vert = optional_text(value);
        } else if (name == "rot") {
            body.rotation = parse_i32(value);
        } else if (name == "numCol") {
            body.columns = parse_i32(value);
        } else if (name == "spcCol") {
            body.column_spacing = parse_i64(value);
        }
    });
    if (reader.event() != Event::StartElement) return body;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        // The three autofit modes replace one another, so the last one listed wins.
        if (name == "normAutofit") {
            NormAutofit autofit;
            // An unparsable fontScale or lnSpcReduction leaves that member absent, while the mode
            // itself is still recorded.
            if (const auto scale = reader.attribute("fontScale")) autofit.font_scale = parse_i64(*scale);
            if (const auto reduction = reader.attribute("lnSpcReduction")) {
                autofit.line_spacing_reduction = parse_i64(*reduction);
            }
            body.autofit = autofit;
        } else if (name == "noAutofit") {
            body.autofit = NoAutofit{};
        } else if (name == "spAutoFit") {
            body.autofit = ShapeAutofit{};
        }
        // All three modes are read from attributes, so the child is consumed here whatever its
        // name.
        reader.skip_element();
    }
    return body;
}

// uFill: the colour of its solidFill; other fills leave it unset.
std::optional<Color> parse_underline_fill(XmlReader& reader) {
    std::optional<Color> color;
    if (reader.event() != Event::StartElement) return color;
    while (next_child(reader)) {
        // parse_color consumes the solidFill. A later solidFill replaces the colour, and one that
        // yields no colour clears it.
        if (reader.local_name() == "solidFill") {
            color = parse_color(reader);
        } else {
            reader.skip_element();
        }
    }
    return color;
}

// tabLst: its tab children in order, the first kMaxTabStops of them.
TabStops parse_tab_stops(XmlReader& reader) {
    TabStops tabs;
    if (reader.event() != Event::StartElement) return tabs;
    while (next_child(reader)) {
        if (reader.local_name() == "tab") {
            const auto position = parse_i64(reader.attribute("pos").value_or(""));
            // Once kMaxTabStops stops are kept, each further tab only sets truncated: 70 valid
            // tabs keep the first 64 and set the flag. A tab without a parsable pos is dropped and
            // does not count toward the limit. A list of exactly 64 stops stays untruncated.
            if (tabs.stops.size() >= kMaxTabStops) {
                tabs.truncated = true;
            } else if (position) {
                TabStop stop;
                stop.position = *position;
                if (const auto align = reader.attribute("algn")) stop.align = std::string(*align);
                tabs.stops.push_back(std::move(stop));
            }
        }
        // Every child, tab or not, is consumed here, since tabs are read from their attributes.
        reader.skip_element();
    }
    return tabs;
}

// True when neither defPPr nor any level was read; parse_text_body uses it to avoid storing an
// empty list style.
bool list_style_is_empty(const ListStyle& style) { return !style.default_level && style.all_levels_absent(); }

}  // namespace

RunProperties parse_run_properties(XmlReader& reader) {
    RunProperties properties;
    reader.for_each_attribute([&](std::string_view name, std::string_view value) {
        if (name == "sz") {
            // sz counts hundredths of a point: sz="1800" gives 18.0.
            if (const auto size = parse_i32(value)) properties.size_pt = static_cast<float>(*size) / 100.0f;
        } else if (name == "b") {
            properties.bold = parse_on_off(value);
        } else if (name == "i") {
            properties.italic = parse_on_off(value);
        } else if (name == "u") {
            // underline is false for u="none", yet underline_style still records "none"; strike
            // does the same with noStrike.
            properties.underline = value != "none";
            properties.underline_style = optional_text(value);
        } else if (name == "strike") {
            properties.strike = value != "noStrike";
            properties.strike_style = optional_text(value);
        } else if (name == "cap") {
            properties.caps = optional_text(value);
        } else if (name == "baseline") {
            properties.baseline = parse_i32(value);
        } else if (name == "spc") {
            properties.spacing = parse_i32(value);
        }
    });
    if (reader.event() != Event::StartElement) return properties;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        // Font children keep their first non-empty typeface, unlike the other children, which
        // replace earlier values.
        if (name == "latin") {
            read_typeface(reader, properties.latin);
        } else if (name == "ea") {
            read_typeface(reader, properties.ea);
        } else if (name == "cs") {
            read_typeface(reader, properties.cs);
        } else if (name == "solidFill") {
            // parse_color, parse_fill and parse_effect_list consume their element themselves. So
            // these branches continue past the skip_element below, which serves only the children
            // read from attributes.
            if (auto color = parse_color(reader)) properties.color = std::move(*color);
            continue;
        } else if (name == "gradFill") {
            if (auto fill = parse_fill(name, reader)) {
                // The first stop's colour stands in as the run colour, and the full gradient is
                // kept alongside it. A gradFill with no stops, or a fill that is not a gradient,
                // changes nothing.
                if (auto* gradient = std::get_if<GradientFill>(&*fill); gradient && !gradient->stops.empty()) {
                    properties.color = gradient->stops.front().color;
                    properties.gradient = std::move(*gradient);
                }
            }
            continue;
        } else if (name == "effectLst") {
            properties.effects = parse_effect_list(reader);
            continue;
        } else if (name == "highlight") {
            if (auto color = parse_color(reader)) properties.highlight = std::move(*color);
            continue;
        } else if (name == "uFill") {
            if (auto color = parse_underline_fill(reader)) properties.underline_color = std::move(*color);
            continue;
        } else if (name == "uFillTx") {
            // uFillTx replaces any earlier uFill colour with FollowText, and a later uFill with a
            // parsable colour replaces it in turn.
            properties.underline_color = FollowText{};
        } else if (name == "hlinkClick") {
            // The relationship id is matched by local name, so its namespace prefix does not
            // matter. A missing id gives an empty hyperlink rather than none.
            properties.hyperlink = std::string(reader.attribute_local("id").value_or(""));
        }
        reader.skip_element();
    }
    return properties;
}

ParagraphProperties parse_paragraph_properties(XmlReader& reader) {
    ParagraphProperties properties;
    // As with run properties, attributes are read first, so an empty pPr or level element still
    // yields them.
    reader.for_each_attribute([&](std::string_view name, std::string_view value) {
        if (name == "algn") {
            properties.align = optional_text(value);
        } else if (name == "rtl") {
            properties.rtl = parse_boolean(value);
        } else if (name == "marL") {
            properties.margin_left = parse_i64(value);
        } else if (name == "marR") {
            properties.margin_right = parse_i64(value);
        } else if (name == "indent") {
            properties.indent = parse_i64(value);
        } else if (name == "defTabSz") {
            properties.default_tab_size = parse_i64(value);
        }
    });
    if (reader.event() != Event::StartElement) return properties;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "lnSpc") {
            // parse_spacing consumes its element. Its result is assigned whole, so a spacing
            // element with nothing parsable clears any earlier value.
            properties.line_spacing = parse_spacing(reader);
        } else if (name == "spcBef") {
            properties.space_before = parse_spacing(reader);
        } else if (name == "spcAft") {
            properties.space_after = parse_spacing(reader);
        } else if (name == "defRPr") {
            properties.default_run = parse_run_properties(reader);
        } else if (name == "tabLst") {
            properties.tab_stops = parse_tab_stops(reader);
        } else if (name == "buClr") {
            // A buClr without a parsable colour leaves any earlier bullet colour in place.
            if (auto color = parse_color(reader)) properties.bullet_color = std::move(*color);
        } else {
            // The remaining children are read from their attributes alone.
            if (name == "buNone") {
                properties.bullet = NoBullet{};
            } else if (name == "buChar") {
                // A buChar without a char attribute still selects a character bullet, with empty
                // text.
                properties.bullet = CharBullet{std::string(reader.attribute("char").value_or(""))};
            } else if (name == "buAutoNum") {
                AutoNumberBullet bullet;
                if (const auto scheme = reader.attribute("type")) bullet.scheme = std::string(*scheme);
                // An unparsable startAt leaves start absent, while the numbering scheme is kept.
                if (const auto start = reader.attribute("startAt")) bullet.start = parse_i64(*start);
                properties.bullet = std::move(bullet);
            } else if (name == "buFont") {
                // The first non-empty typeface wins.
                const auto typeface = reader.attribute("typeface");
                // If bullet_font already holds anything, including FollowText from an earlier
                // buFontTx, a later buFont is ignored; buFontTx itself always overwrites.
                if (!properties.bullet_font && typeface && !typeface->empty()) {
                    properties.bullet_font = std::string(*typeface);
                }
            } else if (name == "buFontTx") {
                properties.bullet_font = FollowText{};
            } else if (name == "buSzPct" || name == "buSzPts") {
                // A missing val leaves the bullet size unchanged, but a val that does not parse
                // clears any earlier size. A parsed value is stored as written, with no scaling.
                if (const auto value = reader.attribute("val")) {
                    const auto size = parse_i64(*value);
                    if (!size) {
                        properties.bullet_size.reset();
                    } else if (name == "buSzPct") {
                        properties.bullet_size = BulletSizePercent{*size};
                    } else {
                        properties.bullet_size = BulletSizePoints{*size};
                    }
                }
            } else if (name == "buSzTx") {
                properties.bullet_size = FollowText{};
            } else if (name == "buClrTx") {
                properties.bullet_color = FollowText{};
            }
            reader.skip_element();
        }
    }
    return properties;
}

ListStyle parse_list_style(XmlReader& reader) {
    ListStyle style;
    if (reader.event() != Event::StartElement) return style;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "defPPr") {
            style.default_level = parse_paragraph_properties(reader);
        } else if (name.size() == 7 && name.starts_with("lvl") && name.ends_with("pPr") && name[3] >= '1' &&
                   name[3] <= '9') {
            // lvl1pPr through lvl9pPr map to slots 0 to 8: lvl3pPr has the digit '3' and lands in
            // slot 2. The seven-character check rejects names such as lvl10pPr, which are skipped.
            // A repeated level replaces the earlier one.
            style.levels[static_cast<std::size_t>(name[3] - '1')] = parse_paragraph_properties(reader);
        } else {
            reader.skip_element();
        }
    }
    return style;
}

TextStyles parse_text_styles(XmlReader& reader) {
    TextStyles styles;
    if (reader.event() != Event::StartElement) return styles;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        // A repeated style element replaces the earlier one.
        if (name == "titleStyle") {
            styles.title = parse_list_style(reader);
        } else if (name == "bodyStyle") {
            styles.body = parse_list_style(reader);
        } else if (name == "otherStyle") {
            styles.other = parse_list_style(reader);
        } else {
            reader.skip_element();
        }
    }
    return styles;
}

TextBody parse_text_body(XmlReader& reader) {
    TextBody body;
    if (reader.event() != Event::StartElement) return body;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "bodyPr") {
            body.body_properties = parse_body_properties(reader);
        } else if (name == "lstStyle") {
            // Nearly every body has an empty one; a ListStyle is large.
            if (reader.event() == Event::EmptyElement) continue;
            ListStyle style = parse_list_style(reader);
            // A non-empty element that holds no usable level still leaves list_style unset.
            if (!list_style_is_empty(style)) body.list_style = std::move(style);
        } else if (name == "p") {
            Paragraph paragraph = parse_paragraph(reader);
            // On a reader error the partial paragraph is dropped and reading stops; paragraphs
            // completed before it stay in the body.
            if (reader.failed()) break;  // the paragraph was cut short
            body.paragraphs.push_back(std::move(paragraph));
        } else {
            reader.skip_element();
        }
    }
    return body;
}

}  // namespace deckforge
