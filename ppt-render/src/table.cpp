#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "fill.hpp"
#include "paragraphs.hpp"
#include "picture_fill.hpp"
#include "pdf-typeset/flow.hpp"
#include "shape_outline.hpp"
#include "shape_renderers.hpp"
#include "stroke.hpp"
#include "text_box.hpp"

namespace deckforge::render {
namespace {

// A cell that draws: where it sits, what it spans and its paragraphs, built
// and measured once so that large tables stay linear in their cell count.
struct PlannedCell {
    const ResolvedCell* cell = nullptr;
    std::size_t row = 0;
    std::size_t column = 0;
    std::size_t row_span = 1;
    std::size_t column_span = 1;
    std::vector<typeset::ParagraphBlock> paragraphs;
    double required_height = 0.0;
};

Insets cell_insets(const ResolvedCell& cell) {
    return {cell.margin_left, cell.margin_top, cell.margin_right, cell.margin_bottom};
}

// Column widths in points; empty when the table has no columns to draw.
std::vector<double> column_widths(RenderState& state, const ResolvedTable& table, double width) {
    if (!table.col_widths.empty()) {
        const std::size_t count = table.col_widths.size();
        double total = 0.0;
        for (std::int64_t grid_width : table.col_widths) total += static_cast<double>(grid_width);
        std::vector<double> widths;
        widths.reserve(count);
        for (std::int64_t grid_width : table.col_widths) {
            widths.push_back(total > 0.0 ? width * static_cast<double>(grid_width) / total
                                         : width / static_cast<double>(count));
        }
        return widths;
    }
    std::size_t count = 0;
    for (const ResolvedRow& row : table.rows) count = std::max(count, row.cells.size());
    if (count == 0) return {};
    state.degradations.push_back({typeset::degrade::FeatureDegraded{
        "table-grid", "tblGrid 列宽缺失;按最大行格数等分表宽降级"}});
    return std::vector<double>(count, width / static_cast<double>(count));
}

std::vector<double> edges(double start, const std::vector<double>& sizes) {
    std::vector<double> out;
    out.reserve(sizes.size() + 1);
    out.push_back(start);
    for (double size : sizes) out.push_back(out.back() + size);
    return out;
}

std::size_t clamped_span(std::int32_t span, std::size_t remaining) {
    return std::min(static_cast<std::size_t>(std::max(span, 1)), remaining);
}

std::vector<PlannedCell> plan_cells(typeset::DocumentContext& context, const ResolvedTable& table,
                                    const std::vector<double>& column_edges) {
    const std::size_t columns = column_edges.size() - 1;
    const std::size_t rows = table.rows.size();
    std::vector<PlannedCell> planned;
    for (std::size_t r = 0; r < rows; ++r) {
        const std::vector<ResolvedCell>& cells = table.rows[r].cells;
        // Cells past the last grid column have nowhere to go.
        for (std::size_t c = 0; c < cells.size() && c < columns; ++c) {
            const ResolvedCell& cell = cells[c];
            if (cell.merged) continue;
            PlannedCell plan;
            plan.cell = &cell;
            plan.row = r;
            plan.column = c;
            plan.column_span = clamped_span(cell.col_span, columns - c);
            plan.row_span = clamped_span(cell.row_span, rows - r);
            NumberCounters counters;
            plan.paragraphs = build_paragraphs(cell.paragraphs, counters);
            const PlacedBox inner =
                inset_box({column_edges[c], 0.0, column_edges[c + plan.column_span], 0.0}, cell_insets(cell));
            const double width = std::max(std::abs(inner.width()), 1.0);
            plan.required_height = typeset::measure_paragraphs(context, plan.paragraphs, width, true).height +
                                   static_cast<double>(cell.margin_top + cell.margin_bottom) / emu_per_point;
            planned.push_back(std::move(plan));
        }
    }
    return planned;
}

// Row heights: the stored heights shared out over the frame height (or the
// frame height in equal parts), grown until every cell's text fits.
std::vector<double> row_heights(const ResolvedTable& table, double height, const std::vector<PlannedCell>& cells) {
    const std::size_t rows = table.rows.size();
    double total = 0.0;
    bool all_set = true;
    for (const ResolvedRow& row : table.rows) {
        if (row.height) {
            total += static_cast<double>(*row.height);
        } else {
            all_set = false;
        }
    }
    std::vector<double> heights(rows);
    for (std::size_t r = 0; r < rows; ++r) {
        heights[r] = all_set && total > 0.0 ? static_cast<double>(*table.rows[r].height) / total * height
                                            : height / static_cast<double>(rows);
    }
    for (const PlannedCell& cell : cells) {
        if (cell.row_span == 1) heights[cell.row] = std::max(heights[cell.row], cell.required_height);
    }
    for (const PlannedCell& cell : cells) {
        if (cell.row_span == 1) continue;
        double spanned = 0.0;
        for (std::size_t r = cell.row; r < cell.row + cell.row_span; ++r) spanned += heights[r];
        if (spanned >= cell.required_height) continue;
        const double share = (cell.required_height - spanned) / static_cast<double>(cell.row_span);
        for (std::size_t r = cell.row; r < cell.row + cell.row_span; ++r) heights[r] += share;
    }
    return heights;
}

// A picture is laid in the cell as in a shape and clipped to the cell.
void append_fill(typeset::DocumentContext& context, RenderState& state, const ResolvedFill& fill,
                 const PlacedBox& box, const Placement& placement, Items& items) {
    if (const auto* picture = std::get_if<ResolvedPictureFill>(&fill)) {
        if (const auto layer = picture_layer(context, state, *picture)) {
            items.push_back(picture_layer_item(*layer, box, box_outline(box), placement));
        }
        return;
    }
    auto paint = path_fill(state, fill, box);
    if (!paint) return;
    items.emplace_back().value.emplace<typeset::draw::Path>(box_outline(box), std::nullopt, std::move(*paint));
}

// A border waiting to be drawn, with the precedence of what set it.
struct PendingBorder {
    std::uint8_t precedence = 0;
    typeset::draw::Path path;
};

// Borders are stroked as shape outlines are, keeping their dashes and
// compound bands. Their widths stay page points: a table in a scaled group
// keeps its stroke weight. A gradient spans the cell.
void add_border(std::vector<PendingBorder>& borders, const std::optional<ResolvedBorder>& border,
                const PlacedBox& cell, double x1, double y1, double x2, double y2) {
    if (!border) return;
    typeset::draw::Path path{{typeset::seg::MoveTo{x1, y1}, typeset::seg::LineTo{x2, y2}},
                             build_stroke(border->line, 1.0, cell, 0), std::nullopt};
    borders.push_back({border->precedence, std::move(path)});
}

void add_borders(std::vector<PendingBorder>& borders, const ResolvedCell& cell, const PlacedBox& box) {
    add_border(borders, cell.border_top, box, box.x0, box.y0, box.x1, box.y0);
    add_border(borders, cell.border_bottom, box, box.x0, box.y1, box.x1, box.y1);
    add_border(borders, cell.border_left, box, box.x0, box.y0, box.x0, box.y1);
    add_border(borders, cell.border_right, box, box.x1, box.y0, box.x1, box.y1);
    add_border(borders, cell.border_tl_br, box, box.x0, box.y0, box.x1, box.y1);
    add_border(borders, cell.border_bl_tr, box, box.x0, box.y1, box.x1, box.y0);
}

void draw_text(typeset::DocumentContext& context, PlannedCell& plan, const PlacedBox& box, Items& items) {
    const ResolvedCell& cell = *plan.cell;
    const PlacedBox inner = inset_box(box, cell_insets(cell));
    typeset::TextFrame frame;
    frame.x0 = inner.x0;
    frame.y0 = inner.y0;
    frame.x1 = inner.x1;
    frame.y1 = inner.y1;
    frame.paragraphs = std::move(plan.paragraphs);
    frame.wrap = true;
    frame.anchor = frame_anchor(cell.anchor);
    Items laid = typeset::layout_frame(context, frame);
    items.insert(items.end(), std::make_move_iterator(laid.begin()), std::make_move_iterator(laid.end()));
}

}  // namespace

void render_table(typeset::DocumentContext& context, RenderState& state, const ResolvedTable& table,
                  const Placement& placement, Items& items) {
    if (!table.transform.frame) return;
    if (table.style_id && !table.style_applied) {
        state.degradations.push_back({typeset::degrade::FeatureDegraded{
            "table-style", "tableStyleId 既不在 tableStyles.xml 中也非内置样式;仅绘制直接填充 / 边框"}});
    }
    const PlacedBox frame = placed_box(*table.transform.frame, placement);
    const std::vector<double> widths = column_widths(state, table, frame.width());
    if (widths.empty() || table.rows.empty()) return;

    const std::vector<double> column_edges = edges(frame.x0, widths);
    for (const ResolvedRow& row : table.rows) {
        for (const ResolvedCell& cell : row.cells) report_dropped_tab_stops(state, cell.paragraphs);
    }
    std::vector<PlannedCell> cells = plan_cells(context, table, column_edges);
    const std::vector<double> row_edges = edges(frame.y0, row_heights(table, frame.height(), cells));
    const auto box_of = [&](const PlannedCell& cell) {
        return PlacedBox{column_edges[cell.column], row_edges[cell.row], column_edges[cell.column + cell.column_span],
                         row_edges[cell.row + cell.row_span]};
    };

    // Fills first, then borders, then text: a neighbour's fill must not
    // cover half of a border drawn on the edge they share.
    append_fill(context, state, table.background,
                {column_edges.front(), row_edges.front(), column_edges.back(), row_edges.back()}, placement, items);
    for (const PlannedCell& cell : cells) append_fill(context, state, cell.cell->fill, box_of(cell), placement, items);
    // Where two cells' borders meet, the one set with the higher precedence
    // is drawn last; equal ones keep the order of their cells.
    std::vector<PendingBorder> borders;
    for (const PlannedCell& cell : cells) add_borders(borders, *cell.cell, box_of(cell));
    std::ranges::stable_sort(borders, {}, &PendingBorder::precedence);
    for (PendingBorder& border : borders) items.emplace_back(std::move(border.path));
    for (PlannedCell& cell : cells) draw_text(context, cell, box_of(cell), items);
}

}  // namespace deckforge::render
