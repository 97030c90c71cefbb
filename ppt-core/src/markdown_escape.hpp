// Escaping text for Markdown, so that a CommonMark renderer (with GitHub's
// tables and strikethrough) shows it exactly as written: no emphasis, links,
// HTML, code, headings, lists, quotes or breaks that the text did not mean.
#pragma once

#include <string>
#include <string_view>

namespace deckforge {

// What a "\n" inside the text becomes.
enum class LineBreaks {
    Hard,       // a backslash line break: paragraphs, list items, quotes
    Space,      // one space: headings and image descriptions hold one line
    TableCell,  // "<br>": a pipe table cell, where only inline syntax counts
};

// Leading and trailing line breaks are dropped, as no block can show them;
// everything else is shown as written. Blanks at the start and end of a
// line become character references, since renderers strip them otherwise.
std::string escape_markdown(std::string_view text, LineBreaks breaks);

// A file name as a link destination that stays one destination: blanks,
// controls, angle brackets, parentheses and backslashes percent-encoded.
std::string markdown_link_destination(std::string_view target);

}  // namespace deckforge
