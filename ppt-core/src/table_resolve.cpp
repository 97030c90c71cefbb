// Table styles are not applied: cells take only their direct fills and
// borders, and their text the master's other style and the presentation
// default.
#include "table_resolve.hpp"

#include "drawing_values.hpp"
#include "paragraph_resolve.hpp"

namespace deckforge {

namespace {

std::optional<ResolvedLine> resolve_border(const Boxed<Line>& border, const SlideContext& context) {
    if (!border || border->no_fill) return std::nullopt;
    if (auto line = resolve_line(std::optional<Line>(*border), std::nullopt, context.color_map, context.theme)) {
        return line;
    }
    // A border element with neither colour nor width still marks a border;
    // the renderer draws it with its default pen rather than dropping it.
    return ResolvedLine{std::nullopt, line_dash(border->dash), std::nullopt};
}

ResolvedCell resolve_cell(const TableCell& cell, const ListStyleChain& chain, const TextEnvironment& environment,
                          const SlideContext& context) {
    ResolvedCell out;
    out.paragraphs = resolve_paragraphs(cell.paragraphs, chain, environment);
    out.col_span = cell.col_span;
    out.row_span = cell.row_span;
    out.merged = cell.merged;
    if (cell.fill) out.fill = resolve_color(*cell.fill, context.color_map, context.theme);
    out.margin_left = cell.margin_left.value_or(out.margin_left);
    out.margin_right = cell.margin_right.value_or(out.margin_right);
    out.margin_top = cell.margin_top.value_or(out.margin_top);
    out.margin_bottom = cell.margin_bottom.value_or(out.margin_bottom);
    out.anchor = text_anchor(cell.anchor);
    out.border_left = resolve_border(cell.border_left, context);
    out.border_right = resolve_border(cell.border_right, context);
    out.border_top = resolve_border(cell.border_top, context);
    out.border_bottom = resolve_border(cell.border_bottom, context);
    return out;
}

}  // namespace

ResolvedTable resolve_table(const TableShape& shape, const SlideContext& context) {
    const ListStyleChain chain{context.text_styles != nullptr ? &context.text_styles->other : nullptr,
                               context.default_text_style};
    const TextEnvironment environment{&context.color_map, context.theme, nullptr, context.slide_number};

    ResolvedTable out;
    out.transform = shape.transform.value_or(Transform{});
    out.col_widths = shape.table.col_widths;
    out.style_id = shape.table.style_id;
    out.rows.reserve(shape.table.rows.size());
    for (const TableRow& row : shape.table.rows) {
        ResolvedRow resolved{row.height, {}};
        resolved.cells.reserve(row.cells.size());
        for (const TableCell& cell : row.cells) {
            resolved.cells.push_back(resolve_cell(cell, chain, environment, context));
        }
        out.rows.push_back(std::move(resolved));
    }
    return out;
}

}  // namespace deckforge
