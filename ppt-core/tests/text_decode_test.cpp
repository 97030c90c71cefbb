/*
 * Tests PartText::decode, which turns the raw bytes of a part into UTF-8 text reached through
 * view(). Valid UTF-8 is viewed in place. Invalid sequences become U+FFFD replacement characters,
 * and UTF-16 with either byte-order mark is transcoded. The result must still read correctly after
 * a move.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text_decode.hpp"

namespace deckforge {
namespace {

TEST(TextDecode, ValidTextIsBorrowedNotCopied) {
    const std::string bytes = "<a:t>Привет, 世界 𝄞</a:t>";
    const PartText text = PartText::decode(bytes);
    // The view points into bytes' own storage, so for valid input the string passed to decode must
    // stay alive while view() is in use.
    EXPECT_EQ(text.view().data(), bytes.data());
    EXPECT_EQ(text.view(), bytes);
}

TEST(TextDecode, InvalidSequencesBecomeReplacementCharacters) {
    struct Case {
        std::string input;
        std::string expected;
    };
    // These are the UTF-8 bytes of U+FFFD, the replacement character.
    const std::string r = "\xEF\xBF\xBD";
    // Each maximal ill-formed subpart yields one U+FFFD. A truncated but well-started sequence
    // such as E2 82 counts once, while each byte that can never begin or continue a valid sequence
    // counts on its own.
    const Case cases[] = {
        {"a\xFF" "b", "a" + r + "b"},
        {"\xC0\xAF", r + r},                       // overlong lead bytes are invalid on their own
        {"\xE2\x82", r},                           // truncated at the end: one maximal subpart
        {"\xE2\x82" "x", r + "x"},
        {"\xED\xA0\x80", r + r + r},               // surrogate code point
        {"\xF4\x90\x80\x80", r + r + r + r},       // beyond U+10FFFF
        {"ok\xF0\x9F\x98", "ok" + r},
        {"\x80\x80", r + r},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PartText::decode(c.input).view(), c.expected) << c.input;
    }
}

// A UTF-16 part used to read as empty: its bytes are not UTF-8 markup.
TEST(TextDecode, Utf16WithAByteOrderMarkIsTranscoded) {
    // Builds a UTF-16 byte string with its byte-order mark. Each code unit is split into its high
    // and low byte and written in the chosen order, so 'a' (0x0061) gives 00 61 in big endian and
    // 61 00 in little endian.
    const auto utf16 = [](std::u16string_view text, bool big_endian) {
        std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : text) {
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            bytes += big_endian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    const std::string r = "\xEF\xBF\xBD";
    for (const bool big_endian : {false, true}) {
        EXPECT_EQ(PartText::decode(utf16(u"<a:t>Привет 世界 \U0001D11E</a:t>", big_endian)).view(),
                  "<a:t>Привет 世界 \U0001D11E</a:t>");
        // Unpaired surrogates, either half.
        EXPECT_EQ(PartText::decode(utf16(u"a\xD800" u"b\xDC00", big_endian)).view(), "a" + r + "b" + r);
    }
    // With the little-endian mark, the bytes 'a', 0 decode to "a", and the single leftover 'b'
    // cannot form a code unit, so it becomes one U+FFFD.
    EXPECT_EQ(PartText::decode(std::string("\xFF\xFE" "a\0b", 5)).view(), "a" + r) << "odd trailing byte";
}

TEST(TextDecode, DecodedTextSurvivesMoves) {
    // The input has an invalid byte, so the decoded text differs from the input. The moved-to
    // object must still show the replaced bytes.
    PartText text = PartText::decode("x\xFFy");
    PartText moved = std::move(text);
    EXPECT_EQ(moved.view(), "x\xEF\xBF\xBDy");
}

}  // namespace
}  // namespace deckforge
