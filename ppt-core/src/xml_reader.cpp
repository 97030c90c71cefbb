#include "xml_reader.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <climits>
#include <mutex>

namespace deckforge {

namespace {

// No DTD loading, no entity substitution, no network; libxml2's default
// size and depth limits stay on because XML_PARSE_HUGE is not set.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING;

void ensure_libxml_initialised() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

xmlTextReaderPtr as_reader(void* reader) { return static_cast<xmlTextReaderPtr>(reader); }

}  // namespace

std::string_view local_name_of(std::string_view qualified_name) {
    const auto colon = qualified_name.rfind(':');
    return colon == std::string_view::npos ? qualified_name : qualified_name.substr(colon + 1);
}

XmlReader::XmlReader(std::string_view document) : document_(document) {
    ensure_libxml_initialised();
    if (document.size() > static_cast<std::size_t>(INT_MAX)) {
        finished_ = true;
        current_ = Event::Error;
        error_message_ = "document too large";
        return;
    }
    reader_ = xmlReaderForMemory(document.data(), static_cast<int>(document.size()), nullptr, "UTF-8",
                                 kParseOptions);
    if (reader_ == nullptr) {
        finished_ = true;
        current_ = Event::Error;
        error_message_ = "cannot create the XML reader";
        return;
    }
    xmlTextReaderSetStructuredErrorHandler(
        as_reader(reader_), [](void* self, xmlErrorPtr error) { on_error(self, error); }, this);
}

XmlReader::~XmlReader() {
    if (reader_ != nullptr) xmlFreeTextReader(as_reader(reader_));
}

void XmlReader::on_error(void* self, void* raw_error) {
    auto* reader = static_cast<XmlReader*>(self);
    const auto* error = static_cast<const xmlError*>(raw_error);
    // Keep the first fatal message: later ones are usually consequences.
    if (error == nullptr || error->level < XML_ERR_ERROR || !reader->error_message_.empty()) return;
    std::string message = error->message != nullptr ? error->message : "malformed XML";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    if (error->line > 0) message += " at line " + std::to_string(error->line);
    reader->error_message_ = std::move(message);
}

XmlReader::Event XmlReader::next() {
    if (finished_) return current_;
    auto* reader = as_reader(reader_);
    for (;;) {
        int status = 1;
        if (positioned_ahead_) {
            positioned_ahead_ = false;
        } else {
            status = xmlTextReaderRead(reader);
        }
        if (status == 0) {
            finished_ = true;
            return current_ = Event::EndOfDocument;
        }
        if (status < 0) {
            finished_ = true;
            if (error_message_.empty()) error_message_ = "malformed XML";
            return current_ = Event::Error;
        }
        switch (xmlTextReaderNodeType(reader)) {
        case XML_READER_TYPE_ELEMENT:
            return current_ = xmlTextReaderIsEmptyElement(reader) == 1 ? Event::EmptyElement : Event::StartElement;
        case XML_READER_TYPE_END_ELEMENT:
            return current_ = Event::EndElement;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
            return current_ = Event::Text;
        default:
            // Comments, processing instructions, the document type and
            // unexpanded entity references carry nothing we read.
            continue;
        }
    }
}

std::string_view XmlReader::name() const {
    if (reader_ == nullptr) return {};
    const xmlChar* name = xmlTextReaderConstName(as_reader(reader_));
    return name == nullptr ? std::string_view{} : std::string_view(reinterpret_cast<const char*>(name));
}

std::string_view XmlReader::local_name() const { return local_name_of(name()); }

std::string_view XmlReader::text() const {
    if (reader_ == nullptr || current_ != Event::Text) return {};
    const xmlChar* value = xmlTextReaderConstValue(as_reader(reader_));
    return value == nullptr ? std::string_view{} : std::string_view(reinterpret_cast<const char*>(value));
}

int XmlReader::depth() const { return reader_ == nullptr ? 0 : xmlTextReaderDepth(as_reader(reader_)); }

const void* XmlReader::first_attribute() const {
    if (reader_ == nullptr || (current_ != Event::StartElement && current_ != Event::EmptyElement)) return nullptr;
    const xmlNode* node = xmlTextReaderCurrentNode(as_reader(reader_));
    if (node == nullptr || node->type != XML_ELEMENT_NODE) return nullptr;
    return node->properties;
}

const void* XmlReader::next_attribute(const void* attribute) {
    return static_cast<const xmlAttr*>(attribute)->next;
}

std::string_view XmlReader::attribute_name(const void* attribute, std::string& scratch) {
    const auto* attr = static_cast<const xmlAttr*>(attribute);
    const auto* local = reinterpret_cast<const char*>(attr->name);
    if (attr->ns == nullptr || attr->ns->prefix == nullptr) return local;
    scratch.assign(reinterpret_cast<const char*>(attr->ns->prefix));
    scratch += ':';
    scratch += local;
    return scratch;
}

std::string_view XmlReader::attribute_value(const void* attribute) {
    const auto* attr = static_cast<const xmlAttr*>(attribute);
    const xmlNode* child = attr->children;
    if (child == nullptr) return {};
    // The parser has already decoded character and predefined entity
    // references into one text node; anything else (a reference to an
    // entity we do not expand) reads as empty.
    if (child->type != XML_TEXT_NODE || child->next != nullptr || child->content == nullptr) return {};
    return reinterpret_cast<const char*>(child->content);
}

std::optional<std::string> XmlReader::attribute(std::string_view qualified_name) const {
    std::optional<std::string> found;
    std::string scratch;
    for (const void* it = first_attribute(); it != nullptr; it = next_attribute(it)) {
        if (attribute_name(it, scratch) == qualified_name) {
            found.emplace(attribute_value(it));
            break;
        }
    }
    return found;
}

bool XmlReader::skip_element() {
    if (finished_ || current_ != Event::StartElement) return !finished_ || current_ != Event::Error;
    const int status = xmlTextReaderNext(as_reader(reader_));
    if (status == 1) {
        positioned_ahead_ = true;
        return true;
    }
    finished_ = true;
    if (status == 0) {
        current_ = Event::EndOfDocument;
        return true;
    }
    if (error_message_.empty()) error_message_ = "malformed XML";
    current_ = Event::Error;
    return false;
}

}  // namespace deckforge
