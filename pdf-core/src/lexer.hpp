// The PDF lexer: cuts a byte range of a source into tokens.
//
// Validation contract:
// - Checked: every read stays inside [position, end) of the source; the end
//   is clamped to the source size and positions are clamped to the end.
//   Unterminated strings, hex strings and name escapes are errors, as are
//   bad hex digits and a stray ')' or '>'.
// - Tolerated: comments anywhere between tokens; malformed numbers, which
//   become keywords; integers beyond 64 bits, which saturate; reals that
//   overflow, which fall back to their leading digits; line ends of any
//   kind inside strings.
// - Bounded: one token never reads past the end of the range; the nesting
//   of parentheses inside a literal string is a counter, not recursion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf-core/error.hpp"

namespace deckforge::pdf {

enum class TokenKind : std::uint8_t {
    Integer,
    Real,
    LiteralString,
    HexString,
    Name,
    DictOpen,
    DictClose,
    ArrayOpen,
    ArrayClose,
    Keyword,
    Eof,
};

// The keywords the parser and the cross-reference reader act on; every other
// run of regular bytes is `Other` and keeps its bytes in Token::text.
enum class Keyword : std::uint8_t {
    Obj,
    Endobj,
    Stream,
    Endstream,
    R,
    True,
    False,
    Null,
    Xref,
    Trailer,
    Startxref,
    Other,
};

struct Token {
    TokenKind kind = TokenKind::Eof;
    // Offset of the token's first byte in the source (the end for Eof).
    std::uint64_t offset = 0;
    std::int64_t integer = 0;           // Integer
    double real = 0.0;                  // Real
    Keyword keyword = Keyword::Other;   // Keyword
    std::string bytes;                  // decoded bytes of strings and names
    std::string_view text;              // the raw bytes of the token, a view of the source
};

// Whitespace: NUL, HT, LF, FF, CR and SP.
bool is_pdf_whitespace(unsigned char byte);
// ( ) < > [ ] { } / %
bool is_pdf_delimiter(unsigned char byte);

class Lexer {
public:
    // Reads source[start, end); `end` is clamped to the source size.
    explicit Lexer(std::string_view source, std::size_t start = 0, std::size_t end = std::string_view::npos);

    // Skips whitespace and comments, then reads one token. At the end of the
    // range the token is Eof (repeatedly).
    [[nodiscard]] Result<Token> next_token();

    // Skips whitespace and comments only.
    void skip_whitespace_and_comments();

    std::size_t position() const { return pos_; }
    // Positions past the end are clamped to the end.
    void set_position(std::size_t offset) { pos_ = offset < end_ ? offset : end_; }
    std::size_t end() const { return end_; }
    std::string_view source() const { return source_; }

private:
    Result<Token> read_literal_string(std::size_t start);
    Result<Token> read_hex_string(std::size_t start);
    Result<Token> read_name(std::size_t start);
    // A string or name token spanning [start, end); moves the position to end.
    Token bytes_token(TokenKind kind, std::size_t start, std::size_t end, std::string bytes);
    Token read_number(std::size_t start);
    Token read_keyword(std::size_t start);
    // The end of a run of regular bytes beginning at `from`.
    std::size_t regular_run_end(std::size_t from) const;

    std::string_view source_;
    std::size_t end_;
    std::size_t pos_;
};

}  // namespace deckforge::pdf
