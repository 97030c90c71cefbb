#include "xml_reader.hpp"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <utility>

namespace deckforge {

namespace {

// Input is handed to the parser in pieces of this size, which bounds the
// events queued at once.
constexpr std::size_t kChunkBytes = 64 * 1024;

// Deeper nesting than any real part; consumers may recurse per level.
constexpr int kMaxDepth = 256;

// No entity substitution (XML_PARSE_NOENT) and no DTD loading; libxml2's
// default size and depth limits stay on because XML_PARSE_HUGE is not set.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_NOWARNING;

// A deck is hundreds of small parts; setting up a parser costs more than
// parsing a relationships part, so each thread keeps one idle parser to
// reset and reuse. Its name dictionary grows with every distinct name seen,
// so a parser that has seen too many is dropped rather than kept.
constexpr std::size_t kMaxReusedDictionaryNames = 4096;

struct IdleParser {
    xmlParserCtxtPtr parser = nullptr;
    ~IdleParser() {
        if (parser != nullptr) xmlFreeParserCtxt(parser);
    }
};
thread_local IdleParser idle_parser;

void release_parser(xmlParserCtxtPtr parser) {
    if (idle_parser.parser == nullptr && xmlDictSize(parser->dict) <= static_cast<int>(kMaxReusedDictionaryNames)) {
        parser->_private = nullptr;
        idle_parser.parser = parser;
        return;
    }
    xmlFreeParserCtxt(parser);
}

void ensure_libxml_initialised() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

xmlParserCtxtPtr as_context(void* context) { return static_cast<xmlParserCtxtPtr>(context); }

// The parser leaves '&' as "&#38;" and unknown entity references as
// "&name;" in attribute values when it does not substitute entities. The
// first is decoded; a value with anything else cannot be unescaped and
// reads as empty.
bool decode_attribute(std::string_view raw, std::string& out) {
    out.clear();
    for (std::size_t at = 0; at < raw.size();) {
        const auto amp = raw.find('&', at);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(at));
            break;
        }
        out.append(raw.substr(at, amp - at));
        if (raw.substr(amp, 5) != "&#38;") {
            out.clear();
            return false;
        }
        out += '&';
        at = amp + 5;
    }
    return true;
}

}  // namespace

struct XmlReader::Callbacks {
    static Name name_of(const xmlChar* prefix, const xmlChar* local) {
        const auto* local_text = reinterpret_cast<const char*>(local);
        return {reinterpret_cast<const char*>(prefix), local_text,
                local_text == nullptr ? std::string_view{} : local_name_of(local_text)};
    }

    static XmlReader& self(void* context) { return *static_cast<XmlReader*>(as_context(context)->_private); }

    static void start_element(void* context, const xmlChar* local, const xmlChar* prefix, const xmlChar*, int,
                              const xmlChar**, int attribute_count, int defaulted, const xmlChar** attributes) {
        XmlReader& reader = self(context);
        const xmlParserCtxtPtr parser = as_context(context);
        if (reader.open_elements_ >= kMaxDepth) {
            reader.fail("elements nested deeper than " + std::to_string(kMaxDepth));
            xmlStopParser(parser);
            return;
        }
        // Called with the input positioned on the end of the start tag, so
        // "/>" tells a self-closing element from one that has an end tag.
        const xmlChar* cur = parser->input != nullptr ? parser->input->cur : nullptr;
        const bool self_closing = cur != nullptr && cur[0] == '/' && cur[1] == '>';

        EventRecord event{self_closing ? Event::EmptyElement : Event::StartElement,
                          reader.open_elements_,
                          name_of(prefix, local),
                          {},
                          static_cast<std::uint32_t>(reader.attributes_.size()),
                          0};
        // Values defaulted from a document type declaration are not in the
        // element as written.
        const int written = std::max(0, attribute_count - defaulted);
        for (int i = 0; i < written; ++i) {
            const xmlChar* const* attribute = attributes + 5 * i;
            const auto* begin = reinterpret_cast<const char*>(attribute[3]);
            const auto* end = reinterpret_cast<const char*>(attribute[4]);
            const std::string_view raw(begin, static_cast<std::size_t>(end - begin));
            Slice value;
            if (raw.find('&') == std::string_view::npos) {
                value = reader.store(raw);
            } else {
                decode_attribute(raw, reader.decoded_scratch_);
                value = reader.store(reader.decoded_scratch_);
            }
            reader.attributes_.push_back({name_of(attribute[1], attribute[0]), value});
            ++event.attribute_count;
        }
        reader.events_.push_back(event);
        if (self_closing) {
            reader.self_closing_pending_ = true;
        } else {
            ++reader.open_elements_;
        }
    }

    static void end_element(void* context, const xmlChar* local, const xmlChar* prefix, const xmlChar*) {
        XmlReader& reader = self(context);
        if (reader.self_closing_pending_) {
            reader.self_closing_pending_ = false;  // the end of a self-closing element: no event
            return;
        }
        --reader.open_elements_;
        reader.events_.push_back({Event::EndElement, reader.open_elements_, name_of(prefix, local), {}, 0, 0});
    }

