// A pull parser over an in-memory XML document, built on libxml2's push
// parser: the document is fed in chunks and the parser's callbacks queue the
// events that next() hands out. Validation contract:
//  - network access is off, no DTD is loaded, and entities are neither
//    declared nor substituted: a reference to anything but the predefined
//    entities and character references is an error, so no entity expansion
//    can blow up and no external file is ever read;
//  - elements nest at most 256 deep and libxml2's built-in name and
//    attribute size limits stay on, so a hostile document ends with an Error
//    event instead of exhausting memory or a consumer's stack;
//  - every event parsed before an error is delivered before the Error event,
//    so a damaged document yields exactly what precedes the damage;
//  - the document is parsed as UTF-8 whatever it declares (callers decode
//    parts to UTF-8 first);
//  - errors are captured, never printed.
// Element names are qualified names as written ("p:sldId"); local_name() is
// the part after the last ':'. Adjacent character data (text, CDATA, white
// space) is delivered as one Text event.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

    explicit XmlReader(std::string_view document);
    ~XmlReader();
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
    std::string_view name() const;
    std::string_view local_name() const;
    // The current text; valid until the next call to next().
    std::string_view text() const;
    // Depth of the current element or text, the document element being at 0.
    int depth() const;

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
        if (position_ == 0) return;
        const EventRecord& event = events_[position_ - 1];
        for (std::uint32_t i = 0; i < event.attribute_count; ++i) {
            const AttributeRecord& attribute = attributes_[event.first_attribute + i];
            visit(qualified(attribute.name, attribute_name_scratch_), slice(attribute.value));
        }
    }

    // Consumes the rest of the current StartElement, through its end. Does
    // nothing for any other event. Returns false when an error stopped it.
    bool skip_element();

    // The parser's message for the Error event.
    const std::string& error_message() const { return error_message_; }

    // Parser callbacks; not for callers.
    struct Callbacks;

private:
    struct Slice {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    // Names point into the parser's dictionary, which outlives the events.
    struct Name {
        const char* prefix = nullptr;
        const char* local = nullptr;
        std::string_view local_name;  // after the last ':', measured once
    };
    struct AttributeRecord {
        Name name;
        Slice value;
    };
    struct EventRecord {
        Event type;
        int depth;
        Name name;  // elements only
        Slice text;  // text only
        std::uint32_t first_attribute;
        std::uint32_t attribute_count;
    };

    std::string_view slice(Slice s) const { return std::string_view(arena_).substr(s.offset, s.length); }
    // The qualified name, built in `scratch` only when it has a prefix.
    static std::string_view qualified(const Name& name, std::string& scratch);
    Slice store(std::string_view bytes);
    bool feed();
    void fail(std::string message);

    void* context_ = nullptr;
    std::string_view document_;
    std::size_t fed_ = 0;
    bool input_finished_ = false;
    bool failed_ = false;
    int open_elements_ = 0;
    bool self_closing_pending_ = false;

    // Events of the current batch; position_ is one past the current event.
    std::vector<EventRecord> events_;
    std::vector<AttributeRecord> attributes_;
    std::string arena_;
    std::string decoded_scratch_;
    mutable std::string name_scratch_;
    mutable std::string attribute_name_scratch_;
    std::size_t position_ = 0;
    Event current_ = Event::EndOfDocument;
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
