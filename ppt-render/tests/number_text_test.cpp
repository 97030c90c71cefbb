#include "number_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace deckforge::render {
namespace {

struct NumberCase {
    NumberScheme scheme;
    std::uint32_t number;
    const char* expected;
};

TEST(NumberText, DigitsAndPunctuationOfTheScheme) {
    const NumberCase cases[] = {
        {{NumberDigits::Arabic, NumberPunctuation::Period}, 3, "3."},
        {{NumberDigits::AlphaUpper, NumberPunctuation::ParenRight}, 28, "AB)"},
        {{NumberDigits::RomanLower, NumberPunctuation::ParenBoth}, 4, "(iv)"},
        {{NumberDigits::Arabic, NumberPunctuation::Plain}, 7, "7"},
        {{NumberDigits::Arabic, NumberPunctuation::ParenBoth}, 0, "(0)"},
        // Bijective base 26: no zero digit.
        {{NumberDigits::AlphaLower, NumberPunctuation::Period}, 1, "a."},
        {{NumberDigits::AlphaLower, NumberPunctuation::Period}, 26, "z."},
        {{NumberDigits::AlphaLower, NumberPunctuation::Period}, 27, "aa."},
        {{NumberDigits::AlphaLower, NumberPunctuation::Period}, 52, "az."},
        {{NumberDigits::AlphaLower, NumberPunctuation::Period}, 702, "zz."},
        {{NumberDigits::AlphaLower, NumberPunctuation::Period}, 703, "aaa."},
        {{NumberDigits::AlphaUpper, NumberPunctuation::Period}, 0, "A."},
        {{NumberDigits::AlphaUpper, NumberPunctuation::Period}, 4294967295u, "MWLQKWU."},
        // Roman numerals exist for 1 to 3999 only.
        {{NumberDigits::RomanUpper, NumberPunctuation::Period}, 1994, "MCMXCIV."},
        {{NumberDigits::RomanUpper, NumberPunctuation::Period}, 3999, "MMMCMXCIX."},
        {{NumberDigits::RomanUpper, NumberPunctuation::Period}, 4000, "4000."},
        {{NumberDigits::RomanLower, NumberPunctuation::Plain}, 0, "0"},
        {{NumberDigits::RomanLower, NumberPunctuation::ParenRight}, 49, "xlix)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " -> " + c.expected);
        EXPECT_EQ(number_text(c.scheme, c.number), c.expected);
    }
}

}  // namespace
}  // namespace deckforge::render
