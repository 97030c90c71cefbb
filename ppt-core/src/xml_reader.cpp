/*
 * Implements a pull parser that walks an in-memory UTF-8 document with one cursor, producing one
 * event from the markup at the cursor on each next() call. next() dispatches to read_text,
 * read_start_tag, read_end_tag or comment skipping. open_ keeps the stack of open qualified names
 * so end tags can be matched and depths known. Names, attribute values and text are views into the
 * document unless a reference or line end needs rewriting; then they are built in
 * attribute_storage_ or text_storage_, both reused for every event. Malformed input goes through
 * fail(), which keeps the first message and makes Error sticky, while next_child,
 * read_element_text and skip_element build element-by-element walks on top of next().
 */
#include "xml_reader.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "text_decode.hpp"

namespace deckforge {

namespace {

// Deeper nesting than any real part; consumers may recurse per level.
constexpr std::size_t kMaxDepth = 256;

// Bit flags combined per byte in kClasses; one byte may carry several, as a letter is both
// kNameStart and kName.
enum CharClass : std::uint8_t {
    kNameStart = 1,  // may begin a name
    kName = 2,  // may continue a name
    kSpace = 4,
    kPlainText = 8,  // character data that needs no rewriting
};

// Built at compile time for all 256 byte values. Bytes from 0x80 up count as name characters, so
// the bytes of a UTF-8 name pass without decoding. Plain text is every byte from 0x20 up plus tab
// and line feed, minus '<' and '&'. Carriage return and other control bytes are left out so
// read_text stops on them to normalise or reject them.
constexpr std::array<std::uint8_t, 256> kClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
        const bool digit = c >= '0' && c <= '9';
        std::uint8_t value = 0;
        if (letter) value |= kNameStart | kName;
        if (digit || c == '-' || c == '.') value |= kName;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') value |= kSpace;
        if ((c >= 0x20 || c == '\t' || c == '\n') && c != '<' && c != '&') value |= kPlainText;
        classes[static_cast<std::size_t>(c)] = value;
    }
    return classes;
}();

// The cast to unsigned char keeps bytes above 0x7F from indexing the table with a negative value
// where char is signed.
bool has_class(char c, CharClass wanted) { return (kClasses[static_cast<unsigned char>(c)] & wanted) != 0; }

// The characters XML allows in a document.
bool is_xml_char(std::uint32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Appends character data with its line ends normalised: "\r\n" and a lone
// "\r" both become "\n".
void append_normalised(std::string& out, std::string_view text) {
    // Example: "a\r\nb\rc" appends "a", "\n", "b", "\n", "c"; the check after each '\r' swallows
    // one following '\n', so a CRLF pair gives a single line end.
    for (std::size_t at = 0; at < text.size();) {
        const auto cr = text.find('\r', at);
        if (cr == std::string_view::npos) {
            out.append(text.substr(at));
            return;
        }
        out.append(text.substr(at, cr - at));
        out += '\n';
        at = cr + 1;
        if (at < text.size() && text[at] == '\n') ++at;
    }
}

// Matches the default declaration and every prefixed one; read_start_tag drops these before its
// duplicate check.
bool is_namespace_declaration(std::string_view name) {
    return name == "xmlns" || name.starts_with("xmlns:");
}

}  // namespace

// Example: "p:sldId" gives "sldId"; with several colons only the text after the last one is kept,
// and a name without ':' is returned whole.
std::string_view local_name_of(std::string_view qualified_name) {
    const auto colon = qualified_name.rfind(':');
    return colon == std::string_view::npos ? qualified_name : qualified_name.substr(colon + 1);
}

// Only the first message is kept, so when an inner step fails and its caller then fails with a
// more general message, the inner one stands. The line is one more than the count of line feeds
// before the cursor, which is clamped to the document size. Clearing name, text and attributes
// leaves no stale values behind the Error event.
XmlReader::Event XmlReader::fail(std::string_view message) {
    if (error_message_.empty()) {
        const auto upto = document_.substr(0, std::min(cursor_, document_.size()));
        const auto line = std::count(upto.begin(), upto.end(), '\n') + 1;
        error_message_ = std::string(message) + " at line " + std::to_string(line);
    }
    name_ = local_name_ = text_ = {};
    attributes_.clear();
    return current_ = Event::Error;
}

