#include <gtest/gtest.h>

#include "text_decode.hpp"

namespace deckforge {
namespace {

TEST(TextDecode, ValidTextIsBorrowedNotCopied) {
    const std::string bytes = "<a:t>Привет, 世界 𝄞</a:t>";
    const PartText text = PartText::decode(bytes);
    EXPECT_EQ(text.view().data(), bytes.data());
    EXPECT_EQ(text.view(), bytes);
}

TEST(TextDecode, InvalidSequencesBecomeReplacementCharacters) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::string r = "\xEF\xBF\xBD";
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

TEST(TextDecode, DecodedTextSurvivesMoves) {
    PartText text = PartText::decode("x\xFFy");
    PartText moved = std::move(text);
    EXPECT_EQ(moved.view(), "x\xEF\xBF\xBDy");
}

}  // namespace
}  // namespace deckforge
