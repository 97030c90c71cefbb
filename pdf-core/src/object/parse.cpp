// Validation contract: see parse.hpp. In short: dictionaries must have name
// keys with values, containers must close before the end of the range, and
// nesting is bounded; a missing "endobj" and a wrong /Length are tolerated.
// Parser errors carry the position just after the offending token.
#include "object/parse.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace deckforge::pdf {

namespace {

constexpr std::string_view kEndstream = "endstream";

bool is_keyword(const Result<Token>& token, Keyword keyword) {
    return token && token->kind == TokenKind::Keyword && token->keyword == keyword;
}

bool is_generation(const Result<Token>& token) {
    return token && token->kind == TokenKind::Integer && token->integer >= 0 && token->integer <= 65535;
}

}  // namespace

ObjectParser::ObjectParser(std::string_view source, std::size_t start, std::size_t end, std::uint64_t max_depth)
    : lexer_(source, start, end), max_depth_(std::min(max_depth, kNestingCeiling)) {}

Result<Object> ObjectParser::parse_object(Token first) { return parse_value(std::move(first)); }

Result<Object> ObjectParser::parse_next_object() {
    auto token = lexer_.next_token();
    if (!token) return std::unexpected(std::move(token.error()));
    return parse_value(std::move(*token));
}

Result<IndirectHeader> ObjectParser::parse_indirect_header() {
    const auto num = lexer_.next_token();
    if (!num) return std::unexpected(num.error());
    if (num->kind == TokenKind::Eof) return std::unexpected(Error::unexpected_eof(position()));
    if (num->kind != TokenKind::Integer || num->integer < 0) {
        return std::unexpected(Error::syntax(position(), "expected object number"));
    }
    const auto gen = lexer_.next_token();
    if (!gen) return std::unexpected(gen.error());
    if (!is_generation(gen)) return std::unexpected(Error::syntax(position(), "expected generation number"));
    const auto keyword = lexer_.next_token();
    if (!keyword) return std::unexpected(keyword.error());
    if (!is_keyword(keyword, Keyword::Obj)) return std::unexpected(Error::syntax(position(), "expected 'obj' keyword"));
    return IndirectHeader{static_cast<std::uint64_t>(num->integer), static_cast<std::uint16_t>(gen->integer)};
}

Result<Object> ObjectParser::parse_indirect_body() {
    auto object = parse_next_object();
    if (!object) return object;
    skip_endobj();
    return object;
}

Result<IndirectObject> ObjectParser::parse_indirect_object() {
    const auto header = parse_indirect_header();
    if (!header) return std::unexpected(header.error());
    auto object = parse_indirect_body();
    if (!object) return std::unexpected(std::move(object.error()));
    return IndirectObject{header->num, header->gen, std::move(*object)};
}

namespace {

// One open container of the explicit parse stack. Nesting lives on the heap
// so that hostile depth meets the limit, never the end of the call stack.
struct Frame {
    enum class Kind : std::uint8_t { Array, Dictionary, IndirectBody };
    Kind kind;
    Array items;                              // Array
    std::vector<Dictionary::Entry> entries;   // Dictionary, sorted when it closes
    std::string key;                          // Dictionary: the key awaiting its value
    bool have_key = false;
};

// Entries are gathered first and sorted once: inserting them one by one into
// the sorted dictionary would be quadratic for keys written in reverse.
Dictionary build_dictionary(std::vector<Dictionary::Entry> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Dictionary::Entry& a, const Dictionary::Entry& b) { return a.first < b.first; });
    Dictionary dict;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A repeated key keeps its last value: skip every entry followed by one with the same key.
        if (i + 1 < entries.size() && entries[i + 1].first == entries[i].first) continue;
        dict.set(std::move(entries[i].first), std::move(entries[i].second));
    }
    return dict;
}

}  // namespace

