// A pull parser over an in-memory XML document. It reads the document in
// place: names, and values and text without references, are views into the
// document, so a well-formed part costs no copying. Contract:
//  - no DTD is read: a document type declaration is an error, and so is a
//    reference to anything but the predefined entities and character
//    references, so no entity expansion can blow up and no external file is
//    ever read;
//  - elements nest at most 256 deep, so a hostile document ends with an
//    Error event instead of exhausting a consumer's stack;
//  - every event before the damage is delivered before the Error event, so
//    a damaged document yields exactly what precedes the damage;
//  - the document is UTF-8 whatever it declares (callers decode parts to
//    UTF-8 first); line ends are normalised and attribute white space turned
//    into spaces as XML requires;
//  - namespace declarations (xmlns, xmlns:p) are not reported as attributes
//    and prefixes are not resolved.
// Element names are qualified names as written ("p:sldId"); local_name() is
// the part after the last ':'. Adjacent character data (text, CDATA, white
// space, with comments between) is delivered as one Text event.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace deckforge {

class XmlReader {
public:
    enum class Event {
        StartElement,  // an element with content; an EndElement follows
        EmptyElement,  // a self-closing element; no EndElement follows
        EndElement,
        Text,
        EndOfDocument,
        Error,  // the document is malformed or a limit was hit
    };

    explicit XmlReader(std::string_view document) : document_(document) {}
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Advances to the next event. After EndOfDocument or Error every further
    // call returns the same event.
    Event next();

    // The event next() returned last.
    Event event() const { return current_; }
    // True once the Error event has been reached.
    bool failed() const { return current_ == Event::Error; }

    // Qualified name of the current element (start, empty or end).
    std::string_view name() const { return name_; }
    std::string_view local_name() const { return local_name_; }
    // The current text; valid until the next call to next().
    std::string_view text() const { return text_; }
    // Depth of the current element or text, the document element being at 0.
    int depth() const { return depth_; }

    // The entity-unescaped value of the current element's attribute whose
    // qualified name is exactly `qualified_name`; nothing when it is missing.
    std::optional<std::string_view> attribute(std::string_view qualified_name) const;
    // The same, for the first attribute whose local name (after the last
    // ':') is `local`, whatever its prefix.
    std::optional<std::string_view> attribute_local(std::string_view local) const;
    // Calls visit(qualified_name, value) for each attribute of the current
    // element, in document order. Views are valid until the next call to next().
    template <class Visitor>
    void for_each_attribute(Visitor&& visit) const {
        if (current_ != Event::StartElement && current_ != Event::EmptyElement) return;
        for (const Attribute& attribute : attributes_) visit(attribute.name, attribute.value);
    }

    // Consumes the rest of the current StartElement, through its end. Does
    // nothing for any other event. Returns false when an error stopped it.
    bool skip_element();

    // The parser's message for the Error event.
    const std::string& error_message() const { return error_message_; }

private:
    struct Attribute {
        std::string_view name;
        std::string_view value;
        // A value that had to be rewritten lives in attribute_storage_; its
        // view is set once the whole tag is read, as the storage may move.
        std::uint32_t stored_offset = 0;
        std::uint32_t stored_length = 0;
        bool stored = false;
    };

    Event fail(std::string_view message);
    Event read_markup();
    Event read_start_tag();
    Event read_end_tag();
    // False when the current element already has an attribute of this name.
    bool is_new_attribute(std::string_view name);
    Event read_text();
    // Skips a comment, processing instruction or the XML declaration at the
    // cursor; false (after fail) when it is unterminated.
    bool skip_comment_or_instruction();
    // Appends the text of the reference at the cursor ('&') to `out`.
    bool append_reference(std::string& out);
    bool read_attribute_value(char quote, Attribute& attribute);
    // A name at the cursor, and its part after the last ':' in `local`.
    std::string_view read_name(std::string_view* local = nullptr);

    std::string_view document_;
    std::size_t cursor_ = 0;
    bool seen_root_ = false;
    bool finished_ = false;
    // An error found while reading text; the text before it is delivered
    // first, the Error event next.
    bool error_pending_ = false;
    Event current_ = Event::EndOfDocument;

    std::vector<std::string_view> open_;  // qualified names of open elements
    int depth_ = 0;  // of the current event
    std::string_view name_;
    std::string_view local_name_;
    std::string_view text_;
    std::vector<Attribute> attributes_;
    // Names of the current element's attributes once it has many, so that
    // the duplicate check stays linear; empty otherwise.
    std::unordered_set<std::string_view> attribute_names_;
    // Backing store for values and text that had to be rewritten.
    std::string attribute_storage_;
    std::string text_storage_;
    std::string error_message_;
};
// The part of a qualified name after its last ':'.
std::string_view local_name_of(std::string_view qualified_name);

// Moves to the next child element (start or empty) of the element whose
// start was read last; false at that element's end, at the end of the
// document or at an error. Text between children is passed over. A child
// start must be consumed (read through its end, or skipped) before the
// next call.
bool next_child(XmlReader& reader);

// Reads the rest of the current start element and returns its character
// data, from any depth, concatenated. Nothing for an empty element.
std::string read_element_text(XmlReader& reader);

}  // namespace deckforge
