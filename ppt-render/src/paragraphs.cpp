#include "paragraphs.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "fill.hpp"
#include "number_text.hpp"
#include "percent.hpp"
#include "pdf-typeset/fontres.hpp"
#include "render_state.hpp"

namespace deckforge::render {
namespace {

// A bulleted paragraph without its own margin still needs room to hang the
// bullet to the left of the text.
constexpr double bullet_hang_indent = 18.0;
constexpr double bullet_gap = 6.0;
// Superscripts and subscripts are drawn at two thirds of the run's size.
constexpr double shifted_run_scale = 2.0 / 3.0;
// A shift of a whole size already lifts a run clear of its line; larger
// ones only throw it off the page.
constexpr std::int32_t max_baseline_shift = 100000;
// The widest letter spacing the file format allows, 4000 pt either way.
constexpr std::int32_t max_letter_spacing = 400000;

typeset::Alignment alignment(TextAlign align) {
    switch (align) {
        case TextAlign::Right: return typeset::Alignment::Right;
        case TextAlign::Center: return typeset::Alignment::Center;
        case TextAlign::Justify:
        case TextAlign::Distributed: return typeset::Alignment::Justify;
        case TextAlign::Left: break;
    }
    return typeset::Alignment::Left;
}

typeset::LineSpacing line_spacing(const std::optional<Spacing>& spacing) {
    if (!spacing) return {typeset::LineSpacingKind::Multiple, 1.0};
    if (const auto* percent = std::get_if<PercentSpacing>(&*spacing)) {
        return {typeset::LineSpacingKind::Multiple, fraction_of(percent->value)};
    }
    return {typeset::LineSpacingKind::Exactly, std::get<PointSpacing>(*spacing).value};
}

// Paragraph spacing in points; a percentage is of the reference run size.
double paragraph_space(const std::optional<Spacing>& spacing, double reference_size) {
    if (!spacing) return 0.0;
    if (const auto* percent = std::get_if<PercentSpacing>(&*spacing)) {
        return fraction_of(percent->value) * reference_size;
    }
    return std::get<PointSpacing>(*spacing).value;
}

double run_size(const ResolvedRun& run) { return run.size_pt ? *run.size_pt : default_run_size; }

typeset::PageRgb page_color(const ResolvedColor& color) { return page_rgb(color.r, color.g, color.b); }

typeset::Underline underline(UnderlineStyle style) {
    using U = typeset::Underline;
    switch (style) {
        case UnderlineStyle::None: return U::None;
        case UnderlineStyle::Single: return U::Single;
        case UnderlineStyle::Words: return U::Words;
        case UnderlineStyle::Double: return U::Double;
        case UnderlineStyle::Heavy: return U::Heavy;
        case UnderlineStyle::Dotted: return U::Dotted;
        case UnderlineStyle::DottedHeavy: return U::DottedHeavy;
        case UnderlineStyle::Dash: return U::Dashed;
        case UnderlineStyle::DashHeavy: return U::DashedHeavy;
        case UnderlineStyle::DashLong: return U::LongDashed;
        case UnderlineStyle::DashLongHeavy: return U::LongDashedHeavy;
        case UnderlineStyle::DotDash: return U::DotDash;
        case UnderlineStyle::DotDashHeavy: return U::DotDashHeavy;
        case UnderlineStyle::DotDotDash: return U::DotDotDash;
        case UnderlineStyle::DotDotDashHeavy: return U::DotDotDashHeavy;
        case UnderlineStyle::Wavy: return U::Wavy;
        case UnderlineStyle::WavyHeavy: return U::WavyHeavy;
        case UnderlineStyle::WavyDouble: return U::WavyDouble;
    }
    return U::Single;
}

typeset::Strike strike(StrikeStyle style) {
    switch (style) {
        case StrikeStyle::None: return typeset::Strike::None;
        case StrikeStyle::Double: return typeset::Strike::Double;
        case StrikeStyle::Single: break;
    }
    return typeset::Strike::Single;
}

typeset::Caps caps(TextCaps caps) {
    switch (caps) {
        case TextCaps::All: return typeset::Caps::All;
        case TextCaps::Small: return typeset::Caps::Small;
        case TextCaps::None: break;
    }
    return typeset::Caps::None;
}

// A blurred shadow is drawn a little lighter, as shapes' shadows are.
constexpr double blurred_shadow_kept = 0.7;

typeset::TextShadow text_shadow(const ResolvedShadow& shadow) {
    const double opacity = shadow.color.alpha.value_or(1.0f);
    return {static_cast<double>(shadow.dx) / emu_per_point, static_cast<double>(shadow.dy) / emu_per_point,
            page_color(shadow.color), shadow.blur > 0 ? opacity * blurred_shadow_kept : opacity};
}

typeset::TextRun text_run(const ResolvedRun& run, const RunSurroundings* surroundings) {
    typeset::TextRun out;
    // A line break reaches the flow as a line feed whatever the run stores.
    out.text = run.kind == RunKind::Break ? std::string("\n") : run.text;
    out.family = typeset::run_family(out.text, run.latin, run.ea, run.cs);
    out.size = run_size(run);
    if (run.color) out.color = page_color(*run.color);
    out.bold = run.bold;
    out.italic = run.italic;
    out.underline = underline(run.underline);
    out.strike = strike(run.strike);
    if (run.underline_color) out.underline_color = page_color(*run.underline_color);
    if (run.highlight) out.highlight = page_color(*run.highlight);
    out.caps = caps(run.caps);
    const std::int32_t shift = std::clamp(run.baseline, -max_baseline_shift, max_baseline_shift);
    if (shift != 0) {
        // The shift is a share of the size as written, the run drawn smaller.
        out.rise = fraction_of(shift) / shifted_run_scale;
        out.size *= shifted_run_scale;
    }
    out.letter_spacing = std::clamp(run.spacing, -max_letter_spacing, max_letter_spacing) / 100.0;
    if (surroundings == nullptr) return out;
    if (run.gradient) {
        const PlacedBox& box = surroundings->frame;
        out.paint = typeset::TextPaint{gradient_shading(*run.gradient, box), box.x0, box.y0, box.x1, box.y1};
    }
    if (run.shadow) {
        out.shadow = text_shadow(*run.shadow);
    } else if (surroundings->shadow) {
        out.shadow = text_shadow(*surroundings->shadow);
    }
    return out;
}

// The paragraph mark sizes an empty line; it has no text to draw.
typeset::TextRun mark_run(const ResolvedRun& mark) {
    typeset::TextRun out = text_run(mark, nullptr);
    out.text.clear();
    return out;
}

bool has_text(const ResolvedParagraph& paragraph) {
    return std::any_of(paragraph.runs.begin(), paragraph.runs.end(),
                       [](const ResolvedRun& run) { return run.kind == RunKind::Break || !run.text.empty(); });
}

double points(std::int64_t emu) { return static_cast<double>(emu) / emu_per_point; }

typeset::TabAlignment tab_alignment(TabAlign align) {
    switch (align) {
        case TabAlign::Center: return typeset::TabAlignment::Center;
        case TabAlign::Right: return typeset::TabAlignment::Right;
        case TabAlign::Decimal: return typeset::TabAlignment::Decimal;
        case TabAlign::Left: break;
    }
    return typeset::TabAlignment::Left;
}

typeset::Bullet bullet_look(const ResolvedParagraph& paragraph, std::string text) {
    typeset::Bullet bullet;
    bullet.text = std::move(text);
    bullet.family = paragraph.bullet_font;
    if (paragraph.bullet_color) bullet.color = page_color(*paragraph.bullet_color);
    if (paragraph.bullet_size_points) {
        bullet.size = static_cast<double>(*paragraph.bullet_size_points) / 100.0;
    } else if (paragraph.bullet_size) {
        bullet.size_factor = fraction_of(*paragraph.bullet_size);
    }
    return bullet;
}

// Advances the counter of `level` and returns the number to show.
std::uint32_t next_number(NumberCounters& counters, std::uint8_t level, std::uint32_t start) {
    if (counters.size() <= level) counters.resize(static_cast<std::size_t>(level) + 1, 0);
    std::uint32_t& counter = counters[level];
    if (counter == 0) {
        counter = start;
    } else if (counter < std::numeric_limits<std::uint32_t>::max()) {
        ++counter;
    }
    const std::uint32_t number = counter;
    // A shallower number ends the deeper lists: they restart next time.
    counters.resize(static_cast<std::size_t>(level) + 1);
    return number;
}

typeset::ParagraphBlock paragraph_block(const ResolvedParagraph& paragraph, NumberCounters& counters,
                                        const RunSurroundings* surroundings) {
    typeset::ParagraphBlock block;
    block.alignment = alignment(paragraph.align);
    block.rtl = paragraph.rtl;
    block.line_spacing = line_spacing(paragraph.line_spacing);

    // An empty paragraph's spacing is a share of its mark's size.
    const double reference_size = run_size(paragraph.runs.empty() ? paragraph.end_mark : paragraph.runs.front());
    block.space_before = paragraph_space(paragraph.space_before, reference_size);
    block.space_after = paragraph_space(paragraph.space_after, reference_size);

    const double margin = paragraph.margin_left ? points(*paragraph.margin_left) : 0.0;
    const double indent = paragraph.indent ? points(*paragraph.indent) : 0.0;

    // An empty item keeps its indents but shows no bullet, and takes no
    // number from the list.
    const bool empty = !has_text(paragraph);
    std::optional<std::string> bullet_text;
    if (const auto* character = std::get_if<CharacterBullet>(&paragraph.bullet)) {
        bullet_text = empty ? std::string() : character->character;
    } else if (const auto* numbered = std::get_if<NumberedBullet>(&paragraph.bullet)) {
        bullet_text.emplace();
        if (!empty) *bullet_text = number_text(numbered->scheme, next_number(counters, paragraph.level, numbered->start));
    }
    if (bullet_text) {
        block.bullet = bullet_look(paragraph, std::move(*bullet_text));
        block.left_indent = margin > 0.0 ? margin : bullet_hang_indent;
        block.first_line_offset = 0.0;
    } else {
        block.left_indent = margin;
        block.first_line_offset = indent;
    }
    block.bullet_gap = bullet_gap;
    block.right_indent = paragraph.margin_right ? points(*paragraph.margin_right) : 0.0;

    block.tab_stops.reserve(paragraph.tab_stops.size());
    for (const ResolvedTabStop& stop : paragraph.tab_stops) {
        block.tab_stops.push_back({points(stop.position), tab_alignment(stop.align)});
    }
    block.default_tab = points(paragraph.default_tab_size);

    block.runs.reserve(paragraph.runs.size());
    for (const ResolvedRun& run : paragraph.runs) block.runs.push_back(text_run(run, surroundings));
    block.end_mark = mark_run(paragraph.end_mark);
    return block;
}

}  // namespace

std::vector<typeset::ParagraphBlock> build_paragraphs(const std::vector<ResolvedParagraph>& paragraphs,
                                                      NumberCounters& counters, const RunSurroundings* surroundings) {
    std::vector<typeset::ParagraphBlock> blocks;
    blocks.reserve(paragraphs.size());
    for (const ResolvedParagraph& paragraph : paragraphs) {
        blocks.push_back(paragraph_block(paragraph, counters, surroundings));
    }
    return blocks;
}

void report_dropped_tab_stops(RenderState& state, const std::vector<ResolvedParagraph>& paragraphs) {
    const bool dropped = std::any_of(paragraphs.begin(), paragraphs.end(),
                                     [](const ResolvedParagraph& p) { return p.tab_stops_truncated; });
    if (dropped) report_feature_once(state, "tab-stops", "tabLst 制表位过多;多余的忽略");
}

}  // namespace deckforge::render
