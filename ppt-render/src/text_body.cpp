#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <variant>

#include "angles.hpp"
#include "fit_search.hpp"
#include "paragraphs.hpp"
#include "pdf-typeset/flow.hpp"
#include "percent.hpp"
#include "shape_renderers.hpp"
#include "text_box.hpp"

namespace deckforge::render {
namespace {

// The most columns the application offers; more would leave each too
// narrow to hold a letter, and every column costs a pass of the flow.
constexpr std::int32_t max_columns = 16;
// The file's line-spacing reduction is at most 20 % from the application;
// past 90 % lines would sit on top of one another.
constexpr double max_spacing_reduction = 0.9;

// A multiple line spacing less the share the file's autofit took off.
void reduce_line_spacing(std::vector<typeset::ParagraphBlock>& paragraphs, std::int64_t reduction) {
    const double kept = 1.0 - std::clamp(fraction_of(reduction), 0.0, max_spacing_reduction);
    for (typeset::ParagraphBlock& block : paragraphs) {
        if (block.line_spacing.kind == typeset::LineSpacingKind::Multiple) block.line_spacing.value *= kept;
    }
}

// The box of the same centre with its width and height swapped.
PlacedBox turned_quarter(const PlacedBox& box) {
    const double cx = (box.x0 + box.x1) / 2.0, cy = (box.y0 + box.y1) / 2.0;
    const double half_w = box.height() / 2.0, half_h = box.width() / 2.0;
    return {cx - half_w, cy - half_h, cx + half_w, cy + half_h};
}

}  // namespace

void render_text_body(typeset::DocumentContext& context, RenderState& state, const Transform& transform,
                      const ResolvedBody& body, const Placement& placement, Items& items,
                      const std::optional<ResolvedShadow>& shape_shadow) {
    if (!transform.frame) return;

    // Vertical text is laid out in the frame turned a quarter: its lines run
    // down the shape (up it for vert270), the first one at the right, and
    // its insets are the turned text's own.
    const double quarter = body.vertical == VerticalText::Horizontal  ? 0.0
                           : body.vertical == VerticalText::Vertical270 ? 270.0
                                                                         : 90.0;
    PlacedBox outer = placed_box(*transform.frame, placement);
    if (quarter != 0.0) outer = turned_quarter(outer);
    const PlacedBox inner =
        inset_box(outer, {body.inset_left, body.inset_top, body.inset_right, body.inset_bottom});
    report_dropped_tab_stops(state, body.paragraphs);
    if (body.columns > max_columns) report_feature_once(state, "text-columns", "numCol 栏数过多;按 16 栏排版");

    NumberCounters counters;
    typeset::TextFrame frame;
    frame.x0 = inner.x0;
    frame.y0 = inner.y0;
    frame.x1 = inner.x1;
    frame.y1 = inner.y1;
    const RunSurroundings surroundings{inner, shape_shadow};
    frame.paragraphs = build_paragraphs(body.paragraphs, counters, &surroundings);
    frame.wrap = body.wrap;
    frame.anchor = frame_anchor(body.anchor);
    frame.center_block = body.anchor_ctr;
    // Stacked text: east Asian characters stand upright down the line
    // (every character in WordArt's stacking), the rest lie along it.
    if (body.vertical == VerticalText::EastAsianVertical || body.vertical == VerticalText::MongolianVertical) {
        frame.upright = typeset::Upright::EastAsian;
    } else if (body.vertical == VerticalText::WordArtVertical) {
        frame.upright = typeset::Upright::All;
    }
    // The text turns with its shape, and by its own angle on top.
    frame.rotation = (static_cast<double>(transform.rotation) + body.rotation) / angle_units_per_degree + quarter;
    frame.columns = static_cast<std::uint32_t>(std::clamp(body.columns, 1, max_columns));
    // Like the insets, the gap is page points whatever the placement's scale.
    frame.column_gap = static_cast<double>(body.column_spacing) / emu_per_point;
    if (const auto* normal = std::get_if<NormAutofit>(&body.autofit)) {
        if (normal->font_scale || normal->line_spacing_reduction) {
            // What the application worked out when it saved the file: the
            // frame still shrinks the text further should our fonts run longer.
            frame.font_scale = fraction_of(normal->font_scale.value_or(static_cast<std::int64_t>(percent_unit)));
            if (normal->line_spacing_reduction) reduce_line_spacing(frame.paragraphs, *normal->line_spacing_reduction);
        } else {
            const typeset::Columns columns{frame.columns, frame.column_gap};
            frame.paragraphs = fit_paragraphs(context, std::move(frame.paragraphs), inner.width(), inner.height(),
                                              frame.wrap, columns);
        }
    }

    Items laid = typeset::layout_frame(context, frame);
    items.insert(items.end(), std::make_move_iterator(laid.begin()), std::make_move_iterator(laid.end()));
}

}  // namespace deckforge::render
