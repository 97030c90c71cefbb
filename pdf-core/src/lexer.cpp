// Validation contract: see lexer.hpp. In short, every byte access is guarded
// by the end of the range, errors carry the offset of the offending byte or
// of the token's first byte, and malformed numbers are tolerated as keywords.
#include "lexer.hpp"

#include <charconv>
#include <limits>
#include <optional>
#include <system_error>

namespace deckforge::pdf {

namespace {

constexpr bool is_digit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// Returns the value of a hex digit in either case, or -1 for any other byte; callers treat -1 as a
// syntax error.
constexpr int hex_value(unsigned char byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    return -1;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text) {
    // For example, C0 80 decodes to 0, which is below the 2-byte minimum of 0x80 and is rejected
    // as overlong; ED A0 80 decodes to U+D800, a surrogate, and is rejected.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
            minimum = 0x10000;
        } else {
            // A continuation byte (80–BF) or F8–FF in the lead position is invalid.
            return false;
        }
        // A sequence cut short by the end of the text is invalid.
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Parses the whole of `text` as [+-]? (D+ ('.' D*)? | '.' D+) ([eE] [+-]? D+)?.
// A value too small for a double becomes a zero of its sign; a value too
// large is not finite and gives nothing.
std::optional<double> parse_decimal(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t mantissa_begin = i;
    while (i < text.size() && is_digit(static_cast<unsigned char>(text[i]))) ++i;
    const std::size_t int_digits = i - mantissa_begin;
    std::size_t frac_digits = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const std::size_t frac_begin = i;
        while (i < text.size() && is_digit(static_cast<unsigned char>(text[i]))) ++i;
        frac_digits = i - frac_begin;
    }
    // A lone sign or a lone "." has no digits and is not a number.
    if (int_digits + frac_digits == 0) return std::nullopt;
    const std::size_t mantissa_end = i;

    // Far beyond any double's range; saturating keeps the sum below from overflowing.
    constexpr std::int64_t exponent_cap = 1'000'000'000;
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            exponent_negative = text[i] == '-';
            ++i;
        }
        const std::size_t digits_begin = i;
        while (i < text.size() && is_digit(static_cast<unsigned char>(text[i]))) {
            // Once the exponent reaches the cap it stops growing, but the remaining digits are
            // still consumed.
            if (exponent < exponent_cap) exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (i == digits_begin) return std::nullopt;
        if (exponent_negative) exponent = -exponent;
    }
    // Any trailing byte rejects the whole text, so "1.2.3" and "1e5x" give nothing.
    if (i != text.size()) return std::nullopt;

    // std::from_chars takes no leading '+'.
    const std::string_view body = text.front() == '+' ? text.substr(1) : text;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec == std::errc{} && ptr == body.data() + body.size()) return value;
    // Any failure other than out-of-range means the text did not parse.
    if (ec != std::errc::result_out_of_range) return std::nullopt;

    // Out of range either way: tell overflow from underflow by the decimal
    // exponent of the first non-zero digit.
    std::int64_t position = 0;  // index of the first non-zero digit among all mantissa digits
    bool found = false;
    for (std::size_t k = mantissa_begin; k < mantissa_end; ++k) {
        if (text[k] == '.') continue;
        if (text[k] != '0') {
            found = true;
            break;
        }
        ++position;
    }
    // A mantissa made only of zeros is zero, whatever its exponent.
    if (!found) return negative ? -0.0 : 0.0;
    // This is the decimal exponent of the leading non-zero digit. For "0.001e-400": 1 − 1 − 3 −
    // 400 = −403, which underflows to a signed zero. For "12e400": 2 − 1 − 0 + 400 = 401, which is
    // positive, so it overflows and gives nothing.
    const std::int64_t magnitude = static_cast<std::int64_t>(int_digits) - 1 - position + exponent;
    if (magnitude > 0) return std::nullopt;
    return negative ? -0.0 : 0.0;
}

