// Table parser. Validation contract:
//  - elements are matched by local name; every unrecognised child is skipped
//    with its subtree, so unknown extensions never derail the parse;
//  - grid column widths are signed decimals; a malformed one counts as 0 so
//    that the column still takes its place in the grid;
//  - row heights and cell margins are signed 64-bit decimals; a malformed
//    value leaves the field absent;
//  - spans are unsigned decimals; a malformed span, or one too large for the
//    stored signed 32-bit field, falls back to 1 (a zero span is kept);
//  - nothing is checked for consistency: spans and merge flags are stored as
//    written, covered cells included;
//  - a cell's fill goes through the fill reader shapes use; a fill it cannot
//    read leaves the cell to its table style;
//  - an XML error ends the table: rows completed before it remain, the row
//    and cell that were being read are dropped;
//  - at most kMaxTableCells grid cells are kept (see table.hpp).
#include "table.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "attribute_values.hpp"
#include "colors.hpp"
#include "text_body.hpp"

namespace deckforge {

namespace {

using Event = XmlReader::Event;

std::optional<std::int64_t> i64_attribute(const XmlReader& reader, std::string_view name) {
    const auto text = reader.attribute(name);
    if (!text) return std::nullopt;
    return parse_i64(*text);
}

std::int32_t span_attribute(const XmlReader& reader, std::string_view name) {
    const auto text = reader.attribute(name);
    if (!text) return 1;
    const auto value = parse_u32(*text);
    if (!value || *value > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) return 1;
    return static_cast<std::int32_t>(*value);
}

bool on_off_attribute(const XmlReader& reader, std::string_view name) {
    const auto text = reader.attribute(name);
    return text && parse_on_off(*text);
}

// tblPr: the flags that switch on parts of the style, and the style id.
void parse_table_properties(XmlReader& reader, Table& table) {
    table.first_row = on_off_attribute(reader, "firstRow");
    table.last_row = on_off_attribute(reader, "lastRow");
    table.first_col = on_off_attribute(reader, "firstCol");
    table.last_col = on_off_attribute(reader, "lastCol");
    table.band_row = on_off_attribute(reader, "bandRow");
    table.band_col = on_off_attribute(reader, "bandCol");
    if (reader.event() != Event::StartElement) return;
    while (next_child(reader)) {
        if (reader.local_name() == "tableStyleId") {
            table.style_id = read_element_text(reader);
        } else {
            reader.skip_element();
        }
    }
}

void parse_grid(XmlReader& reader, std::vector<std::int64_t>& widths) {
    if (reader.event() != Event::StartElement) return;
    while (next_child(reader)) {
        if (reader.local_name() != "gridCol") {
            reader.skip_element();
            continue;
        }
        const std::int64_t width = i64_attribute(reader, "w").value_or(0);
        if (!reader.skip_element()) break;
        if (widths.size() < kMaxTableCells) widths.push_back(width);
    }
}

void parse_cell_properties(XmlReader& reader, TableCell& cell) {
    cell.margin_left = i64_attribute(reader, "marL");
    cell.margin_right = i64_attribute(reader, "marR");
    cell.margin_top = i64_attribute(reader, "marT");
    cell.margin_bottom = i64_attribute(reader, "marB");
    if (const auto anchor = reader.attribute("anchor")) cell.anchor = std::string(*anchor);
    if (reader.event() != Event::StartElement) return;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "lnL") {
            cell.border_left = parse_line(reader);
        } else if (name == "lnR") {
            cell.border_right = parse_line(reader);
        } else if (name == "lnT") {
            cell.border_top = parse_line(reader);
        } else if (name == "lnB") {
            cell.border_bottom = parse_line(reader);
        } else if (name == "lnTlToBr") {
            cell.border_tl_br = parse_line(reader);
        } else if (name == "lnBlToTr") {
            cell.border_bl_tr = parse_line(reader);
        } else if (name == "solidFill" || name == "gradFill" || name == "blipFill" || name == "noFill") {
            // A later fill replaces an earlier one; one we cannot read
            // leaves the style's.
            if (auto fill = parse_fill(name, reader)) cell.fill = std::move(fill);
        } else {
            reader.skip_element();
        }
    }
}

TableCell parse_cell(XmlReader& reader) {
    TableCell cell;
    cell.col_span = span_attribute(reader, "gridSpan");
    cell.row_span = span_attribute(reader, "rowSpan");
    cell.merged = on_off_attribute(reader, "hMerge") || on_off_attribute(reader, "vMerge");
    if (reader.event() != Event::StartElement) return cell;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "tcPr") {
            parse_cell_properties(reader, cell);
        } else if (name == "txBody") {
            // The body properties belong to the cell's frame, which the
            // table draws from tcPr; only the paragraphs are kept.
            cell.paragraphs = parse_text_body(reader).paragraphs;
        } else {
            reader.skip_element();
        }
    }
    return cell;
}

// `columns` is the grid's width, the usual number of cells in a row; cells
// beyond `max_cells` are skipped.
TableRow parse_row(XmlReader& reader, std::size_t columns, std::size_t max_cells) {
    TableRow row;
    row.cells.reserve(columns);
    row.height = i64_attribute(reader, "h");
    if (reader.event() != Event::StartElement) return row;
    while (next_child(reader)) {
        if (reader.local_name() != "tc" || row.cells.size() >= max_cells) {
            reader.skip_element();
            continue;
        }
        TableCell cell = parse_cell(reader);
        if (reader.failed()) break;
        row.cells.push_back(std::move(cell));
    }
    return row;
}

}  // namespace

Table parse_table(XmlReader& reader) {
    Table table;
    std::size_t widest = 0;  // the widest row kept so far
    if (reader.event() != Event::StartElement) return table;
    while (next_child(reader)) {
        const auto name = reader.local_name();
        if (name == "tblPr") {
            parse_table_properties(reader, table);
        } else if (name == "tblGrid") {
            parse_grid(reader, table.col_widths);
        } else if (name == "tr") {
            // Room for one more row only if every row so far still fits.
            const std::size_t widest_allowed = kMaxTableCells / (table.rows.size() + 1);
            if (widest > widest_allowed) {
                reader.skip_element();
                continue;
            }
            TableRow row = parse_row(reader, std::min<std::size_t>(table.col_widths.size(), 64), widest_allowed);
            if (reader.failed()) break;
            widest = std::max(widest, row.cells.size());
            table.rows.push_back(std::move(row));
        } else {
            reader.skip_element();
        }
    }
    return table;
}

}  // namespace deckforge
