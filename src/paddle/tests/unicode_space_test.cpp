#include <gtest/gtest.h>

#include "unicode_space.hpp"

namespace deckforge::paddle {
namespace {

TEST(TrimUnicodeSpace, TrimsWhiteSpaceCodePointsAtBothEnds) {
    const struct {
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"  a b  ", "a b"},
        {"\t\r\n\v\fa", "a"},
        {"\u3000\u00a0x\u2009\u202f\u205f", "x"},
        {"\u0085\u1680\u2000\u200a\u2028\u2029", ""},
        {"", ""},
        // Not White_Space: zero-width space and the BOM stay.
        {"\u200bx\ufeff", "\u200bx\ufeff"},
        // Malformed bytes are kept as characters.
        {" \xff ", "\xff"},
        {"\xe3\x80 ", "\xe3\x80"},                // truncated U+3000
        {"\xc2\xa0\xc0\xa0", "\xc0\xa0"},         // overlong space
        {"\xed\xa0\x80 ", "\xed\xa0\x80"},        // surrogate
        {"a\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa ", "a\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa"},
    };
    for (const auto& c : cases) EXPECT_EQ(trim_unicode_space(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace deckforge::paddle
