#include "list_style_merge.hpp"

#include <algorithm>

#include "optional_merge.hpp"

namespace deckforge {

namespace {

// Levels 10 and above (a "lvl" up to 255 is legal in the file) share the
// last entry a list style can hold.
constexpr std::size_t kLastLevel = 8;

}  // namespace

void merge_run_properties(RunProperties& into, const RunProperties& from) {
    take_if_set(into.size_pt, from.size_pt);
    take_if_set(into.bold, from.bold);
    take_if_set(into.italic, from.italic);
    take_if_set(into.underline, from.underline);
    take_if_set(into.strike, from.strike);
    take_if_set(into.underline_style, from.underline_style);
    take_if_set(into.strike_style, from.strike_style);
    take_if_set(into.caps, from.caps);
    take_if_set(into.baseline, from.baseline);
    take_if_set(into.spacing, from.spacing);
    take_if_set(into.latin, from.latin);
    take_if_set(into.ea, from.ea);
    take_if_set(into.cs, from.cs);
    take_if_set(into.color, from.color);
    if (from.gradient) {
        into.gradient = from.gradient;
    } else if (from.color) {
        into.gradient.reset();
    }
    take_if_set(into.effects, from.effects);
    take_if_set(into.underline_color, from.underline_color);
    take_if_set(into.highlight, from.highlight);
}

void merge_paragraph_properties(ParagraphProperties& into, const ParagraphProperties& from) {
    take_if_set(into.align, from.align);
    take_if_set(into.rtl, from.rtl);
    take_if_set(into.margin_left, from.margin_left);
    take_if_set(into.margin_right, from.margin_right);
    take_if_set(into.indent, from.indent);
    take_if_set(into.default_tab_size, from.default_tab_size);
    take_if_set(into.line_spacing, from.line_spacing);
    take_if_set(into.space_before, from.space_before);
    take_if_set(into.space_after, from.space_after);
    if (!std::holds_alternative<BulletUnset>(from.bullet)) into.bullet = from.bullet;
    take_if_set(into.bullet_font, from.bullet_font);
    take_if_set(into.bullet_size, from.bullet_size);
    take_if_set(into.bullet_color, from.bullet_color);
    take_if_set(into.tab_stops, from.tab_stops);
    merge_run_properties(into.default_run, from.default_run);
}

ParagraphProperties level_properties(const ListStyleChain& chain, std::uint8_t level) {
    const std::size_t slot = std::min<std::size_t>(level, kLastLevel);
    ParagraphProperties merged;
    for (const ListStyle* style : chain) {
        if (style == nullptr) continue;
        // A style's defPPr is the base of all its levels; its level entry
        // then overrides it, and a later style overrides both.
        if (style->default_level) merge_paragraph_properties(merged, *style->default_level);
        if (const auto& entry = style->levels[slot]) merge_paragraph_properties(merged, *entry);
    }
    return merged;
}

}  // namespace deckforge
