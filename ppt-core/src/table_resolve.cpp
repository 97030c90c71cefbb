// Table cells resolved for drawing: the table style's parts, switched on by
// the table's flags, give fills, borders and text looks, and the cell's own
// properties override them. Precedence, lowest first: the whole table, row
// bands, column bands, the first and last columns, the first and last rows,
// the corner cells, then the cell itself. A part's outer sides apply on the
// edges of the area it covers and its inside lines between the cells in it.
#include "table_resolve.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "drawing_values.hpp"
#include "paragraph_resolve.hpp"
#include "table_styles.hpp"

namespace deckforge {

namespace {

// Precedence of what the cell says itself, above every style part.
constexpr std::uint8_t kOwnPrecedence = 6;

// Cells [r0, r1) x [c0, c1).
struct Area {
    std::size_t r0 = 0;
    std::size_t r1 = 0;
    std::size_t c0 = 0;
    std::size_t c1 = 0;
};

// A style part with its fill and sides resolved once for the whole table.
struct PreparedPart {
    const TableStylePart* part = nullptr;
    std::optional<ResolvedFill> fill;
    // Per TableEdge: unset when the part says nothing about that side; a set
    // side without a line is explicitly none.
    std::array<std::optional<std::optional<ResolvedLine>>, kTableEdgeCount> sides;
};
using PreparedParts = std::array<PreparedPart, kTablePartCount>;

// A style part that applies to a cell, with the area it covers.
struct AppliedPart {
    const PreparedPart* part = nullptr;
    Area area;
    std::uint8_t precedence = 0;
};

// Where a cell sits: grid rows and columns it covers, and the table's size.
struct CellPlace {
    std::size_t row = 0;
    std::size_t column = 0;
    std::size_t row_end = 0;     // past the last row it covers
    std::size_t column_end = 0;  // past the last column it covers
    std::size_t rows = 0;
    std::size_t columns = 0;
};

// The six sides a cell draws: its four edges and its two diagonals. A
// part's inside lines land on the edges between the cells it covers.
enum Side : std::size_t { kLeft, kRight, kTop, kBottom, kTlBr, kBlTr, kSideCount };

// A side the style or the cell has set: a line, or explicitly none.
struct SideState {
    std::optional<ResolvedLine> line;
    std::uint8_t precedence = 0;  // 0: not set
};

struct CellLook {
    std::optional<ResolvedFill> fill;
    std::array<SideState, kSideCount> sides;
    TableStyleText text;
};

std::optional<ResolvedLine> resolve_own_border(const Line& border, const SlideContext& context) {
    if (border.no_fill) return std::nullopt;
    if (auto line = resolve_line(std::optional<Line>(border), std::nullopt, context.color_map, context.theme)) {
        return line;
    }
    // A border element with neither colour nor width still marks a border;
    // the renderer draws it with its default pen rather than dropping it.
    return ResolvedLine{std::nullopt, line_dash(border.dash), std::nullopt};
}

std::optional<ResolvedLine> resolve_style_line(const TableStyleLine& line, const SlideContext& context) {
    if (const auto* own = std::get_if<Line>(&line)) return resolve_own_border(*own, context);
    return resolve_line(std::nullopt, std::get<StyleRef>(line), context.color_map, context.theme);
}

ResolvedFill resolve_style_fill(const TableStyleFill& fill, const SlideContext& context) {
    if (const auto* own = std::get_if<Fill>(&fill)) return resolve_fill(*own, std::nullopt, context.color_map, context.theme);
    return resolve_fill(std::nullopt, std::get<StyleRef>(fill), context.color_map, context.theme);
}

PreparedParts prepare_parts(const TableStyle& style, const SlideContext& context) {
    PreparedParts prepared;
    for (std::size_t i = 0; i < kTablePartCount; ++i) {
        if (!style.parts[i]) continue;
        const TableStylePart& part = *style.parts[i];
        PreparedPart& out = prepared[i];
        out.part = &part;
        if (part.fill) out.fill = resolve_style_fill(*part.fill, context);
        for (std::size_t edge = 0; edge < kTableEdgeCount; ++edge) {
            if (part.borders[edge]) out.sides[edge] = resolve_style_line(*part.borders[edge], context);
        }
    }
    return prepared;
}

// The style parts that reach a cell, lowest precedence first; at most one
// of each group.
using AppliedParts = std::vector<AppliedPart>;

AppliedParts applied_parts(const PreparedParts& style, const Table& table, const CellPlace& at) {
    AppliedParts parts;
    const auto add = [&](TablePart kind, Area area, std::uint8_t precedence) {
        const PreparedPart& part = style[static_cast<std::size_t>(kind)];
        if (part.part != nullptr) parts.push_back({&part, area, precedence});
    };
    const std::size_t rows = at.rows;
    const std::size_t columns = at.columns;
    const bool in_first_row = table.first_row && at.row == 0;
    const bool in_last_row = table.last_row && at.row_end == rows;
    const bool in_first_col = table.first_col && at.column == 0;
    const bool in_last_col = table.last_col && at.column_end == columns;

    add(TablePart::WholeTable, {0, rows, 0, columns}, 1);
    // Bands are counted from the first row or column that is not a header
    // or total.
    if (table.band_row && !in_first_row && !in_last_row) {
        const std::size_t first = table.first_row ? 1 : 0;
        const bool odd = ((at.row - first) % 2) == 1;
        add(odd ? TablePart::Band2H : TablePart::Band1H, {at.row, at.row_end, 0, columns}, 2);
    }
    if (table.band_col && !in_first_col && !in_last_col) {
        const std::size_t first = table.first_col ? 1 : 0;
        const bool odd = ((at.column - first) % 2) == 1;
        add(odd ? TablePart::Band2V : TablePart::Band1V, {0, rows, at.column, at.column_end}, 2);
    }
    if (in_first_col) add(TablePart::FirstCol, {0, rows, 0, 1}, 3);
    if (in_last_col) add(TablePart::LastCol, {0, rows, columns - 1, columns}, 3);
    if (in_first_row) add(TablePart::FirstRow, {0, 1, 0, columns}, 4);
    if (in_last_row) add(TablePart::LastRow, {rows - 1, rows, 0, columns}, 4);
    const Area corner{at.row, at.row_end, at.column, at.column_end};
    if (in_first_row && in_last_col) add(TablePart::NeCell, corner, 5);
    if (in_first_row && in_first_col) add(TablePart::NwCell, corner, 5);
    if (in_last_row && in_last_col) add(TablePart::SeCell, corner, 5);
    if (in_last_row && in_first_col) add(TablePart::SwCell, corner, 5);
    return parts;
}

void set_side(SideState& side, const std::optional<std::optional<ResolvedLine>>& line, std::uint8_t precedence) {
    if (!line) return;
    side.line = *line;
    side.precedence = precedence;
}

void apply_part(CellLook& look, const AppliedPart& applied, const CellPlace& at) {
    const PreparedPart& part = *applied.part;
    const auto side = [&](TableEdge edge) -> const std::optional<std::optional<ResolvedLine>>& {
        return part.sides[static_cast<std::size_t>(edge)];
    };
    const Area& area = applied.area;
    const std::uint8_t precedence = applied.precedence;
    set_side(look.sides[kLeft], side(at.column <= area.c0 ? TableEdge::Left : TableEdge::InsideV), precedence);
    set_side(look.sides[kRight], side(at.column_end >= area.c1 ? TableEdge::Right : TableEdge::InsideV), precedence);
    set_side(look.sides[kTop], side(at.row <= area.r0 ? TableEdge::Top : TableEdge::InsideH), precedence);
    set_side(look.sides[kBottom], side(at.row_end >= area.r1 ? TableEdge::Bottom : TableEdge::InsideH), precedence);
    set_side(look.sides[kTlBr], side(TableEdge::TopLeftToBottomRight), precedence);
    set_side(look.sides[kBlTr], side(TableEdge::BottomLeftToTopRight), precedence);
    if (part.fill) look.fill = part.fill;
    const TableStyleText& text = part.part->text;
    if (text.bold) look.text.bold = text.bold;
    if (text.italic) look.text.italic = text.italic;
    if (text.color) look.text.color = text.color;
    // A part's fontRef or font replaces the font an earlier part named.
    if (text.font || text.typefaces) {
        look.text.font = text.font;
        look.text.typefaces = text.typefaces;
    }
}

void apply_own_side(SideState& side, const Boxed<Line>& border, const SlideContext& context) {
    if (!border) return;
    side.line = resolve_own_border(*border, context);
    side.precedence = kOwnPrecedence;
}

std::optional<ResolvedBorder> border_of(const SideState& side) {
    if (!side.line) return std::nullopt;
    return ResolvedBorder{*side.line, side.precedence};
}

// The style's text look as the last entry of a cell's list-style chain:
// above the master's and the presentation's defaults, below what the
// paragraph and its runs say.
ListStyle text_list_style(const TableStyleText& text) {
    ListStyle style;
    ParagraphProperties& properties = style.default_level.emplace();
    properties.default_run.bold = text.bold;
    properties.default_run.italic = text.italic;
    if (text.typefaces) {
        properties.default_run.latin = text.typefaces->latin;
        properties.default_run.ea = text.typefaces->ea;
        properties.default_run.cs = text.typefaces->cs;
    }
    if (text.color) {
        properties.default_run.color = text.color;
    } else if (text.font && text.font->color) {
        properties.default_run.color = text.font->color;
    }
    return style;
}

struct TableEnvironment {
    const SlideContext& context;
    const PreparedParts* style = nullptr;  // null without a style
};

ResolvedCell resolve_cell(const TableCell& cell, const Table& table, const CellPlace& at,
                          const TableEnvironment& environment) {
    const SlideContext& context = environment.context;
    CellLook look;
    if (environment.style != nullptr && !cell.merged) {
        for (const AppliedPart& part : applied_parts(*environment.style, table, at)) apply_part(look, part, at);
    }
    if (cell.fill) look.fill = resolve_fill(*cell.fill, std::nullopt, context.color_map, context.theme);
    apply_own_side(look.sides[kLeft], cell.border_left, context);
    apply_own_side(look.sides[kRight], cell.border_right, context);
    apply_own_side(look.sides[kTop], cell.border_top, context);
    apply_own_side(look.sides[kBottom], cell.border_bottom, context);
    apply_own_side(look.sides[kTlBr], cell.border_tl_br, context);
    apply_own_side(look.sides[kBlTr], cell.border_bl_tr, context);

    const ListStyle style_text = text_list_style(look.text);
    const ListStyleChain chain{context.text_styles != nullptr ? &context.text_styles->other : nullptr,
                               context.default_text_style, &style_text};
    // The style's fontRef names the theme font to fall back on; its colour
    // has gone into the list style above.
    std::optional<FontRef> font;
    if (look.text.font) font = FontRef{look.text.font->idx, std::nullopt};
    const TextEnvironment text_environment{&context.color_map, context.theme, font ? &*font : nullptr,
                                           context.slide_number};

    ResolvedCell out;
    out.paragraphs = resolve_paragraphs(cell.paragraphs, chain, text_environment);
    out.col_span = cell.col_span;
    out.row_span = cell.row_span;
    out.merged = cell.merged;
    if (look.fill) out.fill = *look.fill;
    out.margin_left = cell.margin_left.value_or(out.margin_left);
    out.margin_right = cell.margin_right.value_or(out.margin_right);
    out.margin_top = cell.margin_top.value_or(out.margin_top);
    out.margin_bottom = cell.margin_bottom.value_or(out.margin_bottom);
    out.anchor = text_anchor(cell.anchor);
    out.border_left = border_of(look.sides[kLeft]);
    out.border_right = border_of(look.sides[kRight]);
    out.border_top = border_of(look.sides[kTop]);
    out.border_bottom = border_of(look.sides[kBottom]);
    out.border_tl_br = border_of(look.sides[kTlBr]);
    out.border_bl_tr = border_of(look.sides[kBlTr]);
    return out;
}

std::size_t clamped_span(std::int32_t span, std::size_t remaining) {
    return std::min(static_cast<std::size_t>(std::max(span, 1)), remaining);
}

// The grid's width: its columns, or without a grid the widest row, as the
// renderer lays the table out.
std::size_t column_count(const Table& table) {
    if (!table.col_widths.empty()) return table.col_widths.size();
    std::size_t widest = 0;
    for (const TableRow& row : table.rows) widest = std::max(widest, row.cells.size());
    return widest;
}

}  // namespace

ResolvedTable resolve_table(const TableShape& shape, const SlideContext& context) {
    const Table& table = shape.table;
    std::optional<TableStyle> builtin;
    const TableStyle* style = nullptr;
    if (table.style_id) style = find_table_style(context.table_styles, *table.style_id, builtin);
    std::optional<PreparedParts> prepared;
    if (style != nullptr) prepared = prepare_parts(*style, context);
    const TableEnvironment environment{context, prepared ? &*prepared : nullptr};

    ResolvedTable out;
    out.transform = shape.transform.value_or(Transform{});
    out.col_widths = table.col_widths;
    out.style_id = table.style_id;
    out.style_applied = style != nullptr;
    if (style != nullptr && style->background) out.background = resolve_style_fill(*style->background, context);

    CellPlace at;
    at.rows = table.rows.size();
    at.columns = column_count(table);
    out.rows.reserve(table.rows.size());
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const TableRow& row = table.rows[r];
        ResolvedRow resolved{row.height, {}};
        resolved.cells.reserve(row.cells.size());
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
            const TableCell& cell = row.cells[c];
            at.row = r;
            at.column = c;
            // Cells past the grid are not drawn; their look does not matter.
            at.row_end = r + clamped_span(cell.row_span, at.rows - r);
            at.column_end = c < at.columns ? c + clamped_span(cell.col_span, at.columns - c) : c + 1;
            resolved.cells.push_back(resolve_cell(cell, table, at, environment));
        }
        out.rows.push_back(std::move(resolved));
    }
    return out;
}

}  // namespace deckforge
