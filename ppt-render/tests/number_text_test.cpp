#include "number_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace deckforge::render {
namespace {

struct NumberCase {
    const char* scheme;
    std::uint32_t number;
    const char* expected;
};

TEST(NumberText, DigitsFollowTheSchemeFamilyAndPunctuationItsEnding) {
    const NumberCase cases[] = {
        {"arabicPeriod", 3, "3."},
        {"alphaUcParenR", 28, "AB)"},
        {"romanLcParenBoth", 4, "(iv)"},
        {"arabicPlain", 7, "7"},
        {"circleNumDbPlain", 12, "12"},
        {"arabicParenBoth", 0, "(0)"},
        // Bijective base 26: no zero digit.
        {"alphaLcPeriod", 1, "a."},
        {"alphaLcPeriod", 26, "z."},
        {"alphaLcPeriod", 27, "aa."},
        {"alphaLcPeriod", 52, "az."},
        {"alphaLcPeriod", 702, "zz."},
        {"alphaLcPeriod", 703, "aaa."},
        {"alphaUcPeriod", 0, "A."},
        {"alphaUcPeriod", 4294967295u, "MWLQKWU."},
        // Roman numerals exist for 1 to 3999 only.
        {"romanUcPeriod", 1994, "MCMXCIV."},
        {"romanUcPeriod", 3999, "MMMCMXCIX."},
        {"romanUcPeriod", 4000, "4000."},
        {"romanLcPlain", 0, "0"},
        {"romanLcParenR", 49, "xlix)"},
        // The family is the first seven characters; shorter schemes are decimal.
        {"alphaUc", 2, "B."},
        {"alpha", 2, "2."},
        {"", 9, "9."},
        {"romanLx", 9, "9."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + " " + std::to_string(c.number));
        EXPECT_EQ(number_text(c.scheme, c.number), c.expected);
    }
}

}  // namespace
}  // namespace deckforge::render
