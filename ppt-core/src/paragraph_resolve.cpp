#include "paragraph_resolve.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "drawing_values.hpp"
#include "effects.hpp"
#include "ppt-core/resolve.hpp"

namespace deckforge {

namespace {

// What a run falls back on once its merged properties are exhausted.
struct RunFallback {
    const ThemeFonts* fonts = nullptr;   // from a "major"/"minor" fontRef
    std::optional<ResolvedColor> color;  // the fontRef's own colour
};

RunFallback run_fallback(const TextEnvironment& environment) {
    RunFallback fallback;
    const FontRef* font_ref = environment.font_ref;
    if (font_ref == nullptr) return fallback;
    if (environment.theme != nullptr) {
        if (font_ref->idx == "major") fallback.fonts = &environment.theme->major_font;
        if (font_ref->idx == "minor") fallback.fonts = &environment.theme->minor_font;
    }
    if (font_ref->color) fallback.color = resolve_color(*font_ref->color, *environment.color_map, environment.theme);
    return fallback;
}

std::optional<std::string> typeface(const std::optional<std::string>& merged,
                                    std::optional<std::string> ThemeFonts::*slot, const Theme* theme,
                                    const RunFallback& fallback) {
    std::optional<std::string> face;
    if (merged) face = resolve_typeface(*merged, theme);
    if (!face && fallback.fonts != nullptr) face = fallback.fonts->*slot;
    return face;
}

// "u" says which line; a bare flag (no value kept) is a single line.
UnderlineStyle underline_of(const RunProperties& merged) {
    if (!merged.underline.value_or(false)) return UnderlineStyle::None;
    return merged.underline_style ? underline_style(merged.underline_style) : UnderlineStyle::Single;
}

StrikeStyle strike_of(const RunProperties& merged) {
    if (!merged.strike.value_or(false)) return StrikeStyle::None;
    return merged.strike_style ? strike_style(merged.strike_style) : StrikeStyle::Single;
}

std::string run_text(const Run& run, const TextEnvironment& environment) {
    if (run.kind == RunKind::Break) return "\n";
    // The stored text of a slide-number field is whatever slide it was saved
    // on; other fields (dates, times) keep what the file says.
    if (run.kind == RunKind::Field && run.field_type == "slidenum" && environment.slide_number > 0) {
        return std::to_string(environment.slide_number);
    }
    return run.text;
}

// The look of a run or of a paragraph mark: its own properties (if any)
// over the paragraph's inherited ones.
ResolvedRun resolve_look(const RunProperties* own, const RunProperties& defaults, const TextEnvironment& environment,
                         const RunFallback& fallback) {
    RunProperties merged = defaults;
    if (own != nullptr) merge_run_properties(merged, *own);

    ResolvedRun out;
    out.size_pt = merged.size_pt;
    out.bold = merged.bold.value_or(false);
    out.italic = merged.italic.value_or(false);
    out.underline = underline_of(merged);
    out.strike = strike_of(merged);
    out.caps = text_caps(merged.caps);
    out.baseline = merged.baseline.value_or(0);
    out.spacing = merged.spacing.value_or(0);
    out.latin = typeface(merged.latin, &ThemeFonts::latin, environment.theme, fallback);
    out.ea = typeface(merged.ea, &ThemeFonts::ea, environment.theme, fallback);
    out.cs = typeface(merged.cs, &ThemeFonts::cs, environment.theme, fallback);
    if (merged.color) {
        out.color = resolve_color(*merged.color, *environment.color_map, environment.theme, fallback.color);
    } else {
        out.color = fallback.color;
    }
    if (merged.underline_color) {
        if (const auto* color = std::get_if<Color>(&*merged.underline_color)) {
            out.underline_color = resolve_color(*color, *environment.color_map, environment.theme);
        }
    }
    if (merged.highlight) out.highlight = resolve_color(*merged.highlight, *environment.color_map, environment.theme);
    if (merged.gradient) {
        out.gradient = resolve_gradient(*merged.gradient, *environment.color_map, environment.theme, fallback.color);
    }
    if (merged.effects) out.shadow = resolve_shadow(*merged.effects, *environment.color_map, environment.theme);
    return out;
}

ResolvedRun resolve_run(const Run& run, const RunProperties& defaults, const TextEnvironment& environment,
                        const RunFallback& fallback) {
    ResolvedRun out = resolve_look(run.properties ? &*run.properties : nullptr, defaults, environment, fallback);
    out.text = run_text(run, environment);
    out.kind = run.kind;
    // A link shows in the theme's hyperlink colour, underlined, unless the
    // run itself says otherwise; what a list style says does not count.
    if (run.properties && run.properties->hyperlink) {
        if (!run.properties->color) {
            out.color = resolve_color(Color{std::string("hlink"), {}}, *environment.color_map, environment.theme);
        }
        if (!run.properties->underline) out.underline = UnderlineStyle::Single;
    }
    return out;
}

std::uint32_t first_number(std::optional<std::int64_t> start) {
    if (!start) return 1;
    const std::int64_t most = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(*start, 0, most));
}

BulletMark bullet_mark(const Bullet& bullet) {
    if (const auto* character = std::get_if<CharBullet>(&bullet)) return CharacterBullet{character->character};
    if (const auto* numbered = std::get_if<AutoNumberBullet>(&bullet)) {
        return NumberedBullet{number_scheme(numbered->scheme), first_number(numbered->start)};
    }
    return NoBulletMark{};
}

void take_bullet_look(ResolvedParagraph& out, const ParagraphProperties& merged, const TextEnvironment& environment) {
    if (merged.bullet_font) {
        if (const auto* font = std::get_if<std::string>(&*merged.bullet_font)) {
            out.bullet_font = resolve_typeface(*font, environment.theme);
        }
    }
    if (merged.bullet_color) {
        if (const auto* color = std::get_if<Color>(&*merged.bullet_color)) {
            out.bullet_color = resolve_color(*color, *environment.color_map, environment.theme);
        }
    }
    if (merged.bullet_size) {
        if (const auto* percent = std::get_if<BulletSizePercent>(&*merged.bullet_size)) {
            out.bullet_size = percent->value;
        } else if (const auto* points = std::get_if<BulletSizePoints>(&*merged.bullet_size)) {
            out.bullet_size_points = points->value;
        }
    }
}

// The merged properties as the renderer uses them; `default_run` has already
// gone into the runs.
void take_paragraph_format(ResolvedParagraph& out, ParagraphProperties&& merged, const TextEnvironment& environment) {
    out.rtl = merged.rtl.value_or(false);
    // Lines of a right-to-left paragraph start at the right.
    out.align = !merged.align && out.rtl ? TextAlign::Right : text_align(merged.align);
    out.margin_left = merged.margin_left;
    out.margin_right = merged.margin_right;
    out.indent = merged.indent;
    out.line_spacing = std::move(merged.line_spacing);
    out.space_before = std::move(merged.space_before);
    out.space_after = std::move(merged.space_after);
    out.bullet = bullet_mark(merged.bullet);
    take_bullet_look(out, merged, environment);
    if (merged.tab_stops) {
        out.tab_stops.reserve(merged.tab_stops->stops.size());
        for (const TabStop& stop : merged.tab_stops->stops) {
            out.tab_stops.push_back({stop.position, tab_align(stop.align)});
        }
        out.tab_stops_truncated = merged.tab_stops->truncated;
    }
    // A zero or negative interval would put every default stop in one place.
    if (merged.default_tab_size && *merged.default_tab_size > 0) out.default_tab_size = *merged.default_tab_size;
}

// A shape style's text colour (fontRef) stands above the colours the shape
// inherits (master styles, counterparts, the presentation default), as
// presentation programs draw a default shape's white text, but below what the
// shape, its paragraph or its run says itself. The shape's own list style is
// the chain's last entry.
bool colour_set_by_the_shape(const ListStyleChain& chain, const Paragraph& paragraph) {
    if (paragraph.properties && paragraph.properties->default_run.color) return true;
    if (chain.empty() || chain.back() == nullptr) return false;
    return level_properties({chain.back()}, paragraph.level).default_run.color.has_value();
}

}  // namespace

