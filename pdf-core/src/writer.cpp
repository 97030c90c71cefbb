/*
 * Appends PDF syntax for objects to a caller's string. serialize dispatches on the object's kind
 * and recurses through arrays and dictionary values. Stream bytes are fetched against `source` and
 * written with their true length. Strings are written as hex or as escaped literals, names escape
 * bytes with '#', and reals use six decimals with trailing zeros trimmed. The only failure is a
 * stream whose bytes cannot be fetched; it propagates upward and leaves `out` partly written.
 */
#include "writer.hpp"

#include <charconv>
#include <cmath>

namespace deckforge::pdf {

namespace {

// Uppercase hex digits, indexed by a nibble.
constexpr char kHexDigits[] = "0123456789ABCDEF";

void append_integer(std::int64_t value, std::string& out) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// A hex string becomes two digits per byte. In a literal, named control characters, parentheses
// and backslash get backslash escapes. Any other byte outside printable ASCII becomes three octal
// digits: 0xE9 (233) gives "\351".
void append_string(const String& string, std::string& out) {
    if (string.hex) {
        out += '<';
        for (const char c : string.bytes) {
            const auto byte = static_cast<unsigned char>(c);
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xF];
        }
        out += '>';
        return;
    }
    out += '(';
    for (const char c : string.bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        case '(': out += "\\("; break;
        case ')': out += "\\)"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (byte < 0x20 || byte > 0x7E) {
                out += '\\';
                out += static_cast<char>('0' + (byte >> 6));
                out += static_cast<char>('0' + ((byte >> 3) & 7));
                out += static_cast<char>('0' + (byte & 7));
            } else {
                out += c;
            }
        }
    }
    out += ')';
}

// Bytes outside '!' to '~', space among them, need escaping, as do '#', '%' and the delimiters; a
// space in a name becomes "#20".
bool name_byte_needs_escape(unsigned char byte) {
    if (byte < '!' || byte > '~') return true;
    switch (byte) {
    case '#': case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
        return true;
    default:
        return false;
    }
}

void append_name(std::string_view name, std::string& out) {
    out += '/';
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (name_byte_needs_escape(byte)) {
            out += '#';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xF];
        } else {
            out += c;
        }
    }
}

Result<void> append_dictionary(const Dictionary& dict, std::string_view source, std::string& out) {
    out += "<<";
    // Entries follow the Dictionary's own order, each written as key, space, value, with nothing
    // between one value and the next key.
    for (const auto& [key, value] : dict) {
        append_name(key, out);
        out += ' ';
        if (auto written = serialize(value, source, out); !written) return written;
    }
    out += ">>";
    return {};
}

}  // namespace

// Zero and non-finite values are written as "0.0". Any other value gets six decimals, then
// trailing zeros are trimmed while ".0" is kept: 1.5 gives "1.5" and 2.0 gives "2.0". A value that
// rounds away entirely, such as -1e-9, gives "-0.0". The 400-byte buffer holds the widest
// fixed-form double.
void append_real(double value, std::string& out) {
    if (value == 0.0 || !std::isfinite(value)) {
        // Non-finite values have no PDF form; zero is the least harmful.
        out += "0.0";
        return;
    }
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    while (text.ends_with('0') && !text.ends_with(".0")) text.remove_suffix(1);
    out += text;
}

Result<void> serialize(const Object& object, std::string_view source, std::string& out) {
    switch (object.kind()) {
    case ObjectKind::Null: out += "null"; return {};
    case ObjectKind::Boolean: out += *object.get_if<bool>() ? "true" : "false"; return {};
    case ObjectKind::Integer: append_integer(*object.get_if<std::int64_t>(), out); return {};
    case ObjectKind::Real: append_real(*object.get_if<double>(), out); return {};
    case ObjectKind::String: append_string(*object.get_if<String>(), out); return {};
    case ObjectKind::Name: append_name(object.get_if<Name>()->bytes, out); return {};
    case ObjectKind::Array: {
        out += '[';
        bool first = true;
        for (const auto& element : *object.get_if<Array>()) {
            // Array elements are separated by single spaces, with none before the first.
            if (!first) out += ' ';
            first = false;
            if (auto written = serialize(element, source, out); !written) return written;
        }
        out += ']';
        return {};
    }
    case ObjectKind::Dictionary: return append_dictionary(*object.get_if<Dictionary>(), source, out);
    case ObjectKind::Stream: {
        const Stream& stream = *object.get_if<Stream>();
        const auto data = stream_bytes(stream.data, source);
        if (!data) return std::unexpected(data.error());
        // The length is always the true one, whatever the dictionary said.
        Dictionary dict = stream.dict;
        dict.set("Length", static_cast<std::int64_t>(data->size()));
        if (auto written = append_dictionary(dict, source, out); !written) return written;
        out += "\nstream\n";
        out += *data;
        out += "\nendstream";
        return {};
    }
    case ObjectKind::Reference: {
        const Reference& reference = *object.get_if<Reference>();
        // A reference is written as "num gen R".
        append_integer(reference.num, out);
        out += ' ';
        append_integer(reference.gen, out);
        out += " R";
        return {};
    }
    }
    // A kind the switch does not list writes nothing and succeeds.
    return {};
}

}  // namespace deckforge::pdf