// Matches case-sensitively and in full against the eleven known keywords; any other text, such as
// "trueX", is Keyword::Other.
Keyword classify_keyword(std::string_view text) {
    struct Entry {
        std::string_view text;
        Keyword keyword;
    };
    static constexpr Entry table[] = {
        {"obj", Keyword::Obj},       {"endobj", Keyword::Endobj}, {"stream", Keyword::Stream},
        {"endstream", Keyword::Endstream}, {"R", Keyword::R},     {"true", Keyword::True},
        {"false", Keyword::False},   {"null", Keyword::Null},     {"xref", Keyword::Xref},
        {"trailer", Keyword::Trailer}, {"startxref", Keyword::Startxref},
    };
    for (const auto& entry : table) {
        if (entry.text == text) return entry.keyword;
    }
    return Keyword::Other;
}

}  // namespace

bool is_pdf_whitespace(unsigned char byte) {
    return byte == 0x00 || byte == 0x09 || byte == 0x0A || byte == 0x0C || byte == 0x0D || byte == 0x20;
}

// A delimiter or whitespace byte ends a regular run, and with it a name, number or keyword.
bool is_pdf_delimiter(unsigned char byte) {
    switch (byte) {
    case '(':
    case ')':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
    case '/':
    case '%': return true;
    default: return false;
    }
}

// Clamps end to the source size and start to end, so every later access below end_ stays inside
// source_.
Lexer::Lexer(std::string_view source, std::size_t start, std::size_t end)
    : source_(source), end_(end < source.size() ? end : source.size()), pos_(start < end_ ? start : end_) {}

// Returns the first index at or after from that holds whitespace or a delimiter, or end_ if there
// is none.
std::size_t Lexer::regular_run_end(std::size_t from) const {
    std::size_t i = from;
    while (i < end_) {
        const auto byte = static_cast<unsigned char>(source_[i]);
        if (is_pdf_whitespace(byte) || is_pdf_delimiter(byte)) break;
        ++i;
    }
    return i;
}

void Lexer::skip_whitespace_and_comments() {
    while (pos_ < end_) {
        const auto byte = static_cast<unsigned char>(source_[pos_]);
        if (is_pdf_whitespace(byte)) {
            ++pos_;
        } else if (byte == '%') {
            while (pos_ < end_ && source_[pos_] != '\n' && source_[pos_] != '\r') ++pos_;
        } else {
            break;
        }
    }
}

Result<Token> Lexer::next_token() {
    skip_whitespace_and_comments();
    // pos_ does not move at the end, so every further call returns another Eof token at end_.
    if (pos_ >= end_) {
        Token token;
        token.kind = TokenKind::Eof;
        token.offset = end_;
        return token;
    }
    const std::size_t start = pos_;
    const auto byte = static_cast<unsigned char>(source_[start]);
    // Moves pos_ past a fixed-length token whose text is a view into source_.
    const auto simple = [&](TokenKind kind, std::size_t length) {
        pos_ = start + length;
        Token token;
        token.kind = kind;
        token.offset = start;
        token.text = source_.substr(start, length);
        return token;
    };
    switch (byte) {
    case '(': return read_literal_string(start);
    case ')': return std::unexpected(Error::syntax(start, "unexpected ')'"));
    case '<':
        if (start + 1 < end_ && source_[start + 1] == '<') return simple(TokenKind::DictOpen, 2);
        return read_hex_string(start);
    case '>':
        if (start + 1 < end_ && source_[start + 1] == '>') return simple(TokenKind::DictClose, 2);
        return std::unexpected(Error::syntax(start, "unexpected '>'"));
    case '[': return simple(TokenKind::ArrayOpen, 1);
    case ']': return simple(TokenKind::ArrayClose, 1);
    case '{':
    // Braces have no token kind of their own and come back as one-byte keywords of kind Other.
    case '}': {
        Token token = simple(TokenKind::Keyword, 1);
        token.keyword = Keyword::Other;
        return token;
    }
    case '/': return read_name(start);
    default: break;
    }
    // Anything that starts with a sign, a point or a digit goes to read_number, which may still
    // return a keyword.
    if (byte == '+' || byte == '-' || byte == '.' || is_digit(byte)) return read_number(start);
    return read_keyword(start);
}

