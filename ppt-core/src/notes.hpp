// Speaker notes text from a notes slide part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace deckforge {

struct NotesText {
    std::optional<std::string> text;
    // The text came from body placeholders rather than from every shape.
    bool from_body = false;
};

// Paragraphs of the body placeholders, or of every top-level sp when no body
// placeholder has text, joined with "\n". Nothing when the result is blank.
// An XML error ends the scan; what was collected until then is used.
NotesText extract_notes(std::string_view notes_xml);
// The text alone.
std::optional<std::string> extract_notes_text(std::string_view notes_xml);

// True when the text is empty or only Unicode white space.
bool is_blank(std::string_view utf8);

}  // namespace deckforge