    static void characters(void* context, const xmlChar* text, int length) {
        XmlReader& reader = self(context);
        const std::string_view chars(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
        if (!reader.events_.empty() && reader.events_.back().type == Event::Text) {
            // Adjacent character data joins the previous text, which ends the arena.
            reader.arena_.append(chars);
            reader.events_.back().text.length += static_cast<std::uint32_t>(chars.size());
            return;
        }
        reader.events_.push_back({Event::Text, reader.open_elements_, {}, reader.store(chars), 0, 0});
    }

    static void structured_error(void* context, xmlErrorPtr error) {
        if (error == nullptr || error->level != XML_ERR_FATAL) return;
        auto* parser = static_cast<xmlParserCtxtPtr>(error->ctxt != nullptr ? error->ctxt : context);
        if (parser == nullptr || parser->_private == nullptr) return;
        XmlReader& reader = *static_cast<XmlReader*>(parser->_private);
        if (!reader.error_message_.empty()) return;  // later errors are usually consequences
        std::string message = error->message != nullptr ? error->message : "malformed XML";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        if (error->line > 0) message += " at line " + std::to_string(error->line);
        reader.error_message_ = std::move(message);
    }
};

std::string_view local_name_of(std::string_view qualified_name) {
    const auto colon = qualified_name.rfind(':');
    return colon == std::string_view::npos ? qualified_name : qualified_name.substr(colon + 1);
}

XmlReader::XmlReader(std::string_view document) : document_(document) {
    ensure_libxml_initialised();
    // Most parts are small; this avoids a chain of regrowths for each.
    events_.reserve(256);
    attributes_.reserve(256);
    static xmlSAXHandler handler = [] {
        xmlSAXHandler sax{};
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = Callbacks::start_element;
        sax.endElementNs = Callbacks::end_element;
        sax.characters = Callbacks::characters;
        sax.ignorableWhitespace = Callbacks::characters;
        sax.cdataBlock = Callbacks::characters;
        sax.serror = Callbacks::structured_error;
        return sax;
    }();
    xmlParserCtxtPtr parser = std::exchange(idle_parser.parser, nullptr);
    if (parser != nullptr && xmlCtxtResetPush(parser, nullptr, 0, nullptr, nullptr) != 0) {
        xmlFreeParserCtxt(parser);
        parser = nullptr;
    }
    if (parser == nullptr) parser = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr);
    if (parser == nullptr) {
        fail("cannot create the XML parser");
        return;
    }
    parser->_private = this;
    parser->userData = parser;
    xmlCtxtUseOptions(parser, kParseOptions);
    context_ = parser;
}

XmlReader::~XmlReader() {
    if (context_ != nullptr) release_parser(as_context(context_));
}

XmlReader::Slice XmlReader::store(std::string_view bytes) {
    const Slice slice{static_cast<std::uint32_t>(arena_.size()), static_cast<std::uint32_t>(bytes.size())};
    arena_.append(bytes);
    return slice;
}

std::string_view XmlReader::qualified(const Name& name, std::string& scratch) {
    if (name.local == nullptr) return {};
    if (name.prefix == nullptr) return name.local;
    scratch.assign(name.prefix);
    scratch += ':';
    scratch += name.local;
    return scratch;
}

void XmlReader::fail(std::string message) {
    failed_ = true;
    if (error_message_.empty()) error_message_ = std::move(message);
}

bool XmlReader::feed() {
    if (input_finished_ || failed_) return false;
    const std::size_t length = std::min(kChunkBytes, document_.size() - fed_);
    const bool last = fed_ + length == document_.size();
    xmlParserCtxtPtr parser = as_context(context_);
    const int status = xmlParseChunk(parser, document_.data() + fed_, static_cast<int>(length), last ? 1 : 0);
    fed_ += length;
    input_finished_ = last;
    if (status != 0 || parser->wellFormed == 0) {
        if (parser->wellFormed == 0 || parser->disableSAX != 0) fail("malformed XML");
    }
    return true;
}

XmlReader::Event XmlReader::next() {
    for (;;) {
        if (position_ < events_.size()) {
            const bool last = position_ + 1 == events_.size();
            if (last && events_[position_].type == Event::Text && !input_finished_ && !failed_) {
                // The text may go on in the next chunk: keep only it and read on.
                if (position_ > 0) {
                    const std::string text(slice(events_[position_].text));
                    EventRecord record = events_[position_];
                    events_.clear();
                    attributes_.clear();
                    arena_.clear();
                    position_ = 0;
                    record.text = store(text);
                    events_.push_back(record);
                }
                feed();
                continue;
            }
            return current_ = events_[position_++].type;
        }
        if (failed_) return current_ = Event::Error;
        if (input_finished_) return current_ = Event::EndOfDocument;
        events_.clear();
        attributes_.clear();
        arena_.clear();
        position_ = 0;
        feed();
    }
}

std::string_view XmlReader::name() const {
    if (position_ == 0 || current_ == Event::Text || current_ == Event::Error || current_ == Event::EndOfDocument) {
        return {};
    }
    return qualified(events_[position_ - 1].name, name_scratch_);
}

std::string_view XmlReader::local_name() const {
    if (position_ == 0 || current_ == Event::Text || current_ == Event::Error || current_ == Event::EndOfDocument) {
        return {};
    }
    return events_[position_ - 1].name.local_name;
}

std::string_view XmlReader::text() const {
    if (position_ == 0 || current_ != Event::Text) return {};
    return slice(events_[position_ - 1].text);
}

int XmlReader::depth() const { return position_ == 0 ? 0 : events_[position_ - 1].depth; }

std::optional<std::string_view> XmlReader::attribute(std::string_view qualified_name) const {
    std::optional<std::string_view> found;
    for_each_attribute([&](std::string_view name, std::string_view value) {
        if (!found && name == qualified_name) found = value;
    });
    return found;
}

std::optional<std::string_view> XmlReader::attribute_local(std::string_view local) const {
    std::optional<std::string_view> found;
    for_each_attribute([&](std::string_view name, std::string_view value) {
        if (!found && local_name_of(name) == local) found = value;
    });
    return found;
}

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
