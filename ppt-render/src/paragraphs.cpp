#include "paragraphs.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <variant>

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

typeset::Alignment alignment(const std::optional<std::string>& align) {
    if (!align) return typeset::Alignment::Left;
    if (*align == "r") return typeset::Alignment::Right;
    if (*align == "ctr") return typeset::Alignment::Center;
    if (*align == "just" || *align == "dist") return typeset::Alignment::Justify;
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

typeset::TextRun text_run(const ResolvedRun& run) {
    typeset::TextRun out;
    // A line break reaches the flow as a line feed whatever the run stores.
    out.text = run.kind == RunKind::Break ? std::string("\n") : run.text;
    out.family = typeset::run_family(out.text, run.latin, run.ea, run.cs);
    out.size = run_size(run);
    if (run.color) out.color = page_rgb(run.color->r, run.color->g, run.color->b);
    out.bold = run.bold;
    out.italic = run.italic;
    out.underline = run.underline;
    out.strike = run.strike;
    return out;
}

std::uint32_t start_number(std::optional<std::int64_t> start) {
    if (!start) return 1;
    const std::int64_t most = std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(*start, 0, most));
}

// Advances the counter of `level` and returns the number to show.
std::uint32_t next_number(NumberCounters& counters, std::uint8_t level, std::optional<std::int64_t> start) {
    if (counters.size() <= level) counters.resize(static_cast<std::size_t>(level) + 1, 0);
    std::uint32_t& counter = counters[level];
    if (counter == 0) {
        counter = start_number(start);
    } else if (counter < std::numeric_limits<std::uint32_t>::max()) {
        ++counter;
    }
    const std::uint32_t number = counter;
    // A shallower number ends the deeper lists: they restart next time.
    counters.resize(static_cast<std::size_t>(level) + 1);
    return number;
}

typeset::ParagraphBlock paragraph_block(const ResolvedParagraph& paragraph, NumberCounters& counters) {
    const ParagraphProperties& properties = paragraph.properties;
    typeset::ParagraphBlock block;
    block.alignment = alignment(properties.align);
    block.line_spacing = line_spacing(properties.line_spacing);

    const double reference_size = paragraph.runs.empty() ? default_run_size : run_size(paragraph.runs.front());
    block.space_before = paragraph_space(properties.space_before, reference_size);
    block.space_after = paragraph_space(properties.space_after, reference_size);

    const double margin = properties.margin_left ? static_cast<double>(*properties.margin_left) / emu_per_point : 0.0;
    const double indent = properties.indent ? static_cast<double>(*properties.indent) / emu_per_point : 0.0;

    std::optional<std::string> bullet_text;
    if (const auto* character = std::get_if<CharBullet>(&properties.bullet)) {
        bullet_text = character->character;
    } else if (const auto* numbered = std::get_if<AutoNumberBullet>(&properties.bullet)) {
        const std::uint32_t number = next_number(counters, paragraph.level, numbered->start);
        bullet_text = number_text(numbered->scheme.value_or("arabicPeriod"), number);
    }
    if (bullet_text) {
        typeset::Bullet bullet;
        bullet.text = std::move(*bullet_text);
        bullet.family = properties.bullet_font;
        if (properties.bullet_size) bullet.size_factor = fraction_of(*properties.bullet_size);
        block.bullet = std::move(bullet);
        block.left_indent = margin > 0.0 ? margin : bullet_hang_indent;
        block.first_line_offset = 0.0;
    } else {
        block.left_indent = margin;
        block.first_line_offset = indent;
    }
    block.bullet_gap = bullet_gap;
    block.right_indent = 0.0;

    block.runs.reserve(paragraph.runs.size());
    for (const ResolvedRun& run : paragraph.runs) block.runs.push_back(text_run(run));
    return block;
}

}  // namespace

std::vector<typeset::ParagraphBlock> build_paragraphs(const std::vector<ResolvedParagraph>& paragraphs,
                                                      NumberCounters& counters) {
    std::vector<typeset::ParagraphBlock> blocks;
    blocks.reserve(paragraphs.size());
    for (const ResolvedParagraph& paragraph : paragraphs) blocks.push_back(paragraph_block(paragraph, counters));
    return blocks;
}

}  // namespace deckforge::render