// depth counts unescaped parentheses, and balanced inner pairs are kept in the bytes: "(a(b)c)"
// gives a(b)c. Only the close that brings depth back to 0 ends the string.
Result<Token> Lexer::read_literal_string(std::size_t start) {
    std::string bytes;
    std::size_t depth = 1;
    std::size_t i = start + 1;
    while (true) {
        // An unterminated string reports the offset of its opening parenthesis.
        if (i >= end_) return std::unexpected(Error::unexpected_eof(start));
        const auto byte = static_cast<unsigned char>(source_[i]);
        if (byte == '\\') {
            ++i;
            if (i >= end_) return std::unexpected(Error::unexpected_eof(end_));
            const auto escaped = static_cast<unsigned char>(source_[i]);
            switch (escaped) {
            case 'n': bytes.push_back('\n'); ++i; break;
            case 'r': bytes.push_back('\r'); ++i; break;
            case 't': bytes.push_back('\t'); ++i; break;
            case 'b': bytes.push_back('\b'); ++i; break;
            case 'f': bytes.push_back('\f'); ++i; break;
            // A backslash before a line break adds nothing, so a string can continue onto the next
            // line.
            case '\n': ++i; break;  // line continuation
            case '\r':
                ++i;
                if (i < end_ && source_[i] == '\n') ++i;
                break;
            default:
                if (escaped >= '0' && escaped <= '7') {
                    unsigned value = 0;
                    // Reads up to three octal digits, and the high bits are dropped: "\101" gives
                    // 'A', "\0053" gives byte 5 and then '3', and "\777" gives 0xFF.
                    for (int count = 0; count < 3 && i < end_ && source_[i] >= '0' && source_[i] <= '7'; ++count) {
                        value = value * 8 + static_cast<unsigned>(source_[i] - '0');
                        ++i;
                    }
                    bytes.push_back(static_cast<char>(value & 0xFF));
                } else {
                    // "(", ")", "\\" and any unknown escape stand for themselves.
                    bytes.push_back(static_cast<char>(escaped));
                    ++i;
                }
                break;
            }
            continue;
        }
        if (byte == '(') {
            ++depth;
        } else if (byte == ')') {
            if (--depth == 0) {
                return bytes_token(TokenKind::LiteralString, start, i + 1, std::move(bytes));
            }
        }
        bytes.push_back(static_cast<char>(byte));
        ++i;
    }
}

// Leaves pos_ at end; text is the raw source span, and bytes holds the decoded content.
Token Lexer::bytes_token(TokenKind kind, std::size_t start, std::size_t end, std::string bytes) {
    pos_ = end;
    Token token;
    token.kind = kind;
    token.offset = start;
    token.bytes = std::move(bytes);
    token.text = source_.substr(start, end - start);
    return token;
}

Result<Token> Lexer::read_hex_string(std::size_t start) {
    std::string bytes;
    int pending = -1;  // the high nibble waiting for its partner
    std::size_t i = start + 1;
    while (true) {
        if (i >= end_) return std::unexpected(Error::unexpected_eof(start));
        const auto byte = static_cast<unsigned char>(source_[i]);
        if (byte == '>') {
            // With an odd number of digits, the last one becomes a high nibble with a low nibble
            // of 0: "<ABC>" gives AB C0.
            if (pending >= 0) bytes.push_back(static_cast<char>(pending << 4));
            return bytes_token(TokenKind::HexString, start, i + 1, std::move(bytes));
        }
        if (is_pdf_whitespace(byte)) {
            ++i;
            continue;
        }
        const int digit = hex_value(byte);
        // The error carries the offset of the bad byte, not of the string's start.
        if (digit < 0) return std::unexpected(Error::syntax(i, "invalid hex digit in <…> string"));
        if (pending < 0) {
            pending = digit;
        } else {
            bytes.push_back(static_cast<char>((pending << 4) | digit));
            pending = -1;
        }
        ++i;
    }
}

