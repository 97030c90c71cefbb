/*
 * Small builders assemble slide models (runs, paragraphs, shapes, tables, slides with optional
 * notes). Table-driven cases then pin the exact output of slide_text, presentation_text and
 * presentation_markdown. slide_text joins non-empty shape texts with newlines and lays tables out
 * as " | "-separated rows. presentation_text adds numbered slide headers and a Notes section.
 * presentation_markdown adds a per-slide heading, nested bullets by level, and either pipe tables
 * or HTML tables when cells are merged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ppt-core/text_export.hpp"

namespace deckforge {
namespace {

// Model builders. A paragraph is written as text with "\n" standing for a
// line-break run between text runs.
Run run(std::string_view text, RunKind kind = RunKind::Text) {
    Run run;
    run.text = text;
    run.kind = kind;
    return run;
}

// Splits on '\n' and drops empty segments. "a\nb" gives Text "a", Break, Text "b". "" gives no
// runs, and "\n" gives a single Break run.
Paragraph para(std::string_view text, std::uint8_t level = 0) {
    Paragraph paragraph;
    paragraph.level = level;
    for (;;) {
        const auto end = text.find('\n');
        // When end is npos, substr takes the whole remaining text.
        if (!text.substr(0, end).empty()) paragraph.runs.push_back(run(text.substr(0, end)));
        if (end == std::string_view::npos) break;
        paragraph.runs.push_back(run("\n", RunKind::Break));
        // Skips past the newline so the next pass starts at the following segment.
        text.remove_prefix(end + 1);
    }
    return paragraph;
}

TextBody body(std::vector<Paragraph> paragraphs) {
    TextBody body;
    body.paragraphs = std::move(paragraphs);
    return body;
}

Shape text(std::vector<Paragraph> paragraphs) {
    TextShape shape;
    shape.text_body = body(std::move(paragraphs));
    return Shape{std::move(shape)};
}
Shape text(std::string_view single) { return text(std::vector<Paragraph>{para(single)}); }

// nullopt leaves the shape without any text body, which is different from a body with no
// paragraphs.
Shape autoshape(std::optional<std::vector<Paragraph>> paragraphs) {
    AutoShape shape;
    shape.geometry.preset = "rect";
    if (paragraphs) shape.text_body = body(std::move(*paragraphs));
    return Shape{std::move(shape)};
}

Shape picture() {
    PictureShape shape;
    shape.rel_id = "rId2";
    shape.media_name = "image1.png";
    return Shape{std::move(shape)};
}
Shape connector() { return Shape{ConnectorShape{}}; }
Shape chart() {
    GraphicFrameShape shape;
    // A graphic frame with the chart URI; the cases below expect it to add no text.
    shape.uri = "http://schemas.openxmlformats.org/drawingml/2006/chart";
    return Shape{std::move(shape)};
}
Shape group(std::vector<Shape> children) {
    GroupShape shape;
    shape.children = std::move(children);
    return Shape{std::move(shape)};
}

TableCell cell(std::vector<Paragraph> paragraphs, std::int32_t col_span = 1, std::int32_t row_span = 1) {
    TableCell cell;
    cell.paragraphs = std::move(paragraphs);
    cell.col_span = col_span;
    cell.row_span = row_span;
    return cell;
}
TableCell cell(std::string_view single, std::int32_t col_span = 1, std::int32_t row_span = 1) {
    return cell(std::vector<Paragraph>{para(single)}, col_span, row_span);
}
// A cell hidden by another cell's span: merged is set, the spans keep their defaults and there are
// no paragraphs.
TableCell covered() {
    TableCell cell;
    cell.merged = true;
    return cell;
}

Shape table(std::vector<std::vector<TableCell>> rows) {
    TableShape shape;
    // Each row leaves the first TableRow member empty and takes ownership of its cells.
    for (auto& cells : rows) shape.table.rows.push_back(TableRow{std::nullopt, std::move(cells)});
    return Shape{std::move(shape)};
}

SlideRecord slide(std::vector<Shape> shapes, std::optional<std::string> notes = std::nullopt) {
    SlideRecord slide;
    slide.shapes = std::move(shapes);
    slide.notes = std::move(notes);
    return slide;
}

struct SlideTextCase {
    const char* name;
    std::vector<Shape> shapes;
    std::string expected;
};

// Each shape with text adds one entry, and entries are joined by "\n". Two empty paragraphs give
// the entry "\n", so A, that entry and B become "A\n\n\nB". A single empty paragraph gives "",
// which is dropped. Groups are walked in place, depth first. Table rows are joined by "\n" and
// cells by " | ", and covered cells are omitted. Within a cell, empty paragraphs are dropped and
// the rest are joined by a space. So " " and "\n" give "  \n", and the row becomes "A B" + " | " +
// "  \n".
TEST(SlideText, Entries) {
    const SlideTextCase cases[] = {
        {"no shapes", {}, ""},
        {"picture, connector and chart add nothing", {picture(), connector(), chart()}, ""},
        {"one paragraph", {text("Title")}, "Title"},
        {"paragraphs joined by newlines", {text({para("a"), para("b")})}, "a\nb"},
        {"two empty paragraphs still add an entry", {text("A"), text({para(""), para("")}), text("B")}, "A\n\n\nB"},
        {"one empty paragraph adds nothing", {text("A"), text({para("")}), text(std::vector<Paragraph>{}), text("B")}, "A\nB"},
        {"white space is kept", {text("A"), text(" \t")}, "A\n \t"},
        {"line break", {text({para("first\nsecond")})}, "first\nsecond"},
        {"autoshape with and without a body", {autoshape(std::nullopt), autoshape({{para("in box")}})}, "in box"},
        {"groups entered in place, depth first",
         {text("A"), group({text("B"), group({text("C")}), picture()}), text("D")}, "A\nB\nC\nD"},
        {"empty group", {text("A"), group({}), text("B")}, "A\nB"},
        {"table rows and cells", {table({{cell("a"), cell("b")}, {cell("c"), cell("")}})}, "a | b\nc | "},
        {"covered cells are left out",
         {table({{cell("x", 2), covered()}, {cell("y"), cell("z")}, {cell("l", 1, 2), cell("m")}, {covered(), cell("n")}})},
         "x\ny | z\nl | m\nn"},
        {"empty cells keep their separators", {table({{cell(""), cell("")}})}, " | "},
        {"a table with no text adds nothing", {text("A"), table({{cell("")}}), table({}), text("B")}, "A\nB"},
        {"a row of covered cells is an empty line", {table({{cell("a")}, {covered()}, {cell("b")}})}, "a\n\nb"},
        {"cell paragraphs joined by a space, empty ones dropped",
         {table({{cell({para("A"), para(""), para("B")}), cell({para(" "), para("\n")})}})}, "A B |   \n"},
        {"table inside a group", {group({table({{cell("t")}})}), text("after")}, "t\nafter"},
    };
    // Each case is wrapped in a slide with no notes.
    for (const auto& c : cases) EXPECT_EQ(slide_text(slide(c.shapes)), c.expected) << c.name;
}

// Notes never reach slide_text; only presentation_text and presentation_markdown show them.
TEST(SlideText, NotesAreNotIncluded) { EXPECT_EQ(slide_text(slide({text("shown")}, "hidden")), "shown"); }

struct ExportCase {
    const char* name;
    std::vector<SlideRecord> slides;
    std::string expected;
};

// Each slide starts with "--- slide N ---", followed by "\n" and its text when that text is
// non-empty. Non-blank notes are appended after "\n\nNotes:\n" verbatim, and slides are separated
// by "\n\n". Notes made only of white space, including U+00A0 and U+3000, count as blank. A text
// of just "\n" still counts, giving the header, "\n", then "\n".
TEST(PresentationText, Blocks) {
    const ExportCase cases[] = {
        {"no slides", {}, ""},
        {"picture only", {slide({picture()})}, "--- slide 1 ---"},
        {"text and notes",
         {slide({text("Hello"), table({{cell("a"), cell("b")}})}, "Say hi\nslowly"), slide({})},
         "--- slide 1 ---\nHello\na | b\n\nNotes:\nSay hi\nslowly\n\n--- slide 2 ---"},
        {"blank notes are left out", {slide({text("x")}, " \n\t\u00A0\u3000"), slide({}, "")}, "--- slide 1 ---\nx\n\n--- slide 2 ---"},
        {"notes without text, kept verbatim", {slide({picture()}, "  note \n")}, "--- slide 1 ---\n\nNotes:\n  note \n"},
        {"slide text that is only a newline", {slide({text({para(""), para("")})})}, "--- slide 1 ---\n\n"},
        {"empty table cells in plain text", {slide({table({{cell(""), cell("")}})})}, "--- slide 1 ---\n | "},
    };
    for (const auto& c : cases) EXPECT_EQ(presentation_text(c.slides), c.expected) << c.name;
}

// The last header "--- slide 12 ---" is 16 characters and "## Slide 12" is 11, so these substrings
// check that two-digit numbers are written in full.
TEST(PresentationText, NumbersSlidesFromOne) {
    const std::vector<SlideRecord> slides(12);
    const std::string out = presentation_text(slides);
    EXPECT_EQ(out.substr(0, 15), "--- slide 1 ---");
    EXPECT_EQ(out.substr(out.size() - 16), "--- slide 12 ---");
    EXPECT_EQ(presentation_markdown(slides).substr(presentation_markdown(slides).size() - 11), "## Slide 12");
}

// A slide starts with "## Slide N" and blocks are separated by "\n\n". The first non-blank
// paragraph of the first shape with non-blank text becomes a "### " heading, whatever its level.
// U+2003 counts as blank. Tables never take the heading, but text found later inside a group can,
// as "Real" does after the table. Level n above 0 becomes "- " indented by 2·(n−1) spaces, so
// level 3 gives "    - c". Text is neither escaped nor trimmed.
TEST(PresentationMarkdown, TextBodies) {
    const ExportCase cases[] = {
        {"no slides", {}, ""},
        {"picture only", {slide({picture(), connector()})}, "## Slide 1"},
        {"first non-blank paragraph is the heading",
         {slide({text({para(""), para(" \u2003"), para("Title"), para("Body")})})},
         "## Slide 1\n\n### Title\n\nBody"},
        {"heading from any first text shape; later shapes never head",
         {slide({autoshape({{para("Intro")}}), text({para("Second"), para("Third")})})},
         "## Slide 1\n\n### Intro\n\nSecond\n\nThird"},
        {"blank bodies and tables do not take the heading",
         {slide({text({para(" ")}), table({{cell("h")}}), group({text("Real")})})},
         "## Slide 1\n\n| h |\n| --- |\n\n### Real"},
        {"each slide gets its own heading", {slide({text("One")}), slide({text("Two")})},
         "## Slide 1\n\n### One\n\n## Slide 2\n\n### Two"},
        {"levels become nested bullets",
         {slide({text({para("T"), para("a", 1), para("b", 2), para("c", 3), para("d")})})},
         "## Slide 1\n\n### T\n\n- a\n\n  - b\n\n    - c\n\nd"},
        {"the heading ignores its level", {slide({text({para("T", 2), para("x", 2)})})}, "## Slide 1\n\n### T\n\n  - x"},
        {"text is not escaped or trimmed", {slide({text({para("*a* <b> | c"), para(" d # ")})})},
         "## Slide 1\n\n### *a* <b> | c\n\n d # "},
        {"line breaks stay inside a block", {slide({text({para("a\nb"), para("c\nd", 1)})})},
         "## Slide 1\n\n### a\nb\n\n- c\nd"},
        {"groups in place", {slide({text("A"), group({text("B"), group({text("C")})}), text("D")})},
         "## Slide 1\n\n### A\n\nB\n\nC\n\nD"},
    };
    for (const auto& c : cases) EXPECT_EQ(presentation_markdown(c.slides), c.expected) << c.name;
}

// Notes follow "> Notes:", and every line is prefixed with "> ". A trailing newline therefore
// yields a final "> ". Notes made of CR, LF and U+2029 count as blank and are left out.
TEST(PresentationMarkdown, Notes) {
    const ExportCase cases[] = {
        {"quoted line by line", {slide({text("T")}, "one\ntwo")}, "## Slide 1\n\n### T\n\n> Notes:\n> one\n> two"},
        {"empty lines are quoted too", {slide({}, "a\n\nb\n")}, "## Slide 1\n\n> Notes:\n> a\n> \n> b\n> "},
        {"blank notes are left out", {slide({}, " \r\n\u2029"), slide({})}, "## Slide 1\n\n## Slide 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(presentation_markdown(c.slides), c.expected) << c.name;
}

struct TableCase {
    const char* name;
    Shape table;
    std::string expected;  // the Markdown after the slide heading
};

// The first row is the header, followed by one "| --- |" column per cell of the widest row.
// Shorter rows, the header included, are padded with empty cells, so with width 3 the row {d}
// becomes "| d |  |  |". Bars are escaped as "\|" and breaks become "<br>". A span of 0 is treated
// like 1. A table with no cells gives no block at all.
TEST(PresentationMarkdown, PipeTables) {
    const TableCase cases[] = {
        {"header, separator, rows", table({{cell("H1"), cell("H2")}, {cell("a"), cell("b")}}),
         "\n\n| H1 | H2 |\n| --- | --- |\n| a | b |"},
        {"a single row is the header", table({{cell("h")}}), "\n\n| h |\n| --- |"},
        {"bars escaped, breaks as <br>", table({{cell("a|b"), cell("x\ny"), cell("|\n")}}),
         "\n\n| a\\|b | x<br>y | \\|<br> |\n| --- | --- | --- |"},
        {"short rows padded", table({{cell("a"), cell("b"), cell("c")}, {cell("d")}, {}}),
         "\n\n| a | b | c |\n| --- | --- | --- |\n| d |  |  |\n|  |  |  |"},
        {"short header padded", table({{cell("a")}, {cell("b"), cell("c")}}), "\n\n| a |  |\n| --- | --- |\n| b | c |"},
        {"empty cells", table({{cell(""), cell("")}}), "\n\n|  |  |\n| --- | --- |"},
        {"cell paragraphs joined by a space", table({{cell({para("A"), para("B")})}}), "\n\n| A B |\n| --- |"},
        {"html characters are left alone", table({{cell("<a & b>")}}), "\n\n| <a & b> |\n| --- |"},
        {"a zero row span is not a span", table({{cell("a", 1, 0)}}), "\n\n| a |\n| --- |"},
        {"no cells, no block", table({{}, {}}), ""},
        {"no rows, no block", table({}), ""},
    };
    for (const auto& c : cases) {
        // Non-empty expectations begin with "\n\n", the separator after the slide heading.
        EXPECT_EQ(presentation_markdown({slide({c.table})}), "## Slide 1" + c.expected) << c.name;
    }
}

// A span above 1 or any covered cell switches the table to HTML, with rows indented two spaces and
// cells four. Covered cells are omitted, even when a whole row is covered, which leaves an empty
// <tr>. colspan is written before rowspan, and only values above 1 appear. Ampersands are escaped
// before < and >, so "&lt;" becomes "&amp;lt;". Quotes, bars and newlines pass through unchanged.
TEST(PresentationMarkdown, HtmlTables) {
    const TableCase cases[] = {
        {"horizontally merged first row", table({{cell("Top", 2), covered()}, {cell("a"), cell("b")}}),
         "<table>\n  <tr>\n    <td colspan=\"2\">Top</td>\n  </tr>\n  <tr>\n    <td>a</td>\n    <td>b</td>\n  </tr>\n"
         "</table>"},
        {"row span", table({{cell("L", 1, 2), cell("r1")}, {covered(), cell("r2")}}),
         "<table>\n  <tr>\n    <td rowspan=\"2\">L</td>\n    <td>r1</td>\n  </tr>\n  <tr>\n    <td>r2</td>\n  </tr>\n"
         "</table>"},
        {"colspan before rowspan", table({{cell("x", 3, 12)}}),
         "<table>\n  <tr>\n    <td colspan=\"3\" rowspan=\"12\">x</td>\n  </tr>\n</table>"},
        {"a covered cell alone switches to html", table({{cell("a"), covered()}}),
         "<table>\n  <tr>\n    <td>a</td>\n  </tr>\n</table>"},
        {"a row of covered cells", table({{cell("a", 1, 2)}, {covered()}}),
         "<table>\n  <tr>\n    <td rowspan=\"2\">a</td>\n  </tr>\n  <tr>\n  </tr>\n</table>"},
        {"escaping, ampersand first; quotes, bars and breaks kept", table({{cell("&lt; <b> \"q\" 'r' | x\ny", 2)}}),
         "<table>\n  <tr>\n    <td colspan=\"2\">&amp;lt; &lt;b&gt; \"q\" 'r' | x\ny</td>\n  </tr>\n</table>"},
        {"cell paragraphs joined by a space", table({{cell({para("A"), para(""), para("B")}, 2)}}),
         "<table>\n  <tr>\n    <td colspan=\"2\">A B</td>\n  </tr>\n</table>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(presentation_markdown({slide({c.table})}), "## Slide 1\n\n" + c.expected) << c.name;
    }
}

}  // namespace
}  // namespace deckforge
