/*
 * Renders tables and quotes as Markdown text. needs_html chooses between two table forms:
 * html_table writes td elements with spans and takes each cell's content from a caller callback,
 * while pipe_table takes cell strings already escaped. Neither escapes cell text itself;
 * escape_html is for callers building HTML content.
 */
#include "markdown_blocks.hpp"

#include <algorithm>
#include <cstddef>

#include "shape_text.hpp"

namespace deckforge {

namespace {

// Both loops share `first`, so padding cells for columns the row lacks continue the same row after
// its real cells.
std::string pipe_line(const std::vector<std::string>& cells, std::size_t columns) {
    std::string line = "| ";
    bool first = true;
    for (const auto& cell : cells) append_joined(line, first, " | ", cell);
    for (std::size_t i = cells.size(); i < columns; ++i) append_joined(line, first, " | ", "");
    line += " |";
    return line;
}

}  // namespace

bool needs_html(const Table& table) {
    for (const auto& row : table.rows) {
        for (const auto& cell : row.cells) {
            // A table with no rows, or one whose cells all have spans of 0 or 1 and no merge,
            // stays a pipe table.
            if (cell.col_span > 1 || cell.row_span > 1 || cell.merged) return true;
        }
    }
    return false;
}

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Quotes pass through unchanged; html_table only ever writes numeric attribute values.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string html_table(const Table& table, const std::function<std::string(const TableCell&)>& content) {
    std::string out = "<table>";
    for (const auto& row : table.rows) {
        out += "\n  <tr>";
        for (const auto& cell : row.cells) {
            // A covered cell gets no td at all, because the spanning cell's colspan or rowspan
            // already claims its place.
            if (cell.merged) continue;
            out += "\n    <td";
            if (cell.col_span > 1) out += " colspan=\"" + std::to_string(cell.col_span) + "\"";
            if (cell.row_span > 1) out += " rowspan=\"" + std::to_string(cell.row_span) + "\"";
            out += ">";
            out += content(cell);
            out += "</td>";
        }
        out += "\n  </tr>";
    }
    out += "\n</table>";
    return out;
}

std::string pipe_table(const std::vector<std::vector<std::string>>& rows) {
    std::size_t columns = 0;
    for (const auto& row : rows) columns = std::max(columns, row.size());
    if (columns == 0) return {};
    std::string out;
    bool first_line = true;
    for (const auto& row : rows) {
        // This is read before the call, since first_line is handed to append_joined. The separator
        // row of "---" cells follows only the first row.
        const bool header = first_line;
        append_joined(out, first_line, "\n", pipe_line(row, columns));
        if (header) {
            out += "\n";
            out += pipe_line(std::vector<std::string>(columns, "---"), columns);
        }
    }
    return out;
}

std::string quote_lines(std::string_view text) {
    std::string out;
    bool first = true;
    for (;;) {
        const auto end = text.find('\n');
        append_joined(out, first, "\n", "> ");
        out += text.substr(0, end);
        if (end == std::string_view::npos) return out;
        text.remove_prefix(end + 1);
    }
}

}  // namespace deckforge
