/*
 * Tests for escape_markdown, which writes slide text as Markdown that shows the same literal
 * characters, and for markdown_link_destination, which percent-encodes a file name for a link
 * target. Each case pairs an input with its exact expected output. The LineBreaks argument chooses
 * how line ends come out: backslash hard breaks, a single space, or <br> in a table cell.
 */
#include <gtest/gtest.h>

#include <string>

#include "markdown_escape.hpp"

namespace deckforge {
namespace {

TEST(MarkdownEscape, Paragraphs) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    // Characters are escaped only where Markdown would read them as syntax. Leading and trailing
    // blanks become numeric references, and a leading hyphen is escaped only when it could start a
    // bullet, so "-5" stays. Underscores are escaped only at word edges, and an equals sign only
    // on a setext underline line.
    const Case cases[] = {
        {"plain text is left alone", "Revenue grew 12 % in Q3, as planned.", "Revenue grew 12 % in Q3, as planned."},
        {"leading tab would start a code block", "\tindented", "&#9;indented"},
        {"leading spaces would be indentation", "    code?", "&#32;   code?"},
        {"trailing blank would be stripped", "end ", "end&#32;"},
        {"tag would be raw HTML", "<p:gridSpacing>", "\\<p:gridSpacing>"},
        {"entity would be decoded", "&amp; &#42;", "\\&amp; \\&#42;"},
        {"numbered list", "3. Report", "3\\. Report"},
        {"parenthesised numbered list", "12) Twelve", "12\\) Twelve"},
        {"a number is not a list", "3.5 million", "3.5 million"},
        {"ATX heading", "# x", "\\# x"},
        {"closing hashes of a heading", "C# and F #", "C# and F \\#"},
        {"emphasis", "*x* and **y**", "\\*x\\* and \\*\\*y\\*\\*"},
        {"underscores between letters stay", "snake_case_name", "snake_case_name"},
        {"underscores at word edges", "_x_ __init__", "\\_x\\_ \\_\\_init\\_\\_"},
        {"block quote", "> quoted", "\\> quoted"},
        {"bullets", "- item", "\\- item"},
        {"plus bullet", "+ item", "\\+ item"},
        {"a negative number is not a bullet", "-5 degrees", "-5 degrees"},
        {"thematic break", "---", "\\---"},
        {"setext underline", "Title\n===", "Title\\\n\\==="},
        {"an equals sign elsewhere stays", "=SUM(A1)", "=SUM(A1)"},
        {"code span and fence", "`code` ```", "\\`code\\` \\`\\`\\`"},
        {"strikethrough", "~~gone~~", "\\~\\~gone\\~\\~"},
        {"link", "[text](http://x)", "\\[text\\](http://x)"},
        {"image", "![alt](a.png)", "!\\[alt\\](a.png)"},
        {"table bar", "a | b", "a \\| b"},
        {"backslashes", "C:\\dir\\ and \\*", "C:\\\\dir\\\\ and \\\\\\*"},
        {"line breaks are hard breaks", "one\ntwo", "one\\\ntwo"},
        {"an empty line inside stays a break", "one\n\ntwo", "one\\\n\\\ntwo"},
        {"each line is escaped on its own", "a\n# b\n\tc", "a\\\n\\# b\\\n&#9;c"},
        {"outer line breaks are dropped", "\n\nmiddle\n", "middle"},
        {"a carriage return is not a line end", "a\rb", "a&#13;b"},
        {"a lone blank", " ", "&#32;"},
        {"non-ASCII passes through", "Grüße — 多语言", "Grüße — 多语言"},
    };
    // Hard mode writes inner line ends as a backslash and a newline and drops line ends at the
    // outer edges.
    for (const auto& c : cases) EXPECT_EQ(escape_markdown(c.text, LineBreaks::Hard), c.expected) << c.name;
}

TEST(MarkdownEscape, HeadingsAndCells) {
    // Space mode joins the lines with one space. The trailing "#" is still escaped, because it
    // could close a heading.
    EXPECT_EQ(escape_markdown("Quarterly\nreview #", LineBreaks::Space), "Quarterly review \\#");
    // The leading space becomes a reference. The "#" is left alone, because it no longer starts
    // the line.
    EXPECT_EQ(escape_markdown(" # title", LineBreaks::Space), "&#32;# title");
    // Only inline syntax counts inside a pipe table cell.
    EXPECT_EQ(escape_markdown("-5", LineBreaks::TableCell), "-5");
    // In a cell the line end becomes <br>, "1." is not escaped, and the bar that would split the
    // cell is escaped.
    EXPECT_EQ(escape_markdown("1. a | b\nc", LineBreaks::TableCell), "1. a \\| b<br>c");
    // Both edge blanks are encoded, so table padding cannot trim them.
    EXPECT_EQ(escape_markdown(" padded ", LineBreaks::TableCell), "&#32;padded&#32;");
}

TEST(MarkdownEscape, LinkDestinations) {
    EXPECT_EQ(markdown_link_destination("image1.png"), "image1.png");
    // Spaces and parentheses are percent-encoded, so the destination cannot end or split the link.
    EXPECT_EQ(markdown_link_destination("my pic (2).png"), "my%20pic%20%282%29.png");
    EXPECT_EQ(markdown_link_destination("a<b>\\c\n"), "a%3Cb%3E%5Cc%0A");
    // Non-ASCII characters are left as they are, not percent-encoded.
    EXPECT_EQ(markdown_link_destination("bild-ä.png"), "bild-ä.png");
}

}  // namespace
}  // namespace deckforge
