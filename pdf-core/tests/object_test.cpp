/*
 * Exercises the object model directly. Dictionary keeps keys unique and in sorted order, and each
 * Object reports the kind of the value it was built from. stream_bytes resolves stream data either
 * from a range of the source buffer or from bytes the stream holds itself. Every Error factory
 * produces a fixed display text and a short code.
 */
#include <gtest/gtest.h>

#include "pdf-core/object.hpp"

namespace deckforge::pdf {
namespace {

// Setting "Count" twice keeps one entry with the later value, and iteration follows key order
// whatever the insertion order. erase reports whether a key was removed, so a second erase of the
// same key returns false.
TEST(Dictionary, KeysStayUniqueAndSorted) {
    Dictionary dict;
    dict.set("Type", Name{"Pages"});
    dict.set("Count", std::int64_t{1});
    dict.set("Kids", Array{Reference{3, 0}});
    dict.set("Count", std::int64_t{2});
    std::vector<std::string> keys;
    for (const auto& [key, value] : dict) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Count", "Kids", "Type"}));
    EXPECT_EQ(*dict.find("Count"), Object{std::int64_t{2}});
    EXPECT_TRUE(dict.erase("Kids"));
    EXPECT_FALSE(dict.erase("Kids"));
    EXPECT_EQ(dict.find("Kids"), nullptr);
}

TEST(Object, KindsFollowTheirOrder) {
    EXPECT_EQ(Object{}.kind(), ObjectKind::Null);
    EXPECT_EQ(Object{true}.kind(), ObjectKind::Boolean);
    EXPECT_EQ(Object{std::int64_t{5}}.kind(), ObjectKind::Integer);
    EXPECT_EQ(Object{0.5}.kind(), ObjectKind::Real);
    EXPECT_EQ(Object{String{"x"}}.kind(), ObjectKind::String);
    EXPECT_EQ(Object{Name{"x"}}.kind(), ObjectKind::Name);
    EXPECT_EQ(Object{Array{}}.kind(), ObjectKind::Array);
    EXPECT_EQ(Object{Dictionary{}}.kind(), ObjectKind::Dictionary);
    EXPECT_EQ(Object{Stream{}}.kind(), ObjectKind::Stream);
    EXPECT_EQ((Object{Reference{1, 0}}.kind()), ObjectKind::Reference);
}

// A SourceRange is an offset plus a length into source. {10, 0} is an empty slice at the very end
// of a 10-byte source and is accepted. {8, 3} needs bytes 8 to 10 and fails. A length of
// UINT64_MAX gets its own overflow message instead of the past-end one. Owned and shared byte
// holders return their own bytes and ignore source.
TEST(StreamBytes, SourceRangesAreChecked) {
    const std::string source = "0123456789";
    EXPECT_EQ(stream_bytes(SourceRange{2, 3}, source), "234");
    EXPECT_EQ(stream_bytes(SourceRange{10, 0}, source), "");
    EXPECT_EQ(stream_bytes(SourceRange{8, 3}, source).error().display(), "source out of bounds: slice past end of source");
    EXPECT_EQ(stream_bytes(SourceRange{5, UINT64_MAX}, source).error().display(),
              "source out of bounds: slice length overflow");
    EXPECT_EQ(stream_bytes(std::string("owned"), source), "owned");
    EXPECT_EQ(stream_bytes(std::make_shared<const std::string>("shared"), source), "shared");
}

// Each row pairs a factory call with its display text and code. The display embeds the given
// offset, filter name, limit kind, or object number and generation, and io(2) carries the
// operating system's message for error number 2.
TEST(Error, DisplayTemplatesAndCodes) {
    const std::pair<Error, std::pair<const char*, const char*>> cases[] = {
        {Error::syntax(12, "bad token"), {"syntax error at offset 12: bad token", "syntax"}},
        {Error::unexpected_eof(7), {"unexpected end of input at offset 7", "unexpected-eof"}},
        {Error::filter("FlateDecode", "x"), {"filter error in FlateDecode: x", "filter"}},
        {Error::decode("LZWDecode", "y"), {"decode error in LZWDecode: y", "decode"}},
        {Error::limit_exceeded(LimitKind::ObjstmObjects), {"limit exceeded: objstm-objects", "limit-exceeded"}},
        {Error::source("slice past end of source"), {"source out of bounds: slice past end of source", "source"}},
        {Error::xref(0, "cannot save: trailer has no /Root"),
         {"xref error at offset 0: cannot save: trailer has no /Root", "xref"}},
        {Error::missing_object(4, 1), {"missing object 4 1", "missing-object"}},
        {Error::reference_cycle(9, 0), {"reference cycle at object 9 0", "reference-cycle"}},
        {Error::unsupported("change-set lock poisoned"), {"unsupported: change-set lock poisoned", "unsupported"}},
        {Error::invalid_argument("z"), {"invalid argument: z", "invalid-argument"}},
        {Error::redaction("r"), {"redaction failed (fail-closed): r", "redaction"}},
        {Error::incremental_requires_clean_parse(),
         {"incremental save requires a clean parse; use full save", "incremental-requires-clean-parse"}},
        {Error::io(2), {"io error: No such file or directory (os error 2)", "io"}},
    };
    for (const auto& [error, expected] : cases) {
        EXPECT_EQ(error.display(), expected.first);
        EXPECT_EQ(error.code(), expected.second);
    }
}

}  // namespace
}  // namespace deckforge::pdf