std::vector<ResolvedParagraph> resolve_paragraphs(const std::vector<Paragraph>& paragraphs,
                                                  const ListStyleChain& chain, const TextEnvironment& environment) {
    const RunFallback fallback = run_fallback(environment);
    std::vector<ResolvedParagraph> out;
    out.reserve(paragraphs.size());
    for (const Paragraph& paragraph : paragraphs) {
        ParagraphProperties merged = level_properties(chain, paragraph.level);
        if (fallback.color && !colour_set_by_the_shape(chain, paragraph)) merged.default_run.color.reset();
        if (paragraph.properties) merge_paragraph_properties(merged, *paragraph.properties);
        // The paragraph's own "algn" is what the file says last.
        if (paragraph.align) merged.align = paragraph.align;
        ResolvedParagraph resolved;
        resolved.level = paragraph.level;
        resolved.runs.reserve(paragraph.runs.size());
        for (const Run& run : paragraph.runs) {
            resolved.runs.push_back(resolve_run(run, merged.default_run, environment, fallback));
        }
        const RunProperties* mark = paragraph.end_properties ? &*paragraph.end_properties : nullptr;
        resolved.end_mark = resolve_look(mark, merged.default_run, environment, fallback);
        take_paragraph_format(resolved, std::move(merged), environment);
        out.push_back(std::move(resolved));
    }
    return out;
}

}  // namespace deckforge
