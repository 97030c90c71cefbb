#include "number_text.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace deckforge::render {
namespace {

// Bijective base 26: there is no zero digit, so 27 is "AA", not "BA".
std::string letters(std::uint32_t number, char first) {
    std::uint64_t n = number < 1 ? 1 : number;
    std::string reversed;
    while (n > 0) {
        --n;
        reversed.push_back(static_cast<char>(first + n % 26));
        n /= 26;
    }
    return {reversed.rbegin(), reversed.rend()};
}

// Standard subtractive numerals; they have no form for 0 or for 4000 and up.
std::string roman(std::uint32_t number, bool upper) {
    if (number < 1 || number > 3999) return std::to_string(number);
    static constexpr std::array<std::pair<std::uint32_t, std::string_view>, 13> numerals{{
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"},
    }};
    std::string out;
    for (const auto& [value, text] : numerals) {
        while (number >= value) {
            for (char c : text) out.push_back(upper ? static_cast<char>(c - 'a' + 'A') : c);
            number -= value;
        }
    }
    return out;
}

std::string digits(NumberDigits kind, std::uint32_t number) {
    switch (kind) {
        case NumberDigits::AlphaLower: return letters(number, 'a');
        case NumberDigits::AlphaUpper: return letters(number, 'A');
        case NumberDigits::RomanLower: return roman(number, false);
        case NumberDigits::RomanUpper: return roman(number, true);
        case NumberDigits::Arabic: break;
    }
    return std::to_string(number);
}

}  // namespace

std::string number_text(const NumberScheme& scheme, std::uint32_t number) {
    std::string text = digits(scheme.digits, number);
    switch (scheme.punctuation) {
        case NumberPunctuation::ParenBoth: return "(" + text + ")";
        case NumberPunctuation::ParenRight: return text + ")";
        case NumberPunctuation::Plain: return text;
        case NumberPunctuation::Period: break;
    }
    return text + ".";
}

}  // namespace deckforge::render
