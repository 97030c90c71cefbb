// Fuzz entry point for the lexer and object parser: objects are parsed from
// the start of the input until the end or the first error, then the same
// bytes are read as one indirect object and as a plain token stream.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lexer.hpp"
#include "object/parse.hpp"
#include "pdf-core/object.hpp"

namespace {

using deckforge::pdf::Lexer;
using deckforge::pdf::ObjectParser;
using deckforge::pdf::Stream;
using deckforge::pdf::TokenKind;

void check_streams(const deckforge::pdf::Object& object, std::string_view source) {
    if (const auto* stream = object.get_if<Stream>()) {
        // A stream's recorded range must always lie inside the source.
        if (!deckforge::pdf::stream_bytes(stream->data, source)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);

    ObjectParser parser(source);
    while (true) {
        const std::size_t before = parser.position();
        const auto object = parser.parse_next_object();
        if (!object) break;
        check_streams(*object, source);
        // Every successful parse consumes input, so the loop ends.
        if (parser.position() <= before) __builtin_trap();
    }

    ObjectParser indirect(source);
    if (const auto result = indirect.parse_indirect_object()) check_streams(result->object, source);

    Lexer lexer(source);
    while (true) {
        const auto token = lexer.next_token();
        if (!token || token->kind == TokenKind::Eof) break;
    }
    return 0;
}
