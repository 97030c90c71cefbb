// Markdown blocks the exports share: tables, as GFM pipe tables or, where
// cells span rows or columns (which pipe tables cannot express), as HTML;
// and block quotes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ppt-core/model.hpp"

namespace deckforge {

// True when any cell spans or is covered by a merge.
bool needs_html(const Table& table);

// "&", "<" and ">" as character references.
std::string escape_html(std::string_view text);

// One td per cell not covered by a merge, with colspan and rowspan; the
// content of each comes from `content`, already escaped for HTML.
std::string html_table(const Table& table, const std::function<std::string(const TableCell&)>& content);

// Cells given already escaped; rows padded to the widest, the first row
// being the header. Nothing when no row has a cell.
std::string pipe_table(const std::vector<std::vector<std::string>>& rows);

// A slide's Markdown as it is written: blocks separated by blank lines, and
// whether the slide has its "###" heading yet.
struct MarkdownSlide {
    std::string out;
    bool heading_written = false;

    void add_block(std::string_view block) {
        out += "\n\n";
        out += block;
    }
};

// "> " before every line of `text`.
std::string quote_lines(std::string_view text);

}  // namespace deckforge