Result<Object> ObjectParser::parse_value(Token first) {
    std::vector<Frame> stack;
    const auto open = [&](Frame::Kind kind) -> Result<void> {
        if (stack.size() >= max_depth_) return std::unexpected(Error::limit_exceeded(LimitKind::RecursionDepth));
        stack.push_back(Frame{kind, {}, {}, {}, false});
        return {};
    };

    Token token = std::move(first);
    bool have_token = true;
    while (true) {
        if (!have_token) {
            auto next = lexer_.next_token();
            if (!next) return std::unexpected(std::move(next.error()));
            token = std::move(*next);
        }
        have_token = false;

        // First the tokens that mean something only inside the open container.
        std::optional<Object> value;
        Frame* top = stack.empty() ? nullptr : &stack.back();
        if (top != nullptr && top->kind == Frame::Kind::Dictionary && !top->have_key) {
            if (token.kind == TokenKind::DictClose) {
                auto dict = finish_dictionary(build_dictionary(std::move(top->entries)));
                if (!dict) return dict;
                stack.pop_back();
                value = std::move(*dict);
            } else if (token.kind == TokenKind::Eof) {
                return std::unexpected(Error::unexpected_eof(position()));
            } else if (token.kind != TokenKind::Name) {
                return std::unexpected(Error::syntax(position(), "dictionary key is not a name"));
            } else {
                top->key = std::move(token.bytes);
                top->have_key = true;
                continue;
            }
        } else if (top != nullptr && top->kind == Frame::Kind::Dictionary) {
            if (token.kind == TokenKind::DictClose) {
                return std::unexpected(Error::syntax(position(), "dictionary key without value (odd token count)"));
            }
            if (token.kind == TokenKind::Eof) return std::unexpected(Error::unexpected_eof(position()));
        } else if (top != nullptr && top->kind == Frame::Kind::Array) {
            if (token.kind == TokenKind::ArrayClose) {
                value = Object{std::move(top->items)};
                stack.pop_back();
            } else if (token.kind == TokenKind::Eof) {
                return std::unexpected(Error::unexpected_eof(position()));
            }
        }

        if (!value) {
            switch (token.kind) {
            case TokenKind::Integer: {
                Reference reference;
                switch (look_past_integer(token.integer, reference)) {
                case AfterInteger::Plain: value = Object{token.integer}; break;
                case AfterInteger::Reference: value = Object{reference}; break;
                case AfterInteger::Indirect:
                    if (auto opened = open(Frame::Kind::IndirectBody); !opened) return std::unexpected(opened.error());
                    continue;
                }
                break;
            }
            case TokenKind::Real: value = Object{token.real}; break;
            case TokenKind::LiteralString: value = Object{String{std::move(token.bytes), false}}; break;
            case TokenKind::HexString: value = Object{String{std::move(token.bytes), true}}; break;
            case TokenKind::Name: value = Object{Name{std::move(token.bytes)}}; break;
            case TokenKind::DictOpen:
            case TokenKind::ArrayOpen: {
                const auto kind = token.kind == TokenKind::DictOpen ? Frame::Kind::Dictionary : Frame::Kind::Array;
                if (auto opened = open(kind); !opened) return std::unexpected(opened.error());
                continue;
            }
            case TokenKind::Keyword:
                switch (token.keyword) {
                case Keyword::True: value = Object{true}; break;
                case Keyword::False: value = Object{false}; break;
                case Keyword::Null: value = Object{Null{}}; break;
                default: return std::unexpected(Error::syntax(position(), "unexpected keyword where object expected"));
                }
                break;
            case TokenKind::DictClose:
            case TokenKind::ArrayClose:
                return std::unexpected(Error::syntax(position(), "unexpected closing delimiter"));
            case TokenKind::Eof: return std::unexpected(Error::unexpected_eof(position()));
            }
        }

        // Hand the finished value to its container; an indirect body passes
        // it on to the container around it.
        while (true) {
            if (stack.empty()) return std::move(*value);
            Frame& frame = stack.back();
            if (frame.kind == Frame::Kind::Array) {
                frame.items.push_back(std::move(*value));
                break;
            }
            if (frame.kind == Frame::Kind::Dictionary) {
                frame.entries.emplace_back(std::move(frame.key), std::move(*value));
                frame.key.clear();
                frame.have_key = false;
                break;
            }
            stack.pop_back();
            skip_endobj();
        }
    }
}

