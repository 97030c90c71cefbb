/*
 * Pulls speaker notes out of a notes slide's XML with a streaming reader. extract_notes finds
 * spTree and hands each top-level sp to read_shape. read_shape marks whether the shape's
 * non-visual properties name a body placeholder and collects its non-blank paragraphs through
 * read_paragraph. If any body paragraph was found, only those are kept; otherwise every collected
 * one is. Each helper is entered just after its element's start tag, consumes through its end tag
 * and tracks nesting depth itself.
 */
#include "notes.hpp"

#include <vector>

#include "xml_reader.hpp"

namespace deckforge {

namespace {

using Event = XmlReader::Event;

// Decodes one code point; returns its length, or 1 for a stray byte.
std::size_t decode_code_point(std::string_view s, std::size_t at, char32_t& out) {
    // For 0xC3 0xA9 the value is (0x03 << 6) | 0x29 = 0xE9. A sequence cut off by the end of the
    // string yields the lead byte alone.
    const auto lead = static_cast<unsigned char>(s[at]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > s.size()) {
        out = lead;
        return 1;
    }
    char32_t value = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
    out = value;
    return length;
}

bool is_white_space(char32_t c) {
    // The Unicode White_Space code points, so no-break and ideographic spaces count as blank too.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

struct NotesParagraph {
    std::string text;
    bool from_body = false;
};

// Consumes one paragraph element: the text of every t inside it.
bool read_paragraph(XmlReader& reader, std::string& text) {
    // Depth starts at 1 for the open p. Text counts only while inside at least one t, so text in
    // other children is dropped.
    int depth = 1;
    int inside_t = 0;
    while (depth > 0) {
        switch (reader.next()) {
        case Event::StartElement:
            ++depth;
            if (reader.local_name() == "t") ++inside_t;
            break;
        case Event::EndElement:
            --depth;
            if (depth > 0 && reader.local_name() == "t" && inside_t > 0) --inside_t;
            break;
        case Event::Text:
            if (inside_t > 0) text += reader.text();
            break;
        case Event::EmptyElement:
            break;
        case Event::EndOfDocument:
        case Event::Error:
            return false;
        }
    }
    return true;
}

// Scans the non-visual properties for a placeholder of type "body".
bool read_is_body(XmlReader& reader, bool& ok) {
    bool body = false;
    int depth = 1;
    while (depth > 0) {
        const Event event = reader.next();
        if (event == Event::EndOfDocument || event == Event::Error) {
            ok = false;
            return body;
        }
        if (event == Event::EndElement) --depth;
        // A ph may be written empty or with children, and both forms are checked; only a start
        // element deepens the scan.
        if (event != Event::StartElement && event != Event::EmptyElement) continue;
        if (event == Event::StartElement) ++depth;
        if (reader.local_name() != "ph") continue;
        reader.for_each_attribute([&](std::string_view name, std::string_view value) {
            if (local_name_of(name) == "type" && value == "body") body = true;
        });
    }
    return body;
}

// Consumes one sp, appending its non-blank paragraphs; false on an XML error.
bool read_shape(XmlReader& reader, std::vector<NotesParagraph>& out) {
    bool body = false;
    std::vector<std::string> paragraphs;
    bool ok = true;
    // Run on every exit, so paragraphs read before an XML error are still kept. The body flag is
    // applied at the end, so it holds even when nvSpPr follows txBody.
    auto flush = [&] {
        for (auto& text : paragraphs) out.push_back({std::move(text), body});
    };
    while (ok) {
        const Event event = reader.next();
        if (event == Event::EndElement) break;
        if (event == Event::EndOfDocument || event == Event::Error) {
            ok = false;
            break;
        }
        if (event != Event::StartElement) continue;
        const auto name = reader.local_name();
        if (name == "nvSpPr") {
            // OR-ed so that a later nvSpPr cannot clear a body flag already found.
            body = read_is_body(reader, ok) || body;
        } else if (name == "txBody") {
            for (;;) {
                const Event child = reader.next();
                if (child == Event::EndElement) break;
                if (child == Event::EndOfDocument || child == Event::Error) {
                    ok = false;
                    break;
                }
                if (child != Event::StartElement) continue;
                // Children of txBody other than p are skipped whole.
                if (reader.local_name() != "p") {
                    if (!reader.skip_element()) {
                        ok = false;
                        break;
                    }
                    continue;
                }
                std::string text;
                if (!read_paragraph(reader, text)) {
                    ok = false;
                    break;
                }
                if (!is_blank(text)) paragraphs.push_back(std::move(text));
            }
        } else if (!reader.skip_element()) {
            ok = false;
        }
    }
    flush();
    return ok;
}

}  // namespace

bool is_blank(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t c = 0;
        at += decode_code_point(utf8, at, c);
        if (!is_white_space(c)) return false;
    }
    return true;
}

NotesText extract_notes(std::string_view notes_xml) {
    XmlReader reader(notes_xml);
    for (;;) {
        const Event event = reader.next();
        if (event == Event::EndOfDocument || event == Event::Error) return {};
        // An empty spTree has no shapes, so there are no notes.
        if (event == Event::EmptyElement && reader.local_name() == "spTree") return {};
        if (event == Event::StartElement && reader.local_name() == "spTree") break;
    }

    std::vector<NotesParagraph> paragraphs;
    for (bool more = true; more;) {
        const Event event = reader.next();
        switch (event) {
        case Event::StartElement:
            // Only direct children named sp are read; any other child is skipped with its
            // contents. A false result ends the scan but keeps what was collected.
            more = reader.local_name() == "sp" ? read_shape(reader, paragraphs) : reader.skip_element();
            break;
        case Event::EmptyElement:
        case Event::Text:
            break;
        case Event::EndElement:
        case Event::EndOfDocument:
        case Event::Error:
            more = false;
            break;
        }
    }

    bool any_body = false;
    for (const auto& paragraph : paragraphs) any_body = any_body || paragraph.from_body;
    std::string notes;
    bool first = true;
    for (const auto& paragraph : paragraphs) {
        // Example: a shape holding "3" and a body placeholder holding "Hello" give "Hello" with
        // from_body true. Without the body placeholder, they give "3".
        if (any_body && !paragraph.from_body) continue;
        if (!first) notes += '\n';
        notes += paragraph.text;
        first = false;
    }
    // This is true only when no paragraph was kept, since each kept paragraph is already
    // non-blank.
    if (is_blank(notes)) return {};
    return {std::move(notes), any_body};
}

std::optional<std::string> extract_notes_text(std::string_view notes_xml) { return extract_notes(notes_xml).text; }

}  // namespace deckforge
