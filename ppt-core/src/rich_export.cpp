/*
 * Turns a deck into plain text or Markdown, one section per slide, each followed by its speaker
 * notes. slide_content walks a slide's shapes, including group children, into an optional title
 * and an ordered list of text bodies, tables, charts, diagrams and pictures. plain_slide and
 * markdown_slide each render that list, and rich_presentation_text and rich_presentation_markdown
 * join the rendered slides. Charts and diagrams are looked up in the graphic parts by the frame's
 * part name.
 */
#include "ppt-core/rich_export.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "chart_table.hpp"
#include "markdown_blocks.hpp"
#include "markdown_escape.hpp"
#include "notes.hpp"
#include "shape_text.hpp"

namespace deckforge {

namespace {

// What a slide shows, in shape order, with its title taken out.
using SlideItem = std::variant<const TextBody*, const Table*, const Chart*, const Diagram*, const PictureShape*>;

struct SlideContent {
    const TextBody* title = nullptr;
    std::vector<SlideItem> items;
};

// Only text shapes and auto shapes can be title placeholders. A missing placeholder or a missing
// type is not a title, while both title and ctrTitle are.
bool is_title_placeholder(const Shape& shape) {
    const std::optional<Placeholder>* placeholder = nullptr;
    if (const auto* text = std::get_if<TextShape>(&shape.value)) placeholder = &text->placeholder;
    if (const auto* autoshape = std::get_if<AutoShape>(&shape.value)) placeholder = &autoshape->placeholder;
    if (placeholder == nullptr || !*placeholder || !(*placeholder)->ph_type) return false;
    const std::string& type = *(*placeholder)->ph_type;
    return type == "title" || type == "ctrTitle";
}

// True when any paragraph has non-blank text. A body with no paragraphs gives false.
bool shows_text(const TextBody& body) {
    for (const auto& paragraph : body.paragraphs) {
        if (!is_blank(paragraph_text(paragraph))) return true;
    }
    return false;
}

// Groups nest only as deep as the XML reader allows elements to nest, so
// the recursion is bounded.
void collect(const std::vector<Shape>& shapes, const GraphicParts& graphics, SlideContent& content) {
    for (const auto& shape : shapes) {
        if (const TextBody* body = text_body_of(shape)) {
            // Only the first title placeholder with visible text becomes the title. A later one,
            // or an empty one, stays an ordinary item in its place.
            if (content.title == nullptr && is_title_placeholder(shape) && shows_text(*body)) {
                content.title = body;
            } else {
                content.items.emplace_back(body);
            }
        } else if (const auto* table = std::get_if<TableShape>(&shape.value)) {
            content.items.emplace_back(&table->table);
        } else if (const auto* group = std::get_if<GroupShape>(&shape.value)) {
            // Group children are flattened into the same list, keeping their place in shape order.
            collect(group->children, graphics, content);
        } else if (const auto* picture = std::get_if<PictureShape>(&shape.value)) {
            content.items.emplace_back(picture);
        } else if (const auto* frame = std::get_if<GraphicFrameShape>(&shape.value)) {
            // A frame whose part is missing shows nothing, like any missing part.
            if (frame->chart_part) {
                if (const Chart* chart = graphics.chart(*frame->chart_part)) content.items.emplace_back(chart);
            } else if (frame->diagram_part) {
                if (const Diagram* diagram = graphics.diagram(*frame->diagram_part)) content.items.emplace_back(diagram);
            }
        }
    }
}

SlideContent slide_content(const SlideRecord& slide, const GraphicParts& graphics) {
    SlideContent content;
    collect(slide.shapes, graphics, content);
    return content;
}

// Notes written anywhere but the notes' body placeholders (slide numbers,
// headers) are not what the speaker wrote.
const std::string* body_notes(const SlideRecord& slide) {
    // Notes are given only when they are flagged as coming from the body placeholders, are present
    // and are not blank.
    if (!slide.notes_from_body || !slide.notes || is_blank(*slide.notes)) return nullptr;
    return &*slide.notes;
}

// Each newline becomes a space, so "a\nb" gives "a b". Other characters, carriage returns
// included, are kept.
std::string single_line(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\n') c = ' ';
    }
    return out;
}

// Two spaces per level: level 0 gives none and level 3 gives six.
std::string indent(std::uint32_t level) { return std::string(std::size_t{level} * 2, ' '); }

// A missing or blank description gives none. Otherwise the description is folded onto one line.
std::optional<std::string> picture_description(const PictureShape& picture) {
    if (!picture.description || is_blank(*picture.description)) return std::nullopt;
    return single_line(*picture.description);
}

// --- plain text -------------------------------------------------------------

void add_line(std::string& out, bool& first, std::string_view line) { append_joined(out, first, "\n", line); }

// Writes a title line, then each row of each chart table as its cells joined by " | ".
void plain_chart(const Chart& chart, std::string& out, bool& first) {
    add_line(out, first, chart.title ? "Chart: " + single_line(*chart.title) : std::string("Chart"));
    for (const auto& table : chart_tables(chart)) {
        for (const auto& row : table) {
            std::string line;
            bool first_cell = true;
            for (const auto& cell : row) append_joined(line, first_cell, " | ", cell);
            add_line(out, first, line);
        }
    }
}

void plain_picture(const PictureShape& picture, std::string& out, bool& first) {
    const auto description = picture_description(picture);
    // A picture with neither a description nor a media name writes no line. Otherwise the line
    // looks like "Picture: Logo (image1.png)", and either part is left out when missing.
    if (!description && !picture.media_name) return;
    std::string line = "Picture";
    if (description) line += ": " + *description;
    if (picture.media_name) line += " (" + *picture.media_name + ")";
    add_line(out, first, line);
}

// The title comes first, wherever its shape stood. The first flag keeps newlines between lines
// only, so the text has no leading or trailing newline.
std::string plain_slide(const SlideContent& content) {
    std::string out;
    bool first = true;
    if (content.title != nullptr) add_line(out, first, paragraphs_text(content.title->paragraphs));
    for (const auto& item : content.items) {
        if (const auto* body = std::get_if<const TextBody*>(&item)) {
            const std::string text = paragraphs_text((*body)->paragraphs);
            if (!text.empty()) add_line(out, first, text);
        } else if (const auto* table = std::get_if<const Table*>(&item)) {
            const std::string text = table_text(**table);
            if (!text.empty()) add_line(out, first, text);
        } else if (const auto* chart = std::get_if<const Chart*>(&item)) {
            plain_chart(**chart, out, first);
        } else if (const auto* diagram = std::get_if<const Diagram*>(&item)) {
            // Each diagram line is indented by its own level.
            for (const auto& line : (*diagram)->lines) add_line(out, first, indent(line.level) + line.text);
        } else if (const auto* picture = std::get_if<const PictureShape*>(&item)) {
            plain_picture(**picture, out, first);
        }
    }
    return out;
}

// --- Markdown ---------------------------------------------------------------

std::string heading(std::string_view text) { return "### " + escape_markdown(text, LineBreaks::Space); }

// When no title was written, the first non-blank paragraph becomes the heading. After that,
// level-0 paragraphs become plain blocks and deeper ones list items indented two spaces per level
// above 1, so level 2 gives "  - text".
void markdown_body(const TextBody& body, MarkdownSlide& slide) {
    for (const auto& paragraph : body.paragraphs) {
        const std::string text = paragraph_text(paragraph);
        if (is_blank(text)) continue;
        if (!slide.heading_written) {
            slide.add_block(heading(text));
            slide.heading_written = true;
        } else if (paragraph.level == 0) {
            slide.add_block(escape_markdown(text, LineBreaks::Hard));
        } else {
            slide.add_block(indent(paragraph.level - 1) + "- " + escape_markdown(text, LineBreaks::Hard));
        }
    }
}

std::string escaped_cell(std::string_view text) { return escape_markdown(text, LineBreaks::TableCell); }

// A line break inside an HTML cell must not leave a blank line, which would
// end the HTML block.
std::string html_cell(const TableCell& cell) {
    std::string out;
    // Escapes the cell first, then turns each newline into <br>, so "a\nb" gives "a<br>b".
    for (const char c : escape_html(cell_text(cell))) {
        if (c == '\n') {
            out += "<br>";
        } else {
            out += c;
        }
    }
    return out;
}

void markdown_table(const Table& table, MarkdownSlide& slide) {
    // Tables that needs_html accepts go out as HTML, and all others as pipe tables. A pipe table
    // that comes back empty adds no block.
    if (needs_html(table)) {
        slide.add_block(html_table(table, html_cell));
        return;
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : table.rows) {
        std::vector<std::string> cells;
        for (const auto& cell : row.cells) cells.push_back(escaped_cell(cell_text(cell)));
        rows.push_back(std::move(cells));
    }
    if (std::string block = pipe_table(rows); !block.empty()) slide.add_block(block);
}

void markdown_chart(const Chart& chart, MarkdownSlide& slide) {
    slide.add_block(chart.title ? "Chart: " + escape_markdown(*chart.title, LineBreaks::Space) : std::string("Chart"));
    // Each chart table is taken by copy, its cells escaped, and written as a pipe table of its own
    // after the title block.
    for (auto table : chart_tables(chart)) {
        for (auto& row : table) {
            for (auto& cell : row) cell = escaped_cell(cell);
        }
        slide.add_block(pipe_table(table));
    }
}

void markdown_diagram(const Diagram& diagram, MarkdownSlide& slide) {
    std::string block;
    bool first = true;
    for (const auto& line : diagram.lines) {
        add_line(block, first, indent(line.level) + "- " + escape_markdown(line.text, LineBreaks::Hard));
    }
    if (!block.empty()) slide.add_block(block);
}

void markdown_picture(const PictureShape& picture, MarkdownSlide& slide) {
    const auto description = picture_description(picture);
    if (!description && !picture.media_name) return;
    // A missing description gives empty alt text, and a missing media name gives an empty link
    // destination.
    slide.add_block("![" + escape_markdown(description.value_or(""), LineBreaks::Space) + "](" +
                    markdown_link_destination(picture.media_name.value_or("")) + ")");
}

// The slide header is written straight into the output rather than as a block. The title's
// non-blank paragraphs are joined by spaces into one heading, and after it no body paragraph
// becomes a heading.
std::string markdown_slide(const SlideContent& content, std::size_t number) {
    MarkdownSlide slide;
    slide.out = "## Slide " + std::to_string(number);
    if (content.title != nullptr) {
        std::string title;
        bool first = true;
        for (const auto& paragraph : content.title->paragraphs) {
            const std::string text = paragraph_text(paragraph);
            if (!is_blank(text)) append_joined(title, first, " ", text);
        }
        slide.add_block(heading(title));
        slide.heading_written = true;
    }
    for (const auto& item : content.items) {
        if (const auto* body = std::get_if<const TextBody*>(&item)) {
            markdown_body(**body, slide);
        } else if (const auto* table = std::get_if<const Table*>(&item)) {
            markdown_table(**table, slide);
        } else if (const auto* chart = std::get_if<const Chart*>(&item)) {
            markdown_chart(**chart, slide);
        } else if (const auto* diagram = std::get_if<const Diagram*>(&item)) {
            markdown_diagram(**diagram, slide);
        } else if (const auto* picture = std::get_if<const PictureShape*>(&item)) {
            markdown_picture(**picture, slide);
        }
    }
    return std::move(slide.out);
}

}  // namespace

std::string rich_presentation_text(const SlideData& deck, const GraphicParts& graphics) {
    std::string out;
    std::size_t number = 0;
    for (const auto& slide : deck.slides) {
        // The counter is incremented before it is used, so slides are numbered from 1 and a blank
        // line separates each pair.
        if (number++ > 0) out += "\n\n";
        out += "--- slide " + std::to_string(number) + " ---";
        const std::string text = plain_slide(slide_content(slide, graphics));
        // A slide with no text keeps only its header line.
        if (!text.empty()) out += "\n" + text;
        if (const std::string* notes = body_notes(slide)) out += "\n\nNotes:\n" + *notes;
    }
    return out;
}

std::string rich_presentation_markdown(const SlideData& deck, const GraphicParts& graphics) {
    std::string out;
    std::size_t number = 0;
    for (const auto& slide : deck.slides) {
        if (number++ > 0) out += "\n\n";
        out += markdown_slide(slide_content(slide, graphics), number);
        if (const std::string* notes = body_notes(slide)) {
            // The escaped notes are quoted under a "Notes:" line and an empty quote line.
            out += "\n\n> Notes:\n>\n" + quote_lines(escape_markdown(*notes, LineBreaks::Hard));
        }
    }
    return out;
}

}  // namespace deckforge
