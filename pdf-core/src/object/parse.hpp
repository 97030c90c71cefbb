// The PDF object parser: objects, streams and indirect objects from tokens.
//
// Validation contract:
// - Checked: dictionary keys are names and every key has a value; arrays and
//   dictionaries are closed before the end of the range; indirect objects
//   start with "num gen obj" (num >= 0, gen in 0..65535); a stream's /Length
//   is used only when it is a direct non-negative integer whose end lies
//   inside the range and is followed by "endstream".
// - Tolerated: a repeated dictionary key (the last value wins); a missing
//   "endobj"; a missing, indirect or wrong /Length (the data then ends at the
//   first "endstream", less one line end); object numbers above 32 bits in
//   references (only the low 32 bits are kept). A stream with no "endstream"
//   anywhere after it is an error.
// - Bounded: arrays, dictionaries and indirect-object bodies nest at most
//   `max_depth` deep, and never deeper than kNestingCeiling. Nesting is kept
//   on an explicit heap stack, not the call stack, so no input can exhaust a
//   thread's stack; no parse reads past the end of the range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lexer.hpp"
#include "pdf-core/document.hpp"
#include "pdf-core/error.hpp"
#include "pdf-core/object.hpp"

namespace deckforge::pdf {

// Whatever depth a caller allows, no parsed tree nests deeper than this:
// objects are destroyed, compared and written recursively.
inline constexpr std::uint64_t kNestingCeiling = 1024;

// "num gen obj"; num is not bounded here: the cross-reference reader checks it.
struct IndirectHeader {
    std::uint64_t num = 0;
    std::uint16_t gen = 0;
};

struct IndirectObject {
    std::uint64_t num = 0;
    std::uint16_t gen = 0;
    Object object;
};

class ObjectParser {
public:
    // Parses source[start, end); `end` is clamped to the source size. Stream
    // data is recorded as a range of `source`.
    explicit ObjectParser(std::string_view source, std::size_t start = 0,
                          std::size_t end = std::string_view::npos,
                          std::uint64_t max_depth = ReaderLimits{}.recursion_depth);

    [[nodiscard]] Result<Token> next_token() { return lexer_.next_token(); }

    // Builds one object starting with `first`, reading further tokens as needed.
    [[nodiscard]] Result<Object> parse_object(Token first);
    // Reads the next token and builds one object from it.
    [[nodiscard]] Result<Object> parse_next_object();
    // Reads "num gen obj", one object and an optional "endobj".
    [[nodiscard]] Result<IndirectObject> parse_indirect_object();
    // Reads "num gen obj" only, so that a caller can check the numbers
    // before paying for the body; parse_indirect_body() reads the rest.
    [[nodiscard]] Result<IndirectHeader> parse_indirect_header();
    // One object and an optional "endobj", after parse_indirect_header().
    [[nodiscard]] Result<Object> parse_indirect_body();

    std::size_t position() const { return lexer_.position(); }
    void set_position(std::size_t offset) { lexer_.set_position(offset); }
    std::size_t end() const { return lexer_.end(); }
    Lexer& lexer() { return lexer_; }

private:
    // Parses one object starting with `first`, containers and all.
    Result<Object> parse_value(Token first);
    enum class AfterInteger : std::uint8_t { Plain, Reference, Indirect };
    // Looks past an integer for "g R" or "g obj"; on Plain the position is
    // back just after the integer.
    AfterInteger look_past_integer(std::int64_t value, Reference& reference);
    // After ">>": a following "stream" keyword turns the dictionary into a stream.
    Result<Object> finish_dictionary(Dictionary dict);
    Result<Object> parse_stream_body(Dictionary dict);
    // After the object of "num gen obj": consumes an "endobj" (or the end) if present.
    void skip_endobj();

    Lexer lexer_;
    std::uint64_t max_depth_;
};

}  // namespace deckforge::pdf
