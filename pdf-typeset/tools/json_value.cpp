#include "json_value.hpp"

#include <charconv>
#include <cstdlib>

#include "utf8.hpp"

namespace deckforge::typeset::tool {
namespace {

// Page descriptions nest groups; anything deeper is not a page.
constexpr int max_depth = 512;

// Holds only a view of the input, so a Parser must not outlive the text it was given.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Returns error_ rather than a fresh message on failure, because the step that failed has
    // already recorded the first fault.
    std::variant<JsonValue, std::string> document() {
        JsonValue root;
        if (!value(root, 0)) return error_;
        skip_space();
        if (pos_ != text_.size()) return fail("content after the document");
        return root;
    }

private:
    // Records a message and yields false, so that nested steps can stop with a single return.
    bool fail_bool(std::string message) {
        fail(std::move(message));
        return false;
    }
    // Keeps the first fault only. If a deeper step has already set error_, the broader message
    // written by its caller, such as "expected a key" after a bad string, is dropped.
    std::string fail(std::string message) {
        if (error_.empty()) error_ = "json: " + message + " at byte " + std::to_string(pos_);
        return error_;
    }
    void skip_space() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t'))
            ++pos_;
    }
    // substr clamps at the end of the text, so a truncated word such as "tru" at the end compares
    // unequal instead of reading past it.
    bool literal(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    // The root value is at depth 0, and each container passes depth + 1 to its members. Any value
    // reached at depth 513 fails, even a scalar.
    bool value(JsonValue& out, int depth) {
        if (depth > max_depth) return fail_bool("nesting too deep");
        skip_space();
        if (pos_ >= text_.size()) return fail_bool("unexpected end");
        const char c = text_[pos_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            std::string s;
            if (!string(s)) return false;
            out.value = std::move(s);
            return true;
        }
        // Literals are tried before numbers, so only text starting with none of these words
        // reaches from_chars.
        if (literal("true")) return out.value = true, true;
        if (literal("false")) return out.value = false, true;
        if (literal("null")) return out.value = nullptr, true;
        double number = 0;
        // from_chars does not skip whitespace and consumes the longest numeric prefix. The offset
        // jumps to where it stopped, so "12x" leaves "x" for the caller to reject.
        const auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + text_.size(), number);
        if (ec != std::errc()) return fail_bool("unexpected character");
        pos_ = static_cast<std::size_t>(end - text_.data());
        out.value = number;
        return true;
    }

    // Called with pos_ on '{'. Whitespace before each key is skipped inside the loop, so "{ }" and
    // "{\"a\":1 , \"b\":2}" both work.
    bool object(JsonValue& out, int depth) {
        ++pos_;
        JsonObject members;
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == '}') {
            ++pos_;
            out.value = std::move(members);
            return true;
        }
        for (;;) {
            skip_space();
            std::string key;
            if (pos_ >= text_.size() || text_[pos_] != '"' || !string(key)) return fail_bool("expected a key");
            skip_space();
            if (pos_ >= text_.size() || text_[pos_] != ':') return fail_bool("expected ':'");
            ++pos_;
            JsonValue member;
            if (!value(member, depth + 1)) return false;
            // A repeated key overwrites the earlier one, so the last value wins.
            members.insert_or_assign(std::move(key), std::move(member));
            skip_space();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == '}') {
                ++pos_;
                out.value = std::move(members);
                return true;
            }
            return fail_bool("expected ',' or '}'");
        }
    }

    // Called with pos_ on '['. value() skips leading whitespace itself, so the loop needs no skip
    // before each element.
    bool array(JsonValue& out, int depth) {
        ++pos_;
        JsonArray elements;
        skip_space();
        if (pos_ < text_.size() && text_[pos_] == ']') {
            ++pos_;
            out.value = std::move(elements);
            return true;
        }
        for (;;) {
            JsonValue element;
            if (!value(element, depth + 1)) return false;
            elements.push_back(std::move(element));
            skip_space();
            if (pos_ < text_.size() && text_[pos_] == ',') {
                ++pos_;
                continue;
            }
            if (pos_ < text_.size() && text_[pos_] == ']') {
                ++pos_;
                out.value = std::move(elements);
                return true;
            }
            return fail_bool("expected ',' or ']'");
        }
    }

    // Needs exactly four hex digits. The end check rejects "12G4", where from_chars would stop
    // after two digits and report success.
    bool hex4(std::uint32_t& out) {
        if (pos_ + 4 > text_.size()) return false;
        const auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, out, 16);
        if (ec != std::errc() || end != text_.data() + pos_ + 4) return false;
        pos_ += 4;
        return true;
    }

    // Called with pos_ on the opening quote. Bytes other than backslash are appended unchanged, so
    // UTF-8 in the input passes through byte for byte.
    bool string(std::string& out) {
        ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) break;
            const char e = text_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t code = 0;
                if (!hex4(code)) return fail_bool("bad \\u escape");
                if (code >= 0xD800 && code < 0xDC00 && literal("\\u")) {
                    std::uint32_t low = 0;
                    if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return fail_bool("bad surrogate pair");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, code);
                break;
            }
            default: return fail_bool("bad escape");
            }
        }
        return fail_bool("unterminated string");
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::string error_;
};

}  // namespace

// Each call builds a fresh Parser, so no state carries over between documents.
std::variant<JsonValue, std::string> parse_json(std::string_view text) { return Parser(text).document(); }

}  // namespace deckforge::typeset::tool