Result<Token> Lexer::read_name(std::size_t start) {
    std::string bytes;
    std::size_t i = start + 1;
    while (i < end_) {
        const auto byte = static_cast<unsigned char>(source_[i]);
        if (is_pdf_whitespace(byte) || is_pdf_delimiter(byte)) break;
        if (byte == '#') {
            // A '#' needs two more bytes before the end: "/A#20B" gives "A B", while a name ending
            // in "#2" is an unexpected end.
            if (end_ - i < 3) return std::unexpected(Error::unexpected_eof(end_));
            const int high = hex_value(static_cast<unsigned char>(source_[i + 1]));
            const int low = hex_value(static_cast<unsigned char>(source_[i + 2]));
            if (high < 0 || low < 0) return std::unexpected(Error::syntax(i, "invalid hex digit in name #XX escape"));
            bytes.push_back(static_cast<char>((high << 4) | low));
            i += 3;
            continue;
        }
        bytes.push_back(static_cast<char>(byte));
        ++i;
    }
    return bytes_token(TokenKind::Name, start, i, std::move(bytes));
}

// The whole regular run becomes a single token. It is a Real if it contains '.', 'e' or 'E' and
// parses, an Integer if it is an optional sign followed by digits, and a keyword otherwise.
Token Lexer::read_number(std::size_t start) {
    const std::size_t stop = regular_run_end(start);
    pos_ = stop;
    const std::string_view text = source_.substr(start, stop - start);
    Token token;
    token.offset = start;
    token.text = text;
    const auto as_keyword = [&] {
        token.kind = TokenKind::Keyword;
        token.keyword = classify_keyword(text);
        return token;
    };
    const auto as_real = [&](double value) {
        token.kind = TokenKind::Real;
        token.real = value;
        return token;
    };

    if (!is_valid_utf8(text)) return as_keyword();

    if (text.find_first_of(".eE") != std::string_view::npos) {
        const std::string_view body = text.front() == '+' ? text.substr(1) : text;
        if (const auto value = parse_decimal(body)) return as_real(*value);
        // Salvage the leading sign, digits and at most one point: "1.2.3" is
        // 1.2 and "1e999" is 1.
        std::size_t i = 0;
        if (text[i] == '+' || text[i] == '-') ++i;
        bool seen_point = false;
        while (i < text.size()) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (is_digit(byte)) {
                ++i;
            } else if (byte == '.' && !seen_point) {
                seen_point = true;
                ++i;
            } else {
                break;
            }
        }
        // If even the salvaged prefix has no digits, as "-." from "-.e5" does, the run becomes a
        // keyword.
        if (const auto value = parse_decimal(text.substr(0, i))) return as_real(*value);
        return as_keyword();
    }

    std::size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    // A sign with no digits after it, such as "+" or "-", is a keyword.
    if (i == text.size()) return as_keyword();
    // Accumulate towards the sign so that the most negative value is reachable.
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool saturated = false;
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!is_digit(byte)) return as_keyword();
        // After saturation the remaining bytes are still checked, so a later non-digit still turns
        // the run into a keyword.
        if (saturated) continue;
        const int digit = byte - '0';
        if (negative) {
            // The value grows towards negative, so "-9223372036854775808" reaches the minimum
            // exactly; any longer run of digits saturates at the minimum.
            if (value < (min + digit) / 10) {
                value = min;
                saturated = true;
            } else {
                value = value * 10 - digit;
            }
        } else {
            // For example, "9223372036854775808" does not fit, so it saturates to the maximum.
            if (value > (max - digit) / 10) {
                value = max;
                saturated = true;
            } else {
                value = value * 10 + digit;
            }
        }
    }
    token.kind = TokenKind::Integer;
    token.integer = value;
    return token;
}

// The token takes the whole regular run, and its text is classified against the known keywords.
Token Lexer::read_keyword(std::size_t start) {
    const std::size_t stop = regular_run_end(start);
    pos_ = stop;
    Token token;
    token.kind = TokenKind::Keyword;
    token.offset = start;
    token.text = source_.substr(start, stop - start);
    token.keyword = classify_keyword(token.text);
    return token;
}

}  // namespace deckforge::pdf
