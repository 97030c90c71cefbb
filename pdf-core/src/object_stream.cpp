// Validation contract: /N is bounded by the objstm_objects limit before
// anything is decoded; decoding is bounded by the decompressed-stream limit
// and by what the document may still decode;
// every header number and offset is checked before it is used to slice the
// data; offsets may not decrease, so the objects' slices never overlap and
// reading all of them reads the data once; the number listed at an index
// must be the one asked for; a stream nested inside an object stream gets its data copied out of
// the decoded buffer, which does not outlive the read.
#include "object_stream.hpp"

#include <limits>

#include "decode_budget.hpp"
#include "object/parse.hpp"

namespace deckforge::pdf {

namespace {

std::unexpected<Error> fail(const char* message) { return std::unexpected(Error::xref(0, message)); }

}  // namespace

Result<ObjectStreamContents> read_object_stream(const Stream& stream, std::string_view source,
                                                const ReaderLimits& limits, DecodeBudget& budget) {
    const Object* n_object = stream.dict.find("N");
    const auto* n = n_object != nullptr ? n_object->get_if<std::int64_t>() : nullptr;
    if (n == nullptr || *n < 0) return fail("object stream missing /N");
    if (static_cast<std::uint64_t>(*n) > limits.objstm_objects) {
        return std::unexpected(Error::limit_exceeded(LimitKind::ObjstmObjects));
    }
    const Object* first_object = stream.dict.find("First");
    const auto* first = first_object != nullptr ? first_object->get_if<std::int64_t>() : nullptr;
    if (first == nullptr || *first < 0) return fail("object stream missing /First");

    const auto raw = stream_bytes(stream.data, source);
    if (!raw) return std::unexpected(raw.error());
    auto decoded = budget.decode(stream.dict, *raw, limits);
    if (!decoded) return std::unexpected(decoded.error());

    ObjectStreamContents contents;
    contents.first = static_cast<std::uint64_t>(*first);
    contents.data = std::move(decoded->bytes);
    const std::size_t header_end = static_cast<std::size_t>(std::min<std::uint64_t>(contents.first, contents.data.size()));
    Lexer lexer(contents.data, 0, header_end);
    contents.entries.reserve(static_cast<std::size_t>(std::min<std::int64_t>(*n, 4096)));
    for (std::int64_t i = 0; i < *n; ++i) {
        const auto number = lexer.next_token();
        if (!number || number->kind != TokenKind::Integer || number->integer < 0) {
            return fail("objstm header: expected object number");
        }
        if (static_cast<std::uint64_t>(number->integer) > std::numeric_limits<std::uint32_t>::max()) {
            return fail("objstm object number out of range");
        }
        const auto offset = lexer.next_token();
        if (!offset || offset->kind != TokenKind::Integer || offset->integer < 0) {
            return fail("objstm header: expected offset");
        }
        if (!contents.entries.empty() && static_cast<std::uint64_t>(offset->integer) < contents.entries.back().second) {
            return fail("objstm header: offsets out of order");
        }
        contents.entries.emplace_back(static_cast<std::uint32_t>(number->integer),
                                      static_cast<std::uint64_t>(offset->integer));
    }
    return contents;
}

Result<Object> object_in_stream(const ObjectStreamContents& contents, std::uint32_t index, std::uint32_t num,
                                const ReaderLimits& limits) {
    if (index >= contents.entries.size()) return fail("objstm index out of range");
    if (contents.entries[index].first != num) return fail("object stream lists another object at that index");
    const std::uint64_t offset = contents.entries[index].second;
    if (offset > std::numeric_limits<std::uint64_t>::max() - contents.first) return fail("objstm offset overflow");
    const std::uint64_t start = contents.first + offset;
    std::uint64_t end = contents.data.size();
    if (index + 1 < contents.entries.size()) {
        const std::uint64_t next = contents.entries[index + 1].second;
        if (next > std::numeric_limits<std::uint64_t>::max() - contents.first) return fail("objstm offset overflow");
        end = std::min<std::uint64_t>(end, contents.first + next);
    }
    if (start > contents.data.size() || start > end) return fail("objstm object slice out of range");
    ObjectParser parser(contents.data, static_cast<std::size_t>(start), static_cast<std::size_t>(end),
                        limits.recursion_depth);
    auto object = parser.parse_next_object();
    if (!object) return fail("malformed object inside object stream");
    if (auto* stream = object->get_if<Stream>()) {
        const auto bytes = stream_bytes(stream->data, contents.data);
        stream->data = bytes ? std::string(*bytes) : std::string();
    }
    return object;
}

}  // namespace deckforge::pdf
