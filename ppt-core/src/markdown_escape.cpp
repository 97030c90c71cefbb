/*
 * Escapes plain text for Markdown one line at a time. escape_markdown splits on "\n" and joins
 * lines with the separator the LineBreaks mode chooses. escape_line backslash-escapes inline
 * syntax everywhere, plus the characters that would open a block or close a heading; block markers
 * are looked for only outside table cells. markdown_link_destination percent-encodes the bytes
 * that would end or split a link destination.
 */
#include "markdown_escape.hpp"

#include <cstddef>

namespace deckforge {

namespace {

bool is_blank_char(char c) { return c == ' ' || c == '\t'; }

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Characters that mean something inline wherever they stand (code spans,
// emphasis, links, raw HTML, entities, table columns, strikethrough).
bool always_escaped(char c) {
    switch (c) {
    case '\\':
    case '`':
    case '*':
    case '[':
    case ']':
    case '<':
    case '&':
    case '|':
    case '~': return true;
    default: return false;
    }
}

// True for an empty line too; block_marker only calls it on lines of at least one character.
bool only(std::string_view line, char marker) {
    for (const char c : line) {
        if (c != marker && !is_blank_char(c)) return false;
    }
    return true;
}

bool ends_marker(std::string_view line, std::size_t at) { return at >= line.size() || is_blank_char(line[at]); }

// Where the line starts a block (heading, quote, list item, thematic break,
// setext underline), the position of the character to escape.
std::size_t block_marker(std::string_view line) {
    constexpr auto none = std::string_view::npos;
    // Needs a non-empty line, which escape_line guarantees. A leading '#' or '>' is escaped even
    // without a following blank. A '-' counts when a blank or the end follows it, or when the line
    // is only dashes and blanks.
    switch (line[0]) {
    case '#':
    case '>': return 0;
    case '+': return ends_marker(line, 1) ? 0 : none;
    case '-': return ends_marker(line, 1) || only(line, '-') ? 0 : none;
    case '=': return only(line, '=') ? 0 : none;
    default: break;
    }
    // Ordered list items: for "12. x" digits is 2 and the '.' at position 2 is escaped, giving
    // "12\. x". "7)" alone also counts, because the end of the line follows.
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
    if (digits > 0 && digits < line.size() && (line[digits] == '.' || line[digits] == ')') &&
        ends_marker(line, digits + 1)) {
        return digits;
    }
    return none;
}

void append_blank_reference(std::string& out, char c) { out += c == ' ' ? "&#32;" : "&#9;"; }

void escape_line(std::string_view line, bool block_context, std::string& out) {
    if (line.empty()) return;
    const std::size_t last = line.size() - 1;
    std::size_t marker = std::string_view::npos;
    // A line starting with a blank begins with a character reference instead, so no block check is
    // made for it.
    if (block_context && !is_blank_char(line[0])) marker = block_marker(line);
    // A closing run of '#' would be dropped from a heading.
    std::size_t closing_hashes = std::string_view::npos;
    // For "C#" the run starts at 1 and gives "C\#"; for a line of only '#' it starts at 0.
    if (line[last] == '#') {
        closing_hashes = last;
        while (closing_hashes > 0 && line[closing_hashes - 1] == '#') --closing_hashes;
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (is_blank_char(c) && (i == 0 || i == last)) {
            append_blank_reference(out, c);
        } else if (c == '\r') {
            out += "&#13;";
        } else if (i == marker || i == closing_hashes || always_escaped(c)) {
            out += '\\';
            out += c;
        } else if (c == '_') {
            // Between two letters or digits an underscore cannot emphasise.
            const bool inner = i > 0 && i < last && is_ascii_alnum(line[i - 1]) && is_ascii_alnum(line[i + 1]);
            // So "snake_case" stays as is, while "_x" and "x_" become "\_x" and "x\_". Only ASCII
            // letters and digits count as neighbours.
            if (!inner) out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
}

}  // namespace

std::string escape_markdown(std::string_view text, LineBreaks breaks) {
    while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    const std::string_view separator = breaks == LineBreaks::Hard ? "\\\n" : breaks == LineBreaks::Space ? " " : "<br>";
    const bool block_context = breaks != LineBreaks::TableCell;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // Empty text still runs once and yields an empty string.
    for (bool first = true;; first = false) {
        const auto end = text.find('\n');
        if (!first) out += separator;
        escape_line(text.substr(0, end), block_context, out);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

std::string markdown_link_destination(std::string_view target) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above pass through unchanged; a space becomes "%20".
        if (byte <= 0x20 || byte == 0x7F || c == '<' || c == '>' || c == '(' || c == ')' || c == '\\') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace deckforge
