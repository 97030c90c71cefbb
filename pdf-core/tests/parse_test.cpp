/*
 * Tests the object parser that builds Objects from lexer tokens. It covers single objects read
 * with parse_next_object, indirect "num gen obj ... endobj" bodies read with
 * parse_indirect_object, stream data located by /Length or by searching for "endstream", and a
 * nesting-depth limit. render prints an Object compactly, and parse_one appends the parser's
 * position after the object, so each row checks both the value and how much input was consumed.
 * Stream ranges count from the start of the whole source even when the parser is given a
 * sub-range. The last test sweeps slices of a fixture to check that positions and ranges stay
 * inside each slice.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <string_view>
#include <variant>

#include "object/parse.hpp"
#include "text_forms.hpp"

namespace deckforge::pdf {
namespace {

using namespace std::string_view_literals;


// A compact, unambiguous text form: reals always show a point or exponent,
// hex strings are marked, streams show their source range.
std::string render(const Object& object) {
    // Each operator handles one alternative of Object::value, because std::visit needs a callable
    // for every alternative; Array and Dictionary recurse through render.
    struct Visitor {
        std::string operator()(const Null&) const { return "null"; }
        std::string operator()(bool value) const { return value ? "true" : "false"; }
        std::string operator()(std::int64_t value) const { return std::to_string(value); }
        std::string operator()(double value) const {
            std::string text = real_text(value);
            // Adds ".0" when the real's text has neither point nor exponent, so the real 5 prints
            // as "5.0" and cannot be mistaken for the integer 5.
            if (text.find_first_of(".e") == std::string::npos) text += ".0";
            return text;
        }
        std::string operator()(const String& value) const {
            return value.hex ? "<" + printable(value.bytes) + ">" : "(" + printable(value.bytes) + ")";
        }
        std::string operator()(const Name& value) const { return "/" + printable(value.bytes); }
        std::string operator()(const Array& value) const {
            std::string out = "[";
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (i > 0) out += ' ';
                out += render(value[i]);
            }
            return out + "]";
        }
        std::string operator()(const Dictionary& value) const {
            std::string out = "<<";
            for (const auto& [key, item] : value) {
                out += '/';
                out += printable(key);
                out += ' ';
                out += render(item);
            }
            return out + ">>";
        }
        std::string operator()(const Stream& value) const {
            const auto* range = std::get_if<SourceRange>(&value.data);
            // A stream whose bytes the object holds itself prints as "stream(owned)"; parsed
            // streams print their offset and length, such as "stream@24+3".
            if (range == nullptr) return (*this)(value.dict) + "stream(owned)";
            return (*this)(value.dict) + "stream@" + std::to_string(range->offset) + "+" + std::to_string(range->length);
        }
        std::string operator()(const Reference& value) const { return std::to_string(value.num) + " " + std::to_string(value.gen) + " R"; }
    };
    return std::visit(Visitor{}, object.value);
}

// The first object of `input` and the position after it, or the error.
std::string parse_one(std::string_view input, std::uint64_t max_depth = ReaderLimits{}.recursion_depth) {
    // An end of npos lets the range run to the end of input; max_depth defaults to ReaderLimits'
    // recursion_depth.
    ObjectParser parser(input, 0, std::string_view::npos, max_depth);
    const auto object = parser.parse_next_object();
    if (!object) return "ERR " + object.error().display();
    // position() is read after the parse, so it shows how far any look-ahead the parser kept has
    // moved it.
    return render(*object) + " @" + std::to_string(parser.position());
}

struct ParseCase {
    std::string_view input;
    std::string_view expected;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << printable(c.input) << '"'; }

class ParseObject : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseObject, BuildsOneObject) { EXPECT_EQ(parse_one(GetParam().input), GetParam().expected); }

// Scalars keep the lexer's reading. The number after @ is the position just past the object, so
// trailing whitespace is left unread (@4 for "  42 ").
INSTANTIATE_TEST_SUITE_P(
    Scalars, ParseObject,
    testing::Values(ParseCase{"true false", "true @4"}, ParseCase{"false", "false @5"}, ParseCase{"null", "null @4"},
                    ParseCase{"  42 ", "42 @4"}, ParseCase{"1.5.2", "1.5 @5"}, ParseCase{"5.", "5.0 @2"},
                    ParseCase{"99999999999999999999", "9223372036854775807 @20"},
                    ParseCase{"(a\\(b\\)c)", "(a(b)c) @9"}, ParseCase{"(a(b)c)", "(a(b)c) @7"},
                    ParseCase{"(\\101)", "(A) @6"}, ParseCase{"<4 1>", "<A> @5"}, ParseCase{"/A#20B", "/A B @6"},
                    ParseCase{"%c\n/N", "/N @5"}));

// After an integer the parser looks ahead two tokens: a generation from 0 to 65535 followed by R
// makes a Reference, and obj starts an indirect object. A rejected look-ahead, even one hitting a
// lexer error as in "1 (x", returns to just after the first integer. In "4294967297 0 R" the
// number 2^32 + 1 is kept as 1, its low 32 bits. With obj the result is the body; a following
// endobj is consumed (@16) but not required (@9).
INSTANTIATE_TEST_SUITE_P(
    IntegerLookAhead, ParseObject,
    testing::Values(ParseCase{"1 0 R", "1 0 R @5"}, ParseCase{"12 65535 R", "12 65535 R @10"},
                    ParseCase{"4294967297 0 R", "1 0 R @14"}, ParseCase{"0 0 R", "0 0 R @5"},
                    // Anything but "R" or "obj" after two integers leaves the first alone.
                    ParseCase{"1 0", "1 @1"}, ParseCase{"1 0 S", "1 @1"}, ParseCase{"1 2 3", "1 @1"},
                    ParseCase{"-1 0 R", "-1 @2"}, ParseCase{"1 -1 R", "1 @1"}, ParseCase{"1 70000 R", "1 @1"},
                    ParseCase{"1 0.0 R", "1 @1"}, ParseCase{"1 (x", "1 @1"}, ParseCase{"1 0 )", "1 @1"},
                    ParseCase{"1 0 obj 2 endobj 3", "2 @16"}, ParseCase{"1 0 obj 2 3", "2 @9"}));

// Duplicate keys keep the last value, and keys print sorted whatever the input order. A dictionary
// not followed by "stream" ends after its ">>" even when more tokens follow.
INSTANTIATE_TEST_SUITE_P(
    Containers, ParseObject,
    testing::Values(ParseCase{"<</A 1/A 2>>", "<</A 2>> @12"}, ParseCase{"[1 0 R 2]", "[1 0 R 2] @9"},
                    ParseCase{"[1 2]", "[1 2] @5"}, ParseCase{"[]", "[] @2"}, ParseCase{"<<>>", "<<>> @4"},
                    ParseCase{"[1 2 0 R 3 4 R]", "[1 2 0 R 3 4 R] @15"},
                    ParseCase{"<</C 1/B 2/A 3/B 4>>", "<</A 3/B 4/C 1>> @20"},
                    ParseCase{"<</A 1 0 R/B[/x<62>(c)1.5 true null[]<<>>]>>",
                              "<</A 1 0 R/B [/x <b> (c) 1.5 true null [] <<>>]>> @44"},
                    ParseCase{"<</A<</B<</C 7>>>>>> trailer", "<</A <</B <</C 7>>>>>> @20"},
                    ParseCase{"<</Length 5>> 5 0 R", "<</Length 5>> @13"},
                    ParseCase{"<</A#20B 1>>", "<</A B 1>> @12"}, ParseCase{"<</ 1>>", "<</ 1>> @7"}));

// Errors the parser raises itself report the position just after the offending token. "[1 70000
// R]" fails at 10, after the R that could not complete a reference, and "<</A>>" fails at 6, after
// the ">>". Unclosed containers report the end of input.
INSTANTIATE_TEST_SUITE_P(
    Errors, ParseObject,
    testing::Values(
        ParseCase{"[1 70000 R]", "ERR syntax error at offset 10: unexpected keyword where object expected"},
        ParseCase{"[-1 0 R]", "ERR syntax error at offset 7: unexpected keyword where object expected"},
        ParseCase{"-", "ERR syntax error at offset 1: unexpected keyword where object expected"},
        ParseCase{"endobj", "ERR syntax error at offset 6: unexpected keyword where object expected"},
        ParseCase{"{1}", "ERR syntax error at offset 1: unexpected keyword where object expected"},
        ParseCase{"]", "ERR syntax error at offset 1: unexpected closing delimiter"},
        ParseCase{" >>", "ERR syntax error at offset 3: unexpected closing delimiter"},
        ParseCase{"[1 >>", "ERR syntax error at offset 5: unexpected closing delimiter"},
        ParseCase{"<</A [1 /B>>", "ERR syntax error at offset 12: unexpected closing delimiter"},
        ParseCase{"<</A>>", "ERR syntax error at offset 6: dictionary key without value (odd token count)"},
        ParseCase{"<</A 1/B>>", "ERR syntax error at offset 10: dictionary key without value (odd token count)"},
        ParseCase{"<<1 2>>", "ERR syntax error at offset 3: dictionary key is not a name"},
        ParseCase{"<<(A) 2>>", "ERR syntax error at offset 5: dictionary key is not a name"},
        ParseCase{"<</A 1]>>", "ERR syntax error at offset 7: dictionary key is not a name"},
        ParseCase{"", "ERR unexpected end of input at offset 0"},
        ParseCase{"  % only a comment", "ERR unexpected end of input at offset 18"},
        ParseCase{"[1 2", "ERR unexpected end of input at offset 4"},
        ParseCase{"<</A", "ERR unexpected end of input at offset 4"},
        ParseCase{"<</A 1", "ERR unexpected end of input at offset 6"},
        ParseCase{"<<", "ERR unexpected end of input at offset 2"},
        // Lexer errors pass through with the lexer's offsets.
        ParseCase{"[(abc", "ERR unexpected end of input at offset 1"},
        ParseCase{"[1 (abc", "ERR unexpected end of input at offset 3"},
        ParseCase{"<</A <4G>>>", "ERR syntax error at offset 7: invalid hex digit in <…> string"},
        ParseCase{"[/#zz]", "ERR syntax error at offset 2: invalid hex digit in name #XX escape"},
        ParseCase{")", "ERR syntax error at offset 0: unexpected ')'"}));

struct IndirectCase {
    std::string_view input;
    std::string_view expected;
};

void PrintTo(const IndirectCase& c, std::ostream* os) { *os << '"' << printable(c.input) << '"'; }

class ParseIndirect : public testing::TestWithParam<IndirectCase> {};

// The body is one object; afterwards the position lies after endobj when endobj is present.
TEST_P(ParseIndirect, ReadsNumberGenerationAndBody) {
    ObjectParser parser(GetParam().input);
    const auto result = parser.parse_indirect_object();
    const std::string actual =
        result ? std::to_string(result->num) + " " + std::to_string(result->gen) + " " + render(result->object) + " @" +
                     std::to_string(parser.position())
               : "ERR " + result.error().display();
    EXPECT_EQ(actual, GetParam().expected);
}

// A header found inside a body is parsed as a nested indirect object, so "5 0 obj 6 0 obj 7 endobj
// endobj" yields 7 and consumes both endobj keywords. A ')' after the body is never read, so its
// lexer error is not raised. The object number keeps values above 32 bits, such as 99999999999.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ParseIndirect,
    testing::Values(IndirectCase{"5 0 obj 42", "5 0 42 @10"}, IndirectCase{"5 0 obj 42 endobj", "5 0 42 @17"},
                    IndirectCase{"5 0 obj\n42\nendobj\n6 0 obj", "5 0 42 @17"},
                    // Missing "endobj": the next object's header stays in place.
                    IndirectCase{"5 0 obj 42 6 0 obj 43 endobj", "5 0 42 @10"},
                    IndirectCase{"5 0 obj 1 0 R", "5 0 1 0 R @13"},
                    IndirectCase{"12 3 obj(x)endobj", "12 3 (x) @17"},
                    IndirectCase{"  7 1 obj <</Type/Catalog>> endobj", "7 1 <</Type /Catalog>> @34"},
                    IndirectCase{"99999999999 0 obj null endobj", "99999999999 0 null @29"},
                    IndirectCase{"5 0 obj 6 0 obj 7 endobj endobj", "5 0 7 @31"},
                    IndirectCase{"5 0 obj 1 endobj)", "5 0 1 @16"}, IndirectCase{"5 0 obj 1 )", "5 0 1 @9"}));

// Header parts are checked in order, and each error offset lies just past the token that failed:
// "5 70000 obj" fails at 7, after the generation. A header cut short, as "5" or "5 0", gives a
// syntax error at the end rather than an end-of-input error.
INSTANTIATE_TEST_SUITE_P(
    Errors, ParseIndirect,
    testing::Values(IndirectCase{"", "ERR unexpected end of input at offset 0"},
                    IndirectCase{"-1 0 obj 1", "ERR syntax error at offset 2: expected object number"},
                    IndirectCase{"/A 0 obj 1", "ERR syntax error at offset 2: expected object number"},
                    IndirectCase{"1.0 0 obj 1", "ERR syntax error at offset 3: expected object number"},
                    IndirectCase{"5 70000 obj 1", "ERR syntax error at offset 7: expected generation number"},
                    IndirectCase{"5 -1 obj 1", "ERR syntax error at offset 4: expected generation number"},
                    IndirectCase{"5", "ERR syntax error at offset 1: expected generation number"},
                    IndirectCase{"5 0 foo 1", "ERR syntax error at offset 7: expected 'obj' keyword"},
                    IndirectCase{"5 0 R", "ERR syntax error at offset 5: expected 'obj' keyword"},
                    IndirectCase{"5 0", "ERR syntax error at offset 3: expected 'obj' keyword"},
                    IndirectCase{"5 0 obj", "ERR unexpected end of input at offset 7"},
                    IndirectCase{"5 0 obj endobj", "ERR syntax error at offset 14: unexpected keyword where object expected"},
                    IndirectCase{"5 0 obj (", "ERR unexpected end of input at offset 8"},
                    IndirectCase{"(", "ERR unexpected end of input at offset 0"}));

struct StreamCase {
    std::string_view input;
    std::string_view data;      // expected stream bytes, or the error display after "ERR "
    std::size_t position = 0;   // expected position after the parse
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << '"' << printable(c.input) << '"'; }

class ParseStream : public testing::TestWithParam<StreamCase> {};

// A parsed stream must point into the input by a SourceRange. stream_bytes slices those bytes out
// for comparison, and the position is checked only when the parse succeeds.
TEST_P(ParseStream, FindsTheData) {
    const StreamCase& c = GetParam();
    ObjectParser parser(c.input);
    const auto object = parser.parse_next_object();
    if (!object) {
        EXPECT_EQ("ERR " + object.error().display(), c.data);
        return;
    }
    const auto* stream = object->get_if<Stream>();
    ASSERT_NE(stream, nullptr) << render(*object);
    ASSERT_TRUE(std::holds_alternative<SourceRange>(stream->data));
    const auto bytes = stream_bytes(stream->data, c.input);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(printable(*bytes), c.data);
    EXPECT_EQ(parser.position(), c.position);
}

// After the stream keyword, spaces and tabs and then one \n, \r\n or \r are skipped (position 38
// for "stream \t \n"). A non-negative integer /Length that lands on "endstream", possibly after
// whitespace, is used as given. Otherwise the data runs to the next "endstream", dropping one line
// end before it. A negative, real, indirect, too long or absent /Length therefore falls back to
// the search.
INSTANTIATE_TEST_SUITE_P(
    LengthAndSearch, ParseStream,
    testing::Values(
        StreamCase{"<</Length 5>>stream\nhello\nendstream", "hello", 35},
        StreamCase{"<</Length 5>>stream\r\nhello\r\nendstream x", "hello", 37},
        StreamCase{"<</Length 5>>stream\rhello endstream", "hello", 35},
        StreamCase{"<</Length 5>>stream \t \nhello\nendstream", "hello", 38},
        // A /Length that is right keeps bytes that look like a line end or the keyword.
        StreamCase{"<</Length 6>>stream\nhello\n\nendstream", "hello\\x0a", 36},
        StreamCase{"<</Length 12>>stream\nendstream!!!\nendstream", "endstream!!!", 43},
        StreamCase{"<</Length 0>>stream\n\nendstream", "", 30},
        // A /Length that is too short: the data runs up to "endstream", minus one line end.
        StreamCase{"<</Length 5>>stream\n0123456789\nendstream", "0123456789", 40},
        StreamCase{"<</Length 5>>stream\n0123456789\r\nendstream", "0123456789", 41},
        StreamCase{"<</Length 5>>stream\n0123456789\n\nendstream", "0123456789\\x0a", 41},
        StreamCase{"<</Length 1000>>stream\nabc\nendstream", "abc", 36},
        StreamCase{"<</Length -3>>stream\nabc\nendstream", "abc", 34},
        StreamCase{"<</Length 3.0>>stream\nabc\nendstream", "abc", 35},
        StreamCase{"<</Length 9 0 R>>stream\nabc\nendstream", "abc", 37},
        StreamCase{"<<>>stream\nabc\r\nendstream", "abc", 25}, StreamCase{"<<>>stream\nabcendstream", "abc", 23},
        StreamCase{"<<>>stream\nendstream", "", 20}, StreamCase{"<<>>stream abc endstream", "abc ", 24},
        StreamCase{"<<>>stream\n\r\nendstream", "", 22},
        StreamCase{"<<>>stream\n\x00>>)(\xFF\nendstream"sv, "\\x00>>)(\\xff", 27},
        StreamCase{"<</Length 3>>stream\nabc", "ERR unexpected end of input at offset 23"},
        StreamCase{"<<>>stream\nabc\nendstrea", "ERR unexpected end of input at offset 23"}));

// Parsing starts at offset 4, yet the data offset of 24 counts from the start of the whole source:
// 4 bytes of junk, 13 of dictionary, 6 of keyword and 1 newline.
TEST(ParseStream, DataIsARangeOfTheWholeSource) {
    const std::string source = "junk<</Length 3>>stream\nabc\nendstream\nendobj";
    ObjectParser parser(source, 4);
    const auto object = parser.parse_next_object();
    ASSERT_TRUE(object);
    EXPECT_EQ(render(*object), "<</Length 3>>stream@24+3");
    EXPECT_EQ(stream_bytes(object->get_if<Stream>()->data, source), "abc");
}

TEST(ParseStream, TheEndOfTheRangeHidesLaterBytes) {
    const std::string_view source = "<</Length 3>>stream\nabc\nendstream";
    // "endstream" begins at 24; a range ending at 30 cuts it.
    ObjectParser cut(source, 0, 30);
    const auto object = cut.parse_next_object();
    ASSERT_FALSE(object);
    EXPECT_EQ(object.error().display(), "unexpected end of input at offset 30");
}

// The \r\n after "stream" is skipped, so the data starts at 30. The stream is the indirect body,
// its endobj is consumed, and the next header is left for the following call.
TEST(ParseStream, InsideAnIndirectObject) {
    const std::string_view source = "3 0 obj\n<</Length 3>>\nstream\r\nabc\r\nendstream\nendobj\n4 0 obj";
    ObjectParser parser(source);
    const auto result = parser.parse_indirect_object();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->num, 3u);
    EXPECT_EQ(render(result->object), "<</Length 3>>stream@30+3");
    EXPECT_EQ(source.substr(parser.position()), "\n4 0 obj");
}

// With a limit of 3, each array, dictionary and indirect-object header counts as one level. "[1 0
// obj [2] endobj]" uses three levels and fits, while one more array makes four and fails.
TEST(ParseDepth, NestingIsBoundedByTheLimit) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"[[[1]]]", "[[[1]]] @7"},
        {"[[[[1]]]]", "ERR limit exceeded: recursion-depth"},
        {"<</A[<</B 1>>]>>", "<</A [<</B 1>>]>> @16"},
        {"<</A[<</B[]>>]>>", "ERR limit exceeded: recursion-depth"},
        {"[1 0 obj [2] endobj]", "[[2]] @20"},
        {"[1 0 obj [[2]] endobj]", "ERR limit exceeded: recursion-depth"},
        {"1 0 obj 2 0 obj 3 0 obj 4 0 obj 5", "ERR limit exceeded: recursion-depth"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(parse_one(input, 3), expected) << input;
}

// A nesting of exactly limit brackets fits and limit + 1 fails, so the limit is inclusive; only
// the leading "[[[[" is compared to keep the expected text short.
TEST(ParseDepth, DefaultLimitAllowsExactlyItsDepth) {
    const std::size_t limit = ReaderLimits{}.recursion_depth;
    const std::string fits = std::string(limit, '[') + std::string(limit, ']');
    EXPECT_EQ(parse_one(fits).substr(0, 4), "[[[[");
    const std::string deeper = std::string(limit + 1, '[') + std::string(limit + 1, ']');
    EXPECT_EQ(parse_one(deeper), "ERR limit exceeded: recursion-depth");
}

// The inputs are 200000 open arrays and 20000 open dictionaries or indirect headers, none of them
// closed. Each parse must stop with the limit error instead of descending through the whole input.
TEST(ParseDepth, HostileNestingStopsWithoutExhaustingTheStack) {
    const std::size_t depth = 200000;
    std::string nested_dicts;
    std::string nested_indirect;
    for (std::size_t i = 0; i < depth / 10; ++i) {
        nested_dicts += "<</A ";
        nested_indirect += "1 0 obj ";
    }
    const std::string inputs[] = {std::string(depth, '['), nested_dicts, nested_indirect};
    for (const std::string& input : inputs) {
        // Even a caller that asks for no limit gets the fixed ceiling.
        EXPECT_EQ(parse_one(input, UINT64_MAX), "ERR limit exceeded: recursion-depth");
        EXPECT_EQ(parse_one(input), "ERR limit exceeded: recursion-depth");
    }
}

// kNestingCeiling bounds the depth whenever the requested limit is larger: exactly the ceiling
// fits, and one more level fails.
TEST(ParseDepth, TheCeilingCapsAnyLimit) {
    const std::size_t ceiling = kNestingCeiling;
    const std::string fits = std::string(ceiling, '[') + std::string(ceiling, ']');
    EXPECT_EQ(parse_one(fits, UINT64_MAX).substr(0, 4), "[[[[");
    const std::string deeper = std::string(ceiling + 1, '[') + std::string(ceiling + 1, ']');
    EXPECT_EQ(parse_one(deeper, UINT64_MAX), "ERR limit exceeded: recursion-depth");
}

// The 20000 keys arrive in descending order, padded to five digits so text order matches number
// order. A final duplicate of K00001 replaces its value 1 with 0 without adding a 20001st entry,
// and end() - 1 reaches the last key.
TEST(ParseDictionary, ManyKeysInReverseOrderStaySortedAndUnique) {
    std::string input = "<<";
    for (int i = 20000; i > 0; --i) {
        const std::string number = std::to_string(i);
        input += "/K" + std::string(5 - number.size(), '0') + number + " " + number;
    }
    input += "/K00001 0>>";
    ObjectParser parser(input);
    const auto object = parser.parse_next_object();
    ASSERT_TRUE(object);
    const Dictionary& dict = *object->get_if<Dictionary>();
    EXPECT_EQ(dict.size(), 20000u);
    EXPECT_EQ(dict.begin()->first, "K00001");
    EXPECT_EQ(dict.begin()->second, Object{std::int64_t{0}});
    EXPECT_EQ((dict.end() - 1)->first, "K20000");
}

// For every start and every third end, each parsed object must move the position forward within
// the slice, and any stream range must lie inside [start, end]. std::get throws if a parsed stream
// holds anything but a SourceRange. The indirect parse's result is discarded; only its final
// position is checked.
TEST(ParseRobustness, EverySliceOfAFixtureParsesOrFails) {
    const std::string_view fixture =
        "%PDF-1.7\n1 0 obj\n<</Type/Catalog/Pages 2 0 R/A[1 2.5 (s\\)) <4a> /N#20 true null]>>\nendobj\n"
        "2 0 obj <</Length 4>>stream\nabcd\nendstream endobj 3 0 obj <</Length 9 0 R>>stream\r\nxy\r\nendstream";
    for (std::size_t start = 0; start <= fixture.size(); ++start) {
        for (std::size_t end = start; end <= fixture.size(); end += 3) {
            ObjectParser parser(fixture, start, end);
            for (int i = 0; i < 64; ++i) {
                const std::size_t before = parser.position();
                const auto object = parser.parse_next_object();
                if (!object) break;
                ASSERT_GT(parser.position(), before);
                ASSERT_LE(parser.position(), end);
                if (const auto* stream = object->get_if<Stream>()) {
                    const auto& range = std::get<SourceRange>(stream->data);
                    ASSERT_GE(range.offset, start);
                    ASSERT_LE(range.offset + range.length, end);
                }
            }
            ObjectParser indirect(fixture, start, end);
            (void)indirect.parse_indirect_object();
            ASSERT_LE(indirect.position(), end);
        }
    }
}

}  // namespace
}  // namespace deckforge::pdf
