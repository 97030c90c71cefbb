// Validation contract of the theme reader:
//  - only the theme's own themeElements are read: the colour schemes of
//    extraClrSchemeLst and the defaults of objectDefaults are not this
//    theme's scheme and are skipped;
//  - a colour slot takes an RGB colour (srgbClr or sysClr) without its
//    modifiers; anything else leaves the slot's default;
//  - an empty typeface is absent, and the first non-empty one of each kind
//    wins;
//  - a fill style entry is recorded for every child of fillStyleLst and of
//    bgFillStyleLst (absent when it is not a fill we read) so that style
//    indices keep their positions;
//  - a picture among the fills resolves its media through the theme's
//    relationships when they are given;
//  - an XML error ends the walk and keeps what was read; nothing throws.
#include "theme.hpp"

#include <string>
#include <utility>

#include "colors.hpp"
#include "effects.hpp"
#include "media_resolver.hpp"
#include "xml_reader.hpp"

namespace deckforge {

namespace {

using Event = XmlReader::Event;

bool has_content(const XmlReader& reader) { return reader.event() == Event::StartElement; }

// Index into Theme::color_scheme.
std::optional<std::size_t> scheme_slot(std::string_view local) {
    static constexpr std::string_view kSlots[] = {"dk1",     "lt1",     "dk2",     "lt2",   "accent1",  "accent2",
                                                  "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink"};
    for (std::size_t i = 0; i < std::size(kSlots); ++i) {
        if (local == kSlots[i]) return i;
    }
    return std::nullopt;
}

void read_color_scheme(XmlReader& reader, Theme& theme) {
    if (!has_content(reader)) return;
    while (next_child(reader)) {
        const auto slot = scheme_slot(reader.local_name());
        if (!slot) {
            reader.skip_element();
            continue;
        }
        const auto color = parse_color(reader);
        if (color && std::holds_alternative<RgbColor>(color->value)) {
            theme.color_scheme[*slot] = std::get<RgbColor>(color->value);
        }
    }
}


void read_font_scheme(XmlReader& reader, Theme& theme) {
    if (!has_content(reader)) return;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        if (local == "majorFont") {
            read_fonts(reader, theme.major_font);
        } else if (local == "minorFont") {
            read_fonts(reader, theme.minor_font);
        } else {
            reader.skip_element();
        }
    }
}

// fillStyleLst and bgFillStyleLst: every child keeps its position, so a
// style index still finds its entry past one we cannot read.
void read_fill_list(XmlReader& reader, std::vector<std::optional<Fill>>& fills, const MediaResolver& media) {
    if (!has_content(reader)) return;
    while (next_child(reader)) {
        std::optional<Fill> fill = parse_fill(reader.local_name(), reader);
        if (fill) {
            if (auto* blip = std::get_if<BlipFill>(&*fill); blip != nullptr && !blip->rel_id.empty()) {
                blip->media_name = media.media_name(blip->rel_id);
            }
        }
        fills.push_back(std::move(fill));
    }
}

void read_line_styles(XmlReader& reader, Theme& theme) {
    if (!has_content(reader)) return;
    while (next_child(reader)) {
        if (reader.local_name() == "ln") {
            theme.line_styles.push_back(parse_line(reader));
        } else {
            reader.skip_element();
        }
    }
}

// Each effectStyle's effectLst; a style without one has no effects.
void read_effect_styles(XmlReader& reader, Theme& theme) {
    if (!has_content(reader)) return;
    while (next_child(reader)) {
        if (reader.local_name() != "effectStyle") {
            reader.skip_element();
            continue;
        }
        EffectList& effects = theme.effect_styles.emplace_back();
        if (!has_content(reader)) continue;
        while (next_child(reader)) {
            if (reader.local_name() == "effectLst") {
                effects = parse_effect_list(reader);
            } else {
                reader.skip_element();
            }
        }
    }
}

void read_format_scheme(XmlReader& reader, Theme& theme, const MediaResolver& media) {
    if (!has_content(reader)) return;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        if (local == "fillStyleLst") {
            read_fill_list(reader, theme.fill_styles, media);
        } else if (local == "bgFillStyleLst") {
            read_fill_list(reader, theme.background_fills, media);
        } else if (local == "lnStyleLst") {
            read_line_styles(reader, theme);
        } else if (local == "effectStyleLst") {
            read_effect_styles(reader, theme);
        } else {
            reader.skip_element();
        }
    }
}

void read_theme_elements(XmlReader& reader, Theme& theme, const MediaResolver& media) {
    if (!has_content(reader)) return;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        if (local == "clrScheme") {
            read_color_scheme(reader, theme);
        } else if (local == "fontScheme") {
            read_font_scheme(reader, theme);
        } else if (local == "fmtScheme") {
            read_format_scheme(reader, theme, media);
        } else {
            reader.skip_element();
        }
    }
}

}  // namespace

void read_fonts(XmlReader& reader, ThemeFonts& fonts) {
    if (!has_content(reader)) return;
    while (next_child(reader)) {
        const std::string_view local = reader.local_name();
        std::optional<std::string>* target = local == "latin" ? &fonts.latin
                                             : local == "ea"  ? &fonts.ea
                                             : local == "cs"  ? &fonts.cs
                                                              : nullptr;
        if (target != nullptr && !*target) {
            const auto typeface = reader.attribute_local("typeface");
            if (typeface && !typeface->empty()) *target = std::string(*typeface);
        }
        reader.skip_element();
    }
}

Theme parse_theme(std::string_view theme_xml, const Relationships* relationships) {
    const MediaLengths no_lengths;
    const MediaResolver media(relationships, no_lengths);
    Theme theme;
    XmlReader reader(theme_xml);
    // The document element, whatever its name; then its themeElements.
    if (!next_child(reader) || !has_content(reader)) return theme;
    while (next_child(reader)) {
        if (reader.local_name() == "themeElements") {
            read_theme_elements(reader, theme, media);
        } else {
            reader.skip_element();
        }
    }
    return theme;
}

}  // namespace deckforge