// "n g R" is a reference and "n g obj" an indirect object; anything else
// leaves n a plain integer. The look-ahead restores the position rather than
// buffering tokens, and a token that cannot be read is simply not a match.
ObjectParser::AfterInteger ObjectParser::look_past_integer(std::int64_t value, Reference& reference) {
    const std::size_t after_value = position();
    if (value >= 0) {
        const auto gen = lexer_.next_token();
        if (is_generation(gen)) {
            const auto keyword = lexer_.next_token();
            if (is_keyword(keyword, Keyword::R)) {
                // Only the low 32 bits name the object; the caller decides what a larger number means.
                reference = Reference{static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)),
                                      static_cast<std::uint16_t>(gen->integer)};
                return AfterInteger::Reference;
            }
            if (is_keyword(keyword, Keyword::Obj)) return AfterInteger::Indirect;
        }
    }
    lexer_.set_position(after_value);
    return AfterInteger::Plain;
}

Result<Object> ObjectParser::finish_dictionary(Dictionary dict) {
    const std::size_t after_dict = position();
    if (is_keyword(lexer_.next_token(), Keyword::Stream)) return parse_stream_body(std::move(dict));
    lexer_.set_position(after_dict);
    return Object{std::move(dict)};
}

Result<Object> ObjectParser::parse_stream_body(Dictionary dict) {
    const std::string_view source = lexer_.source();
    const std::size_t end = lexer_.end();

    std::size_t start = position();
    while (start < end && (source[start] == ' ' || source[start] == '\t')) ++start;
    if (start < end && source[start] == '\n') {
        ++start;
    } else if (start < end && source[start] == '\r') {
        ++start;
        if (start < end && source[start] == '\n') ++start;
    }

    // Trust /Length only when "endstream" is where it says; producers often
    // get it wrong, and an indirect /Length cannot be resolved here.
    std::size_t data_end = start;
    bool have_end = false;
    if (const Object* length = dict.find("Length")) {
        if (const auto* count = length->get_if<std::int64_t>();
            count != nullptr && *count >= 0 && static_cast<std::uint64_t>(*count) <= end - start) {
            const std::size_t after = start + static_cast<std::size_t>(*count);
            std::size_t i = after;
            while (i < end && is_pdf_whitespace(static_cast<unsigned char>(source[i]))) ++i;
            if (end - i >= kEndstream.size() && source.substr(i, kEndstream.size()) == kEndstream) {
                data_end = after;
                have_end = true;
            }
        }
    }
    if (!have_end) {
        const std::size_t found = source.substr(0, end).find(kEndstream, start);
        if (found == std::string_view::npos) return std::unexpected(Error::unexpected_eof(end));
        data_end = found;
        // The line end before "endstream" belongs to the syntax, not to the data.
        if (data_end > start && source[data_end - 1] == '\n') {
            --data_end;
            if (data_end > start && source[data_end - 1] == '\r') --data_end;
        } else if (data_end > start && source[data_end - 1] == '\r') {
            --data_end;
        }
    }

    lexer_.set_position(data_end);
    if (!is_keyword(lexer_.next_token(), Keyword::Endstream)) lexer_.set_position(data_end);
    return Object{Stream{std::move(dict), SourceRange{start, data_end - start}}};
}

// A missing "endobj" is common and harmless: leave whatever follows in place.
void ObjectParser::skip_endobj() {
    const std::size_t after_object = position();
    const auto next = lexer_.next_token();
    if (!(next && next->kind == TokenKind::Eof) && !is_keyword(next, Keyword::Endobj)) {
        lexer_.set_position(after_object);
    }
}

}  // namespace deckforge::pdf
