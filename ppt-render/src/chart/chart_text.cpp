/*
 * Turns chart text into typeset paragraph blocks and draws them into boxes. A TextLook carries the
 * size, weight, slant, colour and Latin typeface. It starts from the theme's minor font and tx1,
 * then chart-wide text properties, then element, paragraph and run properties, each layered over
 * the last. Sizes are kept in unscaled points until a run is built, and run_of then applies the
 * canvas scale. Blocks are measured and laid out by the typeset library, and the laid items go to
 * whichever item list the canvas currently points to.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "chart_canvas.hpp"
#include "number_format.hpp"
#include "paragraphs.hpp"

namespace deckforge::render::chart {
namespace {

// Chart text sizes outside these are damage: nothing readable is smaller,
// and larger would not fit on a slide.
constexpr float min_text_size = 1.0f;
constexpr float max_text_size = 400.0f;

TextLook with_properties(const Canvas& canvas, const RunProperties& properties, TextLook look) {
    // A non-finite size is ignored, and finite sizes are clamped into 1..400 points.
    if (properties.size_pt && std::isfinite(*properties.size_pt)) {
        look.size = std::clamp(*properties.size_pt, min_text_size, max_text_size);
    }
    if (properties.bold) look.bold = *properties.bold;
    if (properties.italic) look.italic = *properties.italic;
    if (properties.color) look.color = resolve_in(canvas, *properties.color);
    if (properties.latin) {
        // The typeface changes only when the reference resolves, so an unknown face keeps the
        // inherited one.
        if (auto face = resolve_typeface(*properties.latin, canvas.theme)) look.latin = std::move(face);
    }
    return look;
}

ResolvedRun run_of(const Canvas& canvas, std::string text, const TextLook& look) {
    ResolvedRun run;
    run.text = std::move(text);
    // Applies the placement scale here, once. A 10-point look at scale 0.5 gives a 5-point run.
    run.size_pt = static_cast<float>(look.size * canvas.scale);
    run.bold = look.bold;
    run.italic = look.italic;
    run.color = look.color;
    run.latin = look.latin;
    return run;
}

ResolvedParagraph paragraph_of(std::vector<ResolvedRun> runs, const ResolvedRun& mark, TextAlign align) {
    ResolvedParagraph paragraph;
    paragraph.align = align;
    paragraph.runs = std::move(runs);
    paragraph.end_mark = mark;
    // The end mark keeps the look but no text, so an empty paragraph still has the right line
    // height.
    paragraph.end_mark.text.clear();
    return paragraph;
}

TextAlign text_align_of(typeset::Alignment alignment) {
    switch (alignment) {
    case typeset::Alignment::Left: return TextAlign::Left;
    case typeset::Alignment::Right: return TextAlign::Right;
    case typeset::Alignment::Justify:
    case typeset::Alignment::Center: break;
    }
    // Justify falls through to centre along with Center.
    return TextAlign::Center;
}

}  // namespace

TextLook base_look(const Canvas& canvas) {
    TextLook look;
    look.latin = resolve_typeface("+mn-lt", canvas.theme);
    look.color = resolve_in(canvas, Color{std::string("tx1"), {}});
    return look_with(canvas, canvas.chart.text_props, look);
}

TextLook look_with(const Canvas& canvas, const std::optional<TextBody>& text_props, TextLook inherited) {
    if (!text_props || text_props->paragraphs.empty()) return inherited;
    const Paragraph& first = text_props->paragraphs.front();
    // Only the first paragraph's default run properties count as the chart-wide look.
    if (first.properties) inherited = with_properties(canvas, first.properties->default_run, inherited);
    return inherited;
}

std::vector<typeset::ParagraphBlock> plain_blocks(const Canvas& canvas, std::string_view text, const TextLook& look,
                                                  typeset::Alignment alignment) {
    std::vector<ResolvedParagraph> paragraphs;
    const ResolvedRun mark = run_of(canvas, {}, look);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        // Each newline starts a new paragraph. "A\n\nB" gives three paragraphs, the middle one
        // empty, and a trailing newline gives a final empty paragraph.
        std::string line(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        std::vector<ResolvedRun> runs;
        // Empty lines get no run, only the end mark.
        if (!line.empty()) runs.push_back(run_of(canvas, std::move(line), look));
        paragraphs.push_back(paragraph_of(std::move(runs), mark, text_align_of(alignment)));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    NumberCounters counters;
    return build_paragraphs(paragraphs, counters);
}

std::vector<typeset::ParagraphBlock> rich_blocks(const Canvas& canvas, const TextBody& body, const TextLook& look) {
    std::vector<ResolvedParagraph> paragraphs;
    for (const Paragraph& paragraph : body.paragraphs) {
        TextLook paragraph_look = look;
        if (paragraph.properties) {
            paragraph_look = with_properties(canvas, paragraph.properties->default_run, paragraph_look);
        }
        std::vector<ResolvedRun> runs;
        for (const Run& run : paragraph.runs) {
            const TextLook run_look =
                run.properties ? with_properties(canvas, *run.properties, paragraph_look) : paragraph_look;
            // Break runs become a newline of kind Break. All other run kinds are passed on as
            // plain text.
            ResolvedRun resolved = run_of(canvas, run.kind == RunKind::Break ? std::string("\n") : run.text, run_look);
            resolved.kind = run.kind == RunKind::Break ? RunKind::Break : RunKind::Text;
            runs.push_back(std::move(resolved));
        }
        // When the paragraph has properties, only their align is used, even if it is unset.
        const std::optional<std::string>& align = paragraph.properties ? paragraph.properties->align : paragraph.align;
        // "l" and "r" choose left and right; anything else, including no value, centres.
        const TextAlign text_align = align == "l" ? TextAlign::Left : align == "r" ? TextAlign::Right : TextAlign::Center;
        paragraphs.push_back(paragraph_of(std::move(runs), run_of(canvas, {}, paragraph_look), text_align));
    }
    NumberCounters counters;
    return build_paragraphs(paragraphs, counters);
}

typeset::ContentSize measure(Canvas& canvas, const std::vector<typeset::ParagraphBlock>& blocks, double width,
                             bool wrap) {
    // A width under 1 point is raised to 1 before measuring.
    typeset::ContentSize size = typeset::measure_paragraphs(canvas.context, blocks, std::max(width, 1.0), wrap);
    // The text's own width, wherever its alignment would put it in `width`.
    size.width = size.line_width;
    return size;
}

void draw_blocks(Canvas& canvas, std::vector<typeset::ParagraphBlock> blocks, const PlacedBox& box, double rotation,
                 typeset::Anchor anchor) {
    if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) || !std::isfinite(box.y1)) return;
    typeset::TextFrame frame;
    PlacedBox laid = box;
    // At 90, 270 or -90 degrees, the width and height are swapped around the same centre. A box 20
    // wide and 100 tall is laid out 100 wide and 20 tall, then turned into place.
    if (std::fmod(std::fabs(rotation), 180.0) == 90.0) {
        // Laid out along the box's height, then turned into it.
        const double cx = (box.x0 + box.x1) / 2.0, cy = (box.y0 + box.y1) / 2.0;
        const double half_w = box.height() / 2.0, half_h = box.width() / 2.0;
        laid = {cx - half_w, cy - half_h, cx + half_w, cy + half_h};
    }
    frame.x0 = laid.x0;
    frame.y0 = laid.y0;
    frame.x1 = laid.x1;
    frame.y1 = laid.y1;
    frame.paragraphs = std::move(blocks);
    frame.anchor = anchor;
    frame.rotation = rotation;
    frame.wrap = true;
    Items laid_items = typeset::layout_frame(canvas.context, frame);
    canvas.items->insert(canvas.items->end(), std::make_move_iterator(laid_items.begin()),
                        std::make_move_iterator(laid_items.end()));
}

std::string value_text(double value, const std::optional<model::NumberFormat>& own, std::string_view data_format) {
    // A number format of its own that is not linked to the source wins. Otherwise the data's
    // format is used, and "General" when the data has none.
    if (own && !own->source_linked) return format_number(value, own->code);
    return format_number(value, data_format.empty() ? std::string_view("General") : data_format);
}

}  // namespace deckforge::render::chart
