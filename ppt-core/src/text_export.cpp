#include "ppt-core/text_export.hpp"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <variant>

#include "notes.hpp"

namespace deckforge {

namespace {

// Concatenates in place; avoids a temporary string per piece.
void append(std::string& out, std::initializer_list<std::string_view> pieces) {
    for (const auto piece : pieces) out += piece;
}

// Appends `piece` to `out`, preceded by `separator` unless it is the first.
void append_joined(std::string& out, bool& first, std::string_view separator, std::string_view piece) {
    if (!first) out += separator;
    out += piece;
    first = false;
}

// The text body of a text-bearing shape, or null.
const TextBody* text_body_of(const Shape& shape) {
    if (const auto* text = std::get_if<TextShape>(&shape.value)) return &text->text_body;
    if (const auto* autoshape = std::get_if<AutoShape>(&shape.value)) {
        return autoshape->text_body ? &*autoshape->text_body : nullptr;
    }
    return nullptr;
}

// Paragraphs with no text at all are dropped; a paragraph holding only a
// line break still counts.
std::string cell_text(const TableCell& cell) {
    std::string text;
    bool first = true;
    for (const auto& paragraph : cell.paragraphs) {
        std::string piece = paragraph_text(paragraph);
        if (!piece.empty()) append_joined(text, first, " ", piece);
    }
    return text;
}

// Cells covered by a merge carry no text of their own.
std::string table_text(const Table& table) {
    std::string text;
    bool first_row = true;
    for (const auto& row : table.rows) {
        std::string line;
        bool first_cell = true;
        for (const auto& cell : row.cells) {
            if (!cell.merged) append_joined(line, first_cell, " | ", cell_text(cell));
        }
        append_joined(text, first_row, "\n", line);
    }
    return text;
}

// Groups nest only as deep as the XML reader allows elements to nest, so
// plain recursion is bounded here and in the Markdown walk below.
void collect_entries(const std::vector<Shape>& shapes, std::string& out, bool& first) {
    for (const auto& shape : shapes) {
        if (const TextBody* body = text_body_of(shape)) {
            const std::string text = paragraphs_text(body->paragraphs);
            if (!text.empty()) append_joined(out, first, "\n", text);
        } else if (const auto* table = std::get_if<TableShape>(&shape.value)) {
            const std::string text = table_text(table->table);
            if (!text.empty()) append_joined(out, first, "\n", text);
        } else if (const auto* group = std::get_if<GroupShape>(&shape.value)) {
            collect_entries(group->children, out, first);
        }
    }
}

bool has_text(const std::optional<std::string>& notes) { return notes && !is_blank(*notes); }

void append_replacing(std::string& out, std::string_view text, char from, std::string_view to) {
    for (const char c : text) {
        if (c == from) {
            out += to;
        } else {
            out += c;
        }
    }
}

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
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

std::string escape_gfm_cell(std::string_view text) {
    std::string bars_escaped;
    append_replacing(bars_escaped, text, '|', "\\|");
    std::string out;
    append_replacing(out, bars_escaped, '\n', "<br>");
    return out;
}

// Pipe tables cannot express spans, so any span or covered cell switches the
// whole table to HTML.
bool needs_html(const Table& table) {
    for (const auto& row : table.rows) {
        for (const auto& cell : row.cells) {
            if (cell.col_span > 1 || cell.row_span > 1 || cell.merged) return true;
        }
    }
    return false;
}

std::string html_table(const Table& table) {
    std::string out = "<table>";
    for (const auto& row : table.rows) {
        out += "\n  <tr>";
        for (const auto& cell : row.cells) {
            if (cell.merged) continue;
            out += "\n    <td";
            if (cell.col_span > 1) append(out, {" colspan=\"", std::to_string(cell.col_span), "\""});
            if (cell.row_span > 1) append(out, {" rowspan=\"", std::to_string(cell.row_span), "\""});
            append(out, {">", escape_html(cell_text(cell)), "</td>"});
        }
        out += "\n  </tr>";
    }
    out += "\n</table>";
    return out;
}

std::string gfm_line(const std::vector<std::string>& cells) {
    std::string line = "| ";
    bool first = true;
    for (const auto& cell : cells) append_joined(line, first, " | ", cell);
    line += " |";
    return line;
}

// Nothing when no row has a cell.
std::string gfm_table(const Table& table) {
    std::size_t columns = 0;
    for (const auto& row : table.rows) columns = std::max(columns, row.cells.size());
    if (columns == 0) return {};

    std::string out;
    bool first_line = true;
    for (const auto& row : table.rows) {
        std::vector<std::string> cells;
        cells.reserve(columns);
        for (const auto& cell : row.cells) cells.push_back(escape_gfm_cell(cell_text(cell)));
        cells.resize(columns);
        const bool header = first_line;
        append_joined(out, first_line, "\n", gfm_line(cells));
        if (header) append(out, {"\n", gfm_line(std::vector<std::string>(columns, "---"))});
    }
    return out;
}

struct MarkdownSlide {
    std::string out;
    bool heading_written = false;

    void add_block(std::string_view block) {
        out += "\n\n";
        out += block;
    }
};

void markdown_body(const TextBody& body, MarkdownSlide& slide) {
    for (const auto& paragraph : body.paragraphs) {
        const std::string text = paragraph_text(paragraph);
        if (is_blank(text)) continue;
        if (!slide.heading_written) {
            std::string block = "### ";
            block += text;
            slide.add_block(block);
            slide.heading_written = true;
        } else if (paragraph.level == 0) {
            slide.add_block(text);
        } else {
            std::string block;
            for (int i = 1; i < paragraph.level; ++i) block += "  ";
            block += "- ";
            block += text;
            slide.add_block(block);
        }
    }
}

void markdown_shapes(const std::vector<Shape>& shapes, MarkdownSlide& slide) {
    for (const auto& shape : shapes) {
        if (const TextBody* body = text_body_of(shape)) {
            markdown_body(*body, slide);
        } else if (const auto* table = std::get_if<TableShape>(&shape.value)) {
            if (needs_html(table->table)) {
                slide.add_block(html_table(table->table));
            } else if (std::string block = gfm_table(table->table); !block.empty()) {
                slide.add_block(block);
            }
        } else if (const auto* group = std::get_if<GroupShape>(&shape.value)) {
            markdown_shapes(group->children, slide);
        }
    }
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

}  // namespace

std::string slide_text(const SlideRecord& slide) {
    std::string text;
    bool first = true;
    collect_entries(slide.shapes, text, first);
    return text;
}

std::string presentation_text(const std::vector<SlideRecord>& slides) {
    std::string out;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        if (i > 0) out += "\n\n";
        append(out, {"--- slide ", std::to_string(i + 1), " ---"});
        const std::string text = slide_text(slides[i]);
        if (!text.empty()) append(out, {"\n", text});
        if (has_text(slides[i].notes)) append(out, {"\n\nNotes:\n", *slides[i].notes});
    }
    return out;
}

std::string presentation_markdown(const std::vector<SlideRecord>& slides) {
    std::string out;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        if (i > 0) out += "\n\n";
        MarkdownSlide slide;
        append(slide.out, {"## Slide ", std::to_string(i + 1)});
        markdown_shapes(slides[i].shapes, slide);
        if (has_text(slides[i].notes)) append(slide.out, {"\n\n> Notes:\n", quote_lines(*slides[i].notes)});
        out += slide.out;
    }
    return out;
}

}  // namespace deckforge