XmlReader::Event XmlReader::next() {
    // Error and EndOfDocument are sticky: once either is reached, every call returns it unchanged.
    if (current_ == Event::Error || finished_) return current_;
    // Set by read_text when it delivered the text that came before damage; the Error arrives on
    // this following call.
    if (error_pending_) return current_ = Event::Error;
    attributes_.clear();
    if (!attribute_names_.empty()) attribute_names_.clear();
    name_ = local_name_ = text_ = {};
    const std::size_t size = document_.size();
    for (;;) {
        if (open_.empty()) {
            // Outside the document element only white space, comments and
            // processing instructions may appear.
            while (cursor_ < size && has_class(document_[cursor_], kSpace)) ++cursor_;
            // A UTF-8 byte order mark is skipped only at offset 0; the loop restarts at offset 3
            // so white space after it is skipped too.
            if (cursor_ == 0 && document_.starts_with("\xEF\xBB\xBF")) {
                cursor_ = 3;
                continue;
            }
            if (cursor_ >= size) {
                // An empty or all-white-space document has no element and is an error.
                if (!seen_root_) return fail("no document element");
                finished_ = true;
                return current_ = Event::EndOfDocument;
            }
            if (document_[cursor_] != '<') return fail("text outside the document element");
        } else if (cursor_ >= size) {
            // Running out of input with elements still open names the innermost one in the
            // message.
            return fail("unexpected end of document inside <" + std::string(open_.back()) + ">");
        }
        const char after = cursor_ + 1 < size ? document_[cursor_ + 1] : '\0';
        // Anything not starting with '<', and any CDATA section, is character data.
        if (document_[cursor_] != '<' || (after == '!' && document_.substr(cursor_, 9) == "<![CDATA[")) {
            if (open_.empty()) return fail("character data outside the document element");
            return read_text();
        }
        if (after == '/') return read_end_tag();
        if (after == '!' || after == '?') {
            // A DOCTYPE is refused wherever it appears, so no internal subset or external entity
            // is ever processed.
            if (document_.substr(cursor_, 9) == "<!DOCTYPE") return fail("document type declarations are not supported");
            // skip_comment_or_instruction has already called fail, so current_ is Error here.
            if (!skip_comment_or_instruction()) return current_;
            // Text on both sides of a comment is one piece of character data.
            if (!open_.empty() && cursor_ < size && document_[cursor_] != '<') return read_text();
            continue;
        }
        return read_start_tag();
    }
}

// A '<!' that is neither CDATA nor DOCTYPE reaches this method and fails unless it opens a
// comment. On success the cursor moves just past the terminator.
bool XmlReader::skip_comment_or_instruction() {
    const std::string_view rest = document_.substr(cursor_);
    std::string_view terminator;
    if (rest.starts_with("<!--")) {
        terminator = "-->";
    } else if (rest.starts_with("<?")) {
        terminator = "?>";
    } else {
        fail("malformed markup declaration");
        return false;
    }
    const auto end = rest.find(terminator, 2);
    if (end == std::string_view::npos) {
        fail("unterminated comment or processing instruction");
        return false;
    }
    cursor_ += end + terminator.size();
    return true;
}

// Returns an empty view, without moving the cursor, when the byte at the cursor cannot start a
// name. local_start follows the last ':' seen, so for "a:b:c" the local part is "c".
std::string_view XmlReader::read_name(std::string_view* local) {
    const std::size_t start = cursor_;
    const std::size_t size = document_.size();
    if (cursor_ >= size || !has_class(document_[cursor_], kNameStart)) return {};
    std::size_t local_start = document_[cursor_] == ':' ? cursor_ + 1 : cursor_;
    ++cursor_;
    while (cursor_ < size && has_class(document_[cursor_], kName)) {
        if (document_[cursor_] == ':') local_start = cursor_ + 1;
        ++cursor_;
    }
    if (local != nullptr) *local = document_.substr(local_start, cursor_ - local_start);
    return document_.substr(start, cursor_ - start);
}

