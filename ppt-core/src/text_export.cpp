/*
 * Renders parsed slides as plain text or Markdown. Both outputs walk each slide's shapes in order,
 * taking text from shapes with a text body and from tables, and descending into groups. The
 * plain-text path joins each shape's text with newlines through a shared first flag. The Markdown
 * path feeds paragraphs and tables into a MarkdownSlide, whose heading_written flag makes the
 * first non-blank paragraph of a slide its heading. Slide numbers are one-based, and notes are
 * added only when they are not blank.
 */
#include "ppt-core/text_export.hpp"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <variant>

#include "markdown_blocks.hpp"
#include "notes.hpp"
#include "shape_text.hpp"

namespace deckforge {

namespace {

// Concatenates in place; avoids a temporary string per piece.
void append(std::string& out, std::initializer_list<std::string_view> pieces) {
    for (const auto piece : pieces) out += piece;
}

// Groups nest only as deep as the XML reader allows elements to nest, so
// plain recursion is bounded here and in the Markdown walk below.
void collect_entries(const std::vector<Shape>& shapes, std::string& out, bool& first) {
    // first is shared through the recursion, so a group's children join the same newline-separated
    // list as their siblings; shapes whose text is empty add nothing.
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

std::string escape_gfm_cell(std::string_view text) {
    std::string bars_escaped;
    // Bars are escaped and newlines become <br>, so each cell stays on one row of the pipe table:
    // "a|b\nc" becomes "a\|b<br>c".
    append_replacing(bars_escaped, text, '|', "\\|");
    std::string out;
    append_replacing(out, bars_escaped, '\n', "<br>");
    return out;
}

std::string html_cell(const TableCell& cell) { return escape_html(cell_text(cell)); }

std::string gfm_table(const Table& table) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(table.rows.size());
    for (const auto& row : table.rows) {
        std::vector<std::string> cells;
        cells.reserve(row.cells.size());
        for (const auto& cell : row.cells) cells.push_back(escape_gfm_cell(cell_text(cell)));
        rows.push_back(std::move(cells));
    }
    return pipe_table(rows);
}

void markdown_body(const TextBody& body, MarkdownSlide& slide) {
    for (const auto& paragraph : body.paragraphs) {
        const std::string text = paragraph_text(paragraph);
        if (is_blank(text)) continue;
        // The heading flag lives on the slide, not the body, so only the first non-blank paragraph
        // among all of the slide's shapes becomes a heading, whatever its level.
        if (!slide.heading_written) {
            std::string block = "### ";
            block += text;
            slide.add_block(block);
            slide.heading_written = true;
        } else if (paragraph.level == 0) {
            slide.add_block(text);
        } else {
            std::string block;
            // Level n adds n-1 two-space indents: level 1 gives "- " and level 3 gives "    - ".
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
            // Tables for which needs_html holds are written as HTML, with each cell escaped by
            // html_cell. Any other table becomes a pipe table, which is skipped when empty.
            if (needs_html(table->table)) {
                slide.add_block(html_table(table->table, html_cell));
            } else if (std::string block = gfm_table(table->table); !block.empty()) {
                slide.add_block(block);
            }
        } else if (const auto* group = std::get_if<GroupShape>(&shape.value)) {
            markdown_shapes(group->children, slide);
        }
    }
}

}  // namespace

std::string slide_text(const SlideRecord& slide) {
    std::string text;
    bool first = true;
    collect_entries(slide.shapes, text, first);
    return text;
}

std::string presentation_text(const SlideList& slides) {
    std::string out;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        // Slides are separated by a blank line, and every slide gets its header even when it has
        // no text; the second slide's header reads "--- slide 2 ---".
        if (i > 0) out += "\n\n";
        append(out, {"--- slide ", std::to_string(i + 1), " ---"});
        const std::string text = slide_text(slides[i]);
        if (!text.empty()) append(out, {"\n", text});
        if (has_text(slides[i].notes)) append(out, {"\n\nNotes:\n", *slides[i].notes});
    }
    return out;
}

std::string presentation_markdown(const SlideList& slides) {
    std::string out;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        if (i > 0) out += "\n\n";
        MarkdownSlide slide;
        append(slide.out, {"## Slide ", std::to_string(i + 1)});
        markdown_shapes(slides[i].shapes, slide);
        // Notes follow a "> Notes:" line, with their lines passed through quote_lines.
        if (has_text(slides[i].notes)) append(slide.out, {"\n\n> Notes:\n", quote_lines(*slides[i].notes)});
        out += slide.out;
    }
    return out;
}

}  // namespace deckforge
