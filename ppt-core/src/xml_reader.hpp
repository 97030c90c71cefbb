// A pull parser over an in-memory XML document, built on libxml2's text
// reader. Validation contract:
//  - network access is off, no DTD is loaded, external entities are never
//    fetched and entities are not substituted;
//  - libxml2's built-in limits (element depth, text node size) stay on, so a
//    hostile document ends with an error event instead of exhausting memory
//    or the stack;
//  - the document is parsed as UTF-8 whatever it declares (callers decode
//    parts to UTF-8 first);
//  - errors are captured, never printed;
//  - libxml2 parses ahead in chunks of a few hundred bytes and an error
//    fails the whole chunk, so the events of up to one chunk before a
//    mid-document error are lost. Truncated documents lose nothing: their
//    error comes at the end of the input.
// Names are qualified names as written ("p:sldId"); local_name() is the part
// after the last ':'.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace deckforge {

class XmlReader {
public:
    enum class Event {
        StartElement,  // an element with content; an EndElement follows
        EmptyElement,  // a self-closing element; no EndElement follows
        EndElement,
        Text,          // character data, CDATA or white space
        EndOfDocument,
        Error,         // the document is malformed or a limit was hit
    };

    explicit XmlReader(std::string_view document);
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Advances to the next event. After EndOfDocument or Error every further
    // call returns the same event.
    Event next();

    // Qualified name of the current element (start, empty or end).
    std::string_view name() const;
    std::string_view local_name() const;
    // The current text; valid until the next call to next().
    std::string_view text() const;
    // Depth of the current node, the document element being at depth 0.
    int depth() const;

    // The entity-unescaped value of the current element's attribute whose
    // qualified name is exactly `qualified_name`; nothing when it is missing.
    // A value that cannot be unescaped reads as empty.
    std::optional<std::string> attribute(std::string_view qualified_name) const;
    // Calls visit(qualified_name, value) for each attribute of the current
    // element, in document order. The views are valid during the call only.
    template <class Visitor>
    void for_each_attribute(Visitor&& visit) const {
        std::string scratch;
        for (const void* it = first_attribute(); it != nullptr; it = next_attribute(it)) {
            visit(attribute_name(it, scratch), attribute_value(it));
        }
    }

    // Consumes the rest of the current StartElement, through its end. Does
    // nothing for any other event. Returns false when an error stopped it.
    bool skip_element();

    // The parser's message for the Error event.
    const std::string& error_message() const { return error_message_; }

private:
    const void* first_attribute() const;
    static const void* next_attribute(const void* attribute);
    static std::string_view attribute_name(const void* attribute, std::string& scratch);
    static std::string_view attribute_value(const void* attribute);
    static void on_error(void* self, void* error);

    void* reader_ = nullptr;
    std::string_view document_;
    Event current_ = Event::EndOfDocument;
    bool positioned_ahead_ = false;  // skip_element() already moved to the next node
    bool finished_ = false;
    std::string error_message_;
};

// The part of a qualified name after its last ':'.
std::string_view local_name_of(std::string_view qualified_name);

}  // namespace deckforge
