/*
 * Checks the PDF tokenizer by turning each token stream into a short text form and comparing it
 * with expected strings. render gives each token kind a prefix (I:, R:, S:, H:, N:, K:) or its
 * delimiter, and lex_all joins tokens until Eof or the first error. Most tests are therefore rows
 * of input and expected text fed to one parameterized test. Separate tests cover keyword
 * classification, the offsets each token and the lexer report, lexing inside a sub-range of a
 * larger buffer, and rewinding with set_position. A final sweep over every byte and every slice
 * only checks that positions stay in bounds.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "lexer.hpp"
#include "text_forms.hpp"

namespace deckforge::pdf {
namespace {

using namespace std::string_view_literals;


// Maps one token to its expected text. The expected rows show printable writing bytes outside
// plain text as \xNN escapes, so byte 0xE9 in a name prints as \xe9 and a newline in a string as
// \x0a.
std::string render(const Token& token) {
    switch (token.kind) {
    case TokenKind::Integer: return "I:" + std::to_string(token.integer);
    case TokenKind::Real: return "R:" + real_text(token.real);
    case TokenKind::LiteralString: return "S:" + printable(token.bytes);
    case TokenKind::HexString: return "H:" + printable(token.bytes);
    case TokenKind::Name: return "N:" + printable(token.bytes);
    case TokenKind::DictOpen: return "<<";
    case TokenKind::DictClose: return ">>";
    case TokenKind::ArrayOpen: return "[";
    case TokenKind::ArrayClose: return "]";
    case TokenKind::Keyword: return "K:" + printable(token.text);
    case TokenKind::Eof: return "EOF";
    }
    // Reached only if kind holds a value outside the listed enumerators; the marker keeps every
    // path returning a string.
    return "?";
}

// Every token up to the end of the range, space-separated; the first error
// ends the list as "ERR <display>".
std::string lex_all(Lexer& lexer) {
    std::string out;
    // The guard caps the loop at 1000 tokens, so a lexer that never reaches Eof yields a failing
    // "(no end)" result instead of hanging the test.
    for (int guard = 0; guard < 1000; ++guard) {
        const auto token = lexer.next_token();
        // The separator is added before the result is known. The error branch keeps it, giving
        // "K:a ERR ...", while the Eof branch removes it: for "1 2" the third pass appends ' ' to
        // "I:1 I:2" and then pops it.
        if (!out.empty()) out += ' ';
        if (!token) return out + "ERR " + token.error().display();
        if (token->kind == TokenKind::Eof) {
            if (!out.empty()) out.pop_back();
            return out;
        }
        out += render(*token);
    }
    return out + "(no end)";
}

// Lexes the whole of input, from offset 0 to its size.
std::string lex_all(std::string_view input) {
    Lexer lexer(input);
    return lex_all(lexer);
}

struct LexCase {
    std::string_view input;
    std::string_view expected;
};

// gtest finds this overload by argument-dependent lookup, so a failing row is labelled with its
// input, control bytes escaped, instead of a raw byte dump.
void PrintTo(const LexCase& c, std::ostream* os) { *os << '"' << printable(c.input) << '"'; }

class LexerTokens : public testing::TestWithParam<LexCase> {};

// Every instantiation below feeds its rows into this single comparison.
TEST_P(LexerTokens, CutsInputIntoTokens) { EXPECT_EQ(lex_all(GetParam().input), GetParam().expected); }

// Whitespace includes form feed and NUL. A comment runs to the next \r or \n or to the end of
// input, swallowing anything inside it, such as an opening parenthesis.
INSTANTIATE_TEST_SUITE_P(WhitespaceAndComments, LexerTokens,
                         testing::Values(LexCase{"", ""}, LexCase{" \t\r\n\f\0 42\0"sv, "I:42"},
                                         LexCase{"1 % comment\r2 %c\n3%", "I:1 I:2 I:3"},
                                         LexCase{"%only a comment", ""},
                                         LexCase{"/A%comment\n/B", "N:A N:B"},
                                         LexCase{"1%(not a string\n2", "I:1 I:2"}));

// Braces come out as Keyword tokens, and a run of '<' or '>' is split greedily: "<<<41>>>" is
// "<<", then the hex string "<41>", then ">>".
INSTANTIATE_TEST_SUITE_P(Delimiters, LexerTokens,
                         testing::Values(LexCase{"<<>>[]{}", "<< >> [ ] K:{ K:}"},
                                         LexCase{"<</Type/Page>>", "<< N:Type N:Page >>"},
                                         LexCase{"[1 2]", "[ I:1 I:2 ]"}, LexCase{"{1}", "K:{ I:1 K:}"},
                                         LexCase{"<<<41>>>", "<< H:A >>"}));

// A name ends at whitespace or a delimiter, each #XX escape becomes one byte, other bytes are
// kept, and a lone "/" is an empty name. A bad escape digit is reported at the '#' (offset 2 in
// "/A#zz"), while an escape cut short by the end of input reports the end offset.
INSTANTIATE_TEST_SUITE_P(
    Names, LexerTokens,
    testing::Values(LexCase{"/A#20B", "N:A B"}, LexCase{"/a#2f#2F", "N:a//"}, LexCase{"/#41#62", "N:Ab"},
                    LexCase{"/", "N:"}, LexCase{"/ A", "N: K:A"}, LexCase{"//", "N: N:"},
                    LexCase{"/A[1]", "N:A [ I:1 ]"}, LexCase{"/A(x)", "N:A S:x"},
                    LexCase{"/1.5", "N:1.5"}, LexCase{"/\xE9t\xE9", "N:\\xe9t\\xe9"},
                    LexCase{"/A#zz", "ERR syntax error at offset 2: invalid hex digit in name #XX escape"},
                    LexCase{"/#zz", "ERR syntax error at offset 1: invalid hex digit in name #XX escape"},
                    LexCase{"/A#4 x", "ERR syntax error at offset 2: invalid hex digit in name #XX escape"},
                    LexCase{"/A#4", "ERR unexpected end of input at offset 4"},
                    LexCase{"/A#", "ERR unexpected end of input at offset 3"}));

// Any run of regular characters that is not a number is a Keyword token, even "trueish" or raw
// high bytes. A stray '>' is an error at its own offset.
INSTANTIATE_TEST_SUITE_P(
    Keywords, LexerTokens,
    testing::Values(LexCase{"obj endobj R", "K:obj K:endobj K:R"}, LexCase{"true/false", "K:true N:false"},
                    LexCase{"trueish", "K:trueish"}, LexCase{"a>b", "K:a ERR syntax error at offset 1: unexpected '>'"},
                    LexCase{"\x80\xFF", "K:\\x80\\xff"}, LexCase{"endstream(", "K:endstream ERR unexpected end of input at offset 9"}));

// Literal strings nest balanced parentheses and take up to three octal digits per escape, keeping
// the low byte: "\777" is 511, stored as 0xFF. So "\1234" is 'S' then '4', and "\18" is 0x01 then
// '8'. Unknown escapes drop the backslash. A backslash before \n, \r\n or \r removes that one line
// end, while unescaped line ends stay as read. An unclosed string reports the offset of its '(',
// but a trailing lone backslash reports the end of input.
INSTANTIATE_TEST_SUITE_P(
    LiteralStrings, LexerTokens,
    testing::Values(LexCase{"(a\\(b\\)c)", "S:a(b)c"}, LexCase{"(a(b)c)", "S:a(b)c"}, LexCase{"(\\101)", "S:A"},
                    LexCase{"()", "S:"}, LexCase{"(((x)))", "S:((x))"}, LexCase{"(\\777)", "S:\\xff"},
                    LexCase{"(\\0a)", "S:\\x00a"}, LexCase{"(\\1234)", "S:S4"}, LexCase{"(\\18)", "S:\\x018"},
                    LexCase{"(\\n\\r\\t\\b\\f)", "S:\\x0a\\x0d\\x09\\x08\\x0c"},
                    LexCase{"(\\\\)", "S:\\"}, LexCase{"(\\q\\8)", "S:q8"},
                    LexCase{"(a\\\nb)", "S:ab"}, LexCase{"(a\\\r\nb)", "S:ab"}, LexCase{"(a\\\rb)", "S:ab"},
                    LexCase{"(a\\\n\nb)", "S:a\\x0ab"}, LexCase{"(a\r\nb\rc)", "S:a\\x0d\\x0ab\\x0dc"},
                    LexCase{"(%not a comment)", "S:%not a comment"}, LexCase{"(a\0b)"sv, "S:a\\x00b"},
                    LexCase{"(a)(b)", "S:a S:b"}, LexCase{"(abc", "ERR unexpected end of input at offset 0"},
                    LexCase{"x (a(b)", "K:x ERR unexpected end of input at offset 2"},
                    LexCase{"(abc\\", "ERR unexpected end of input at offset 5"},
                    LexCase{")", "ERR syntax error at offset 0: unexpected ')'"}));

// Whitespace, NUL included, is ignored inside hex strings. An odd digit count is padded with a
// final 0, so "<ABC>" gives 0xAB 0xC0 and "<7>" gives 0x70. Bad digits report their own offset; an
// unclosed string reports the offset of its '<'.
INSTANTIATE_TEST_SUITE_P(
    HexStrings, LexerTokens,
    testing::Values(LexCase{"<4 1>", "H:A"}, LexCase{"<ABC>", "H:\\xab\\xc0"}, LexCase{"<>", "H:"},
                    LexCase{"<6a6B>", "H:jk"}, LexCase{"< 61\r\n62\t63\f\0>"sv, "H:abc"}, LexCase{"<7>", "H:p"},
                    LexCase{"<4G>", "ERR syntax error at offset 2: invalid hex digit in <…> string"},
                    LexCase{"<41/>", "ERR syntax error at offset 3: invalid hex digit in <…> string"},
                    LexCase{"<41", "ERR unexpected end of input at offset 0"},
                    LexCase{"1 <", "I:1 ERR unexpected end of input at offset 2"},
                    LexCase{">", "ERR syntax error at offset 0: unexpected '>'"},
                    LexCase{"  > >", "ERR syntax error at offset 2: unexpected '>'"}));

// Integers accept a sign and leading zeros and saturate at the int64 limits instead of failing;
// any delimiter ends the digits, so "3(x)" is two tokens.
INSTANTIATE_TEST_SUITE_P(
    Integers, LexerTokens,
    testing::Values(LexCase{"42", "I:42"}, LexCase{"-17", "I:-17"}, LexCase{"+5", "I:5"}, LexCase{"-0", "I:0"},
                    LexCase{"007", "I:7"}, LexCase{"9223372036854775807", "I:9223372036854775807"},
                    LexCase{"9223372036854775808", "I:9223372036854775807"},
                    LexCase{"99999999999999999999", "I:9223372036854775807"},
                    LexCase{"-9223372036854775808", "I:-9223372036854775808"},
                    LexCase{"-99999999999999999999", "I:-9223372036854775808"}, LexCase{"3(x)", "I:3 S:x"},
                    LexCase{"12/A", "I:12 N:A"}, LexCase{"1 2 R", "I:1 I:2 K:R"}));

// A number with a point or exponent is a Real. When the whole text does not parse, the longest
// leading part that does is used: "1.5.2" gives 1.5 and "12E" gives 12. An exponent that overflows
// falls back to the digits before it ("1e999" gives 1), while one that underflows gives a zero
// keeping its sign.
INSTANTIATE_TEST_SUITE_P(
    Reals, LexerTokens,
    testing::Values(LexCase{"1.5", "R:1.5"}, LexCase{"-.5", "R:-0.5"}, LexCase{"+.5", "R:0.5"},
                    LexCase{"5.", "R:5"}, LexCase{"-3.25", "R:-3.25"}, LexCase{"1e3", "R:1000"},
                    LexCase{"1E-2", "R:0.01"}, LexCase{"+1.5e+2", "R:150"}, LexCase{"1.5.2", "R:1.5"},
                    LexCase{"1.2.3", "R:1.2"}, LexCase{"1e999", "R:1"}, LexCase{"-2.5e999", "R:-2.5"},
                    LexCase{"1e-999", "R:0"}, LexCase{"-1e-999", "R:-0"}, LexCase{"12E", "R:12"},
                    LexCase{"1.5e", "R:1.5"}, LexCase{"1.5abc", "R:1.5"},
                    LexCase{"1.5\xC3\xA9", "R:1.5"}, LexCase{"1.5/A", "R:1.5 N:A"}));

// Text that starts like a number but has no numeric reading is a Keyword with its full text.
// Without a point or exponent there is no prefix fallback, so "1abc" is a keyword rather than 1.
INSTANTIATE_TEST_SUITE_P(
    MalformedNumbers, LexerTokens,
    testing::Values(LexCase{"-", "K:-"}, LexCase{"+", "K:+"}, LexCase{".", "K:."}, LexCase{"1-2", "K:1-2"},
                    LexCase{"--5", "K:--5"}, LexCase{"--5.0", "K:--5.0"}, LexCase{"-.", "K:-."},
                    LexCase{".e1", "K:.e1"}, LexCase{"1abc", "K:1abc"}, LexCase{"1\xC3\xA9", "K:1\\xc3\\xa9"},
                    // Not UTF-8, so not a number at all, though its prefix would be.
                    LexCase{"1.5\xFF", "K:1.5\\xff"}, LexCase{"12\xC0\xAF", "K:12\\xc0\\xaf"}));

// The inputs are built from 400 repeated zeros so the digit counts lie far beyond the range of a
// double in both directions.
TEST(LexerNumbers, ExtremeMantissasFollowTheFallbackRules) {
    // Too many digits for a double: the salvaged prefix is not finite either.
    const std::string huge = "1" + std::string(400, '0') + ".0.0";
    EXPECT_EQ(lex_all(huge), "K:" + huge);
    // Too small for a double: zero, not a fallback to the leading digits.
    EXPECT_EQ(lex_all("0." + std::string(400, '0') + "1"), "R:0");
    EXPECT_EQ(lex_all(std::string(400, '0') + "1.5e-999"), "R:0");
}

TEST(LexerKeywords, NamedKeywordsAreClassified) {
    // Classification is case-sensitive: these eleven words map to their own values, while other
    // keyword text, including "{" and a lone "-", is Other. The text field keeps the bytes as
    // read.
    const std::pair<std::string_view, Keyword> cases[] = {
        {"obj", Keyword::Obj},         {"endobj", Keyword::Endobj},       {"stream", Keyword::Stream},
        {"endstream", Keyword::Endstream}, {"R", Keyword::R},             {"true", Keyword::True},
        {"false", Keyword::False},     {"null", Keyword::Null},           {"xref", Keyword::Xref},
        {"trailer", Keyword::Trailer}, {"startxref", Keyword::Startxref}, {"Obj", Keyword::Other},
        {"r", Keyword::Other},         {"{", Keyword::Other},             {"-", Keyword::Other},
    };
    for (const auto& [text, keyword] : cases) {
        Lexer lexer(text);
        const auto token = lexer.next_token();
        ASSERT_TRUE(token) << text;
        EXPECT_EQ(token->kind, TokenKind::Keyword) << text;
        EXPECT_EQ(token->keyword, keyword) << text;
        EXPECT_EQ(token->text, text);
    }
}

TEST(LexerPositions, TokensCarryTheOffsetOfTheirFirstByte) {
    // Offsets mark each token's first byte, and position() stops just past its last byte, leaving
    // following whitespace unread: "/A" spans 2 to 4, "-1.5" spans 15 to 19, and Eof reports
    // offset 23 with position 23.
    const std::string_view source = "  /A  (x) [<<7 -1.5 foo";
    Lexer lexer(source);
    std::vector<std::uint64_t> offsets;
    std::vector<std::size_t> ends;
    while (true) {
        const auto token = lexer.next_token();
        ASSERT_TRUE(token);
        offsets.push_back(token->offset);
        ends.push_back(lexer.position());
        if (token->kind == TokenKind::Eof) break;
    }
    EXPECT_EQ(offsets, (std::vector<std::uint64_t>{2, 6, 10, 11, 13, 15, 20, 23}));
    EXPECT_EQ(ends, (std::vector<std::size_t>{4, 9, 11, 13, 14, 19, 23, 23}));
    // Eof repeats.
    EXPECT_EQ(lexer.next_token()->kind, TokenKind::Eof);
}

TEST(LexerPositions, ReadsOnlyItsRange) {
    const std::string_view source = "(abc) 12345 (tail)";
    {
        // With start 6 and end 9 only "123" of "12345" is visible, and the lexer stops exactly at
        // the range end.
        Lexer lexer(source, 6, 9);
        EXPECT_EQ(lex_all(lexer), "I:123");
        EXPECT_EQ(lexer.position(), 9u);
    }
    {
        // The string's closing parenthesis lies beyond the end of the range.
        Lexer lexer(source, 0, 4);
        EXPECT_EQ(lex_all(lexer), "ERR unexpected end of input at offset 0");
    }
    {
        // A backslash that is the last byte of the range.
        const std::string_view escaped = "(a\\b)";
        Lexer lexer(escaped, 0, 3);
        EXPECT_EQ(lex_all(lexer), "ERR unexpected end of input at offset 3");
    }
    {
        // An end past the source is clamped to the source size.
        Lexer lexer(source, 12, 1000);
        EXPECT_EQ(lexer.end(), source.size());
        EXPECT_EQ(lex_all(lexer), "S:tail");
    }
    {
        // A start past the source is clamped as well, so the first token is Eof at offset 18, the
        // source size.
        Lexer lexer(source, 1000);
        const auto token = lexer.next_token();
        ASSERT_TRUE(token);
        EXPECT_EQ(token->kind, TokenKind::Eof);
        EXPECT_EQ(token->offset, source.size());
    }
    {
        // The ">" of "<<" or ">>" must lie inside the range.
        const std::string_view dict = "<</A 1>>";
        Lexer open(dict, 0, 1);
        EXPECT_EQ(lex_all(open), "ERR unexpected end of input at offset 0");
        Lexer close(dict, 6, 7);
        EXPECT_EQ(lex_all(close), "ERR syntax error at offset 6: unexpected '>'");
    }
}

// set_position takes a value saved from position() to read a token again; larger values are
// clamped to the end, after which only Eof follows.
TEST(LexerPositions, SetPositionRewindsAndClamps) {
    const std::string_view source = "1 2 3";
    Lexer lexer(source);
    ASSERT_EQ(lexer.next_token()->integer, 1);
    const std::size_t saved = lexer.position();
    ASSERT_EQ(lexer.next_token()->integer, 2);
    lexer.set_position(saved);
    EXPECT_EQ(lexer.next_token()->integer, 2);
    lexer.set_position(99);
    EXPECT_EQ(lexer.position(), source.size());
    EXPECT_EQ(lexer.next_token()->kind, TokenKind::Eof);
}

// First part: every byte value after each opener prefix. Each token before Eof or an error must
// move the position forward and stay within the input, which rules out a token that consumes
// nothing and repeats forever.
TEST(LexerRobustness, EveryByteAndEverySliceLexesWithoutFault) {
    // Each byte value alone and after a few openers: only well-formed results or errors.
    for (int byte = 0; byte < 256; ++byte) {
        for (const std::string_view prefix : {""sv, "("sv, "<"sv, "/"sv, "1"sv, "(\\"sv, "/#"sv, "/#4"sv}) {
            std::string input(prefix);
            input.push_back(static_cast<char>(byte));
            Lexer lexer(input);
            for (int i = 0; i < 8; ++i) {
                const std::size_t before = lexer.position();
                const auto token = lexer.next_token();
                if (!token || token->kind == TokenKind::Eof) break;
                ASSERT_GT(lexer.position(), before) << printable(input);
                ASSERT_LE(lexer.position(), input.size());
            }
        }
    }
    // Every sub-range of a mixed fixture.
    const std::string_view fixture = "<</A#20 (x\\(y\\)\\101\\\n) /B <4a 4>>> [1 -2.5 +.5e3 R] % c\r{} 1.2.3 \\";
    // Second part: every start and end pair of the fixture. An error offset may equal end, since
    // end-of-input errors report it, and no token may start before start.
    for (std::size_t start = 0; start <= fixture.size(); ++start) {
        for (std::size_t end = start; end <= fixture.size(); ++end) {
            Lexer lexer(fixture, start, end);
            for (int i = 0; i < 64; ++i) {
                const auto token = lexer.next_token();
                if (!token) {
                    ASSERT_LE(token.error().offset(), end);
                    break;
                }
                if (token->kind == TokenKind::Eof) break;
                ASSERT_LE(lexer.position(), end);
                ASSERT_GE(token->offset, start);
            }
        }
    }
}

}  // namespace
}  // namespace deckforge::pdf