// The name between '&' and ';' must end within the 16 bytes after '&', which bounds the lookahead;
// "&;" is malformed. The cursor then moves past the ';'.
bool XmlReader::append_reference(std::string& out) {
    // cursor_ is on '&'.
    const std::string_view rest = document_.substr(cursor_ + 1, 16);
    const auto semicolon = rest.find(';');
    if (semicolon == std::string_view::npos || semicolon == 0) {
        fail("malformed entity reference");
        return false;
    }
    const std::string_view entity = rest.substr(0, semicolon);
    cursor_ += semicolon + 2;
    if (entity[0] != '#') {
        static constexpr std::pair<std::string_view, char> kPredefined[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
        for (const auto& [name, value] : kPredefined) {
            if (entity == name) {
                out += value;
                return true;
            }
        }
        fail("undefined entity &" + std::string(entity) + ";");
        return false;
    }
    // Example: "&#x41;" gives entity "#x41", hex digits "41" and code 65, appended as the UTF-8
    // byte 'A'.
    const bool hex = entity.size() > 1 && entity[1] == 'x';
    const std::string_view digits = entity.substr(hex ? 2 : 1);
    std::uint32_t code = 0;
    bool valid = !digits.empty();
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        // Stopping once code exceeds 0x10FFFF, before the next multiply, keeps the value within 32
        // bits: 0x10FFFF times 16 plus 15 still fits. is_xml_char then rejects zero, surrogates
        // and anything too large.
        if (digit < 0 || code > 0x10FFFF) {
            valid = false;
            break;
        }
        code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (!valid || !is_xml_char(code)) {
        fail("invalid character reference &" + std::string(entity) + ";");
        return false;
    }
    append_utf8(out, code);
    return true;
}

// Gathers one run of character data across plain text, references, CDATA, comments and
// instructions, ending at an element tag or end of input. While nothing needs rewriting, text_ is
// a view into the document; the first rewrite copies the pending span into text_storage_, and
// every later piece is appended there.
XmlReader::Event XmlReader::read_text() {
    const std::size_t size = document_.size();
    bool copied = false;  // text_storage_ holds the text so far
    std::size_t start = cursor_;  // of the part not yet copied
    // Appends the span from start to the cursor, clearing text_storage_ on the first copy of this
    // event so text of an earlier event does not leak in.
    const auto copy_pending = [&] {
        if (!copied) text_storage_.clear();
        copied = true;
        text_storage_.append(document_.substr(start, cursor_ - start));
    };
    bool failed = false;  // fail() has recorded the error
    while (cursor_ < size && !failed) {
        const char c = document_[cursor_];
        if (has_class(c, kPlainText)) {
            ++cursor_;
            continue;
        }
        if (c == '\r') {
            copy_pending();
            text_storage_ += '\n';
            ++cursor_;
            if (cursor_ < size && document_[cursor_] == '\n') ++cursor_;
        } else if (c == '&') {
            copy_pending();
            failed = !append_reference(text_storage_);
        } else if (c != '<') {
            fail("invalid character in character data");
            failed = true;
        } else if (const std::string_view rest = document_.substr(cursor_); rest.starts_with("<![CDATA[")) {
            copy_pending();
            const auto end = rest.find("]]>", 9);
            if (end == std::string_view::npos) {
                fail("unterminated CDATA section");
                failed = true;
            } else {
                append_normalised(text_storage_, rest.substr(9, end - 9));
                cursor_ += end + 3;
            }
        } else if (rest.starts_with("<!--") || rest.starts_with("<?")) {
            copy_pending();
            failed = !skip_comment_or_instruction();
        } else {
            break;  // an element tag ends the text
        }
        // start moves past each handled piece, since that piece is already in text_storage_.
        if (!failed) start = cursor_;
    }
    if (copied && !failed) text_storage_.append(document_.substr(start, cursor_ - start));
    text_ = copied ? std::string_view(text_storage_) : document_.substr(start, cursor_ - start);
    // Text sits one level below its element: inside the document element, at depth 0, text has
    // depth 1.
    depth_ = static_cast<int>(open_.size());
    // fail has set current_ to Error and cleared text_, but text_ was set again above, so
    // non-empty text is returned as Text and the error follows on the next call.
    if (failed) {
        // What came before the damage is delivered first, the error next.
        error_pending_ = true;
        if (text_.empty()) return current_ = Event::Error;
    }
    return current_ = Event::Text;
}

// Fast path: a value with no reference and no control byte, tab or line end included, is a view
// into the document. Otherwise the part read so far is copied to attribute_storage_ and the rest
// rewritten there, with references decoded and tab, line feed, carriage return or CRLF each
// becoming one space; "a&amp;b" is stored as "a&b".
bool XmlReader::read_attribute_value(char quote, Attribute& attribute) {
    const std::size_t size = document_.size();
    const std::size_t start = cursor_;
    while (cursor_ < size) {
        const char c = document_[cursor_];
        if (c == quote) {
            attribute.value = document_.substr(start, cursor_ - start);
            ++cursor_;
            return true;
        }
        if (c == '<' || c == '&' || c == '\t' || c == '\n' || c == '\r' || static_cast<unsigned char>(c) < 0x20) break;
        ++cursor_;
    }
    // The value needs rewriting: references decoded, white space turned into
    // spaces.
    attribute.stored = true;
    // Only offset and length are kept, because a later attribute of the same tag may grow
    // attribute_storage_ and move its buffer.
    attribute.stored_offset = static_cast<std::uint32_t>(attribute_storage_.size());
    attribute_storage_.append(document_.substr(start, cursor_ - start));
    while (cursor_ < size) {
        const char c = document_[cursor_];
        if (c == quote) {
            ++cursor_;
            attribute.stored_length = static_cast<std::uint32_t>(attribute_storage_.size() - attribute.stored_offset);
            return true;
        }
        if (c == '&') {
            if (!append_reference(attribute_storage_)) return false;
            continue;
        }
        if (c == '<') {
            fail("'<' in an attribute value");
            return false;
        }
        if (c == '\r') {
            attribute_storage_ += ' ';
            ++cursor_;
            if (cursor_ < size && document_[cursor_] == '\n') ++cursor_;
            continue;
        }
        if (c == '\t' || c == '\n') {
            attribute_storage_ += ' ';
        } else if (static_cast<unsigned char>(c) < 0x20) {
            fail("invalid character in an attribute value");
            return false;
        } else {
            attribute_storage_ += c;
        }
        ++cursor_;
    }
    fail("unterminated attribute value");
    return false;
}

// One document element is allowed, and a start tag with 256 elements already open fails, so the
// 257th level of nesting is an error.
XmlReader::Event XmlReader::read_start_tag() {
    if (open_.empty() && seen_root_) return fail("extra content after the document element");
    if (open_.size() >= kMaxDepth) return fail("elements nested deeper than " + std::to_string(kMaxDepth));
    ++cursor_;  // '<'
    std::string_view local;
    const std::string_view name = read_name(&local);
    if (name.empty()) return fail("malformed start tag");
    // Reused per tag; stored values of the previous element are no longer valid from here.
    attribute_storage_.clear();
    const std::size_t size = document_.size();
    for (;;) {
        const std::size_t before_space = cursor_;
        while (cursor_ < size && has_class(document_[cursor_], kSpace)) ++cursor_;
        if (cursor_ >= size) return fail("unterminated start tag <" + std::string(name) + ">");
        const char c = document_[cursor_];
        if (c == '>' || c == '/') {
            const bool empty = c == '/';
            if (empty && (cursor_ + 1 >= size || document_[cursor_ + 1] != '>')) return fail("malformed start tag");
            cursor_ += empty ? 2 : 1;
            // Views into attribute_storage_ are made only now, once it will not grow again for
            // this tag.
            for (Attribute& attribute : attributes_) {
                if (attribute.stored) {
                    attribute.value = std::string_view(attribute_storage_).substr(attribute.stored_offset, attribute.stored_length);
                }
            }
            name_ = name;
            local_name_ = local;
            // Taken before the push, so a start tag and its end tag report the same depth.
            depth_ = static_cast<int>(open_.size());
            seen_root_ = true;
            if (empty) return current_ = Event::EmptyElement;
            open_.push_back(name);
            return current_ = Event::StartElement;
        }
        // An attribute directly after the name or a closing quote, with no white space between, is
        // rejected.
        if (cursor_ == before_space) return fail("attributes must be separated by white space");
        Attribute attribute;
        attribute.name = read_name();
        if (attribute.name.empty()) return fail("malformed attribute in <" + std::string(name) + ">");
        while (cursor_ < size && has_class(document_[cursor_], kSpace)) ++cursor_;
        if (cursor_ >= size || document_[cursor_] != '=') return fail("attribute without a value");
        ++cursor_;
        while (cursor_ < size && has_class(document_[cursor_], kSpace)) ++cursor_;
        if (cursor_ >= size || (document_[cursor_] != '"' && document_[cursor_] != '\'')) {
            return fail("attribute value without quotes");
        }
        const char quote = document_[cursor_++];
        // read_attribute_value has already called fail, so its more specific message is the one
        // kept.
        if (!read_attribute_value(quote, attribute)) return fail("malformed attribute value");
        // Namespace declarations are still read, so their values are checked, but they are neither
        // stored nor counted for duplicates.
        if (is_namespace_declaration(attribute.name)) continue;
        if (!is_new_attribute(attribute.name)) return fail("duplicate attribute " + std::string(attribute.name));
        attributes_.push_back(attribute);
    }
}

// While fewer than 16 attributes are held, earlier names are scanned directly. From then on the
// set is filled once from every earlier name and grows by one insert per attribute; next() empties
// it for each element, so it never holds another tag's names.
bool XmlReader::is_new_attribute(std::string_view name) {
    // A scan is fastest for the few attributes real elements carry.
    constexpr std::size_t scan_limit = 16;
    if (attributes_.size() < scan_limit) {
        return std::none_of(attributes_.begin(), attributes_.end(),
                            [&](const Attribute& earlier) { return earlier.name == name; });
    }
    if (attribute_names_.empty()) {
        for (const Attribute& earlier : attributes_) attribute_names_.insert(earlier.name);
    }
    return attribute_names_.insert(name).second;
}

XmlReader::Event XmlReader::read_end_tag() {
    cursor_ += 2;  // "</"
    std::string_view local;
    const std::string_view name = read_name(&local);
    const std::size_t size = document_.size();
    while (cursor_ < size && has_class(document_[cursor_], kSpace)) ++cursor_;
    if (name.empty() || cursor_ >= size || document_[cursor_] != '>') return fail("malformed end tag");
    // End tags match by qualified name exactly, so </a:x> does not close <b:x> even if both
    // prefixes name one namespace.
    if (open_.empty() || open_.back() != name) {
        return fail("end tag </" + std::string(name) + "> does not match the open element");
    }
    ++cursor_;
    open_.pop_back();
    name_ = name;
    local_name_ = local;
    depth_ = static_cast<int>(open_.size());
    return current_ = Event::EndElement;
}

std::optional<std::string_view> XmlReader::attribute(std::string_view qualified_name) const {
    for (const Attribute& attribute : attributes_) {
        if (attribute.name == qualified_name) return attribute.value;
    }
    return std::nullopt;
}

std::optional<std::string_view> XmlReader::attribute_local(std::string_view local) const {
    for (const Attribute& attribute : attributes_) {
        if (local_name_of(attribute.name) == local) return attribute.value;
    }
    return std::nullopt;
}

// Text events are passed over. EndElement means the parent is over and its end tag is consumed, so
// the caller's loop ends positioned just after its own element.
bool next_child(XmlReader& reader) {
    for (;;) {
        switch (reader.next()) {
        case XmlReader::Event::StartElement:
        case XmlReader::Event::EmptyElement: return true;
        case XmlReader::Event::Text: continue;
        case XmlReader::Event::EndElement:
        case XmlReader::Event::EndOfDocument:
        case XmlReader::Event::Error: return false;
        }
    }
}

// Counts nesting from 1 for the current element and adds text from every depth; at an error or end
// of document the text gathered so far is returned.
std::string read_element_text(XmlReader& reader) {
    std::string text;
    if (reader.event() != XmlReader::Event::StartElement) return text;
    for (int depth = 1; depth > 0;) {
        switch (reader.next()) {
        case XmlReader::Event::StartElement: ++depth; break;
        case XmlReader::Event::EndElement: --depth; break;
        case XmlReader::Event::Text: text += reader.text(); break;
        case XmlReader::Event::EmptyElement: break;
        case XmlReader::Event::EndOfDocument:
        case XmlReader::Event::Error: return text;
        }
    }
    return text;
}

// On anything but a start element nothing is consumed and the result only tells whether the reader
// is past an error, so an EmptyElement child can be passed here like any other.
bool XmlReader::skip_element() {
    if (current_ != Event::StartElement) return current_ != Event::Error;
    for (int depth = 1; depth > 0;) {
        switch (next()) {
        case Event::StartElement: ++depth; break;
        case Event::EndElement: --depth; break;
        case Event::EmptyElement:
        case Event::Text: break;
        case Event::EndOfDocument: return true;
        case Event::Error: return false;
        }
    }
    return true;
}

}  // namespace deckforge
