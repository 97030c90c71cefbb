/*
 * Formats numbers with spreadsheet-style number format codes. format_number picks a section of the
 * code by the value's sign, and format_section tokenizes that section into literals, one
 * placeholder run, General parts and date parts. A section with date parts and no placeholders is
 * rendered by format_date through civil_from_days. Otherwise percents scale the value, the
 * placeholder run is read into a NumberPattern and laid out by fixed_digits or scientific_digits,
 * and literals are copied around it. All rounding goes through printf_fixed, and a value that
 * cannot be printed becomes "#NUM!".
 */
#include "number_format.hpp"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace deckforge::render::chart {
namespace {

// Serial days of the 1900 date system run from 1899-12-30; the last day a
// workbook can hold is 9999-12-31.
constexpr double max_date_serial = 2958465.0;
constexpr int unix_epoch_serial = 25569;  // 1970-01-01
// Beyond these a printf of the value would only print noise digits.
constexpr int max_decimals = 30;
// General switches to scientific notation at or above general_upper and below general_lower.
constexpr double general_upper = 1e11;
constexpr double general_lower = 1e-9;
// A hostile code is read only this far.
constexpr std::size_t max_code_length = 256;

constexpr std::array<const char*, 12> month_names = {"January", "February", "March",     "April",   "May",      "June",
                                                     "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> day_names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Callers pass an at within text; the check then fails whenever the word would run past the end.
bool starts_with_ci(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lower(text[at + i]) != lower(word[i])) return false;
    }
    return true;
}

// Splits at the ';' that are not quoted or escaped.
std::vector<std::string_view> split_sections(std::string_view code) {
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        // A quote toggles quoting, and outside quotes a backslash skips the next character, so an
        // escaped or quoted ';' never splits. For 0;-0;"a;b" the sections are 0, -0 and "a;b"
        // whole.
        if (code[i] == '"') quoted = !quoted;
        if (!quoted && code[i] == '\\') ++i;
        if (!quoted && i < code.size() && code[i] == ';') {
            sections.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    // There is always at least one section; an empty code gives one empty section.
    sections.push_back(code.substr(start));
    return sections;
}

enum class TokenKind : std::uint8_t { Literal, Number, General, Date };

struct Token {
    TokenKind kind;
    std::string text;  // the literal, or the placeholder run or date token as written
};

// The text of a [$...-lcid] currency or locale tag: what stands between '$'
// and '-'.
std::string bracket_literal(std::string_view tag) {
    // A tag not starting with '$' adds no text. For "$abc-1" the text is "abc", and without a '-'
    // everything after the '$' is kept.
    if (tag.empty() || tag.front() != '$') return {};
    tag.remove_prefix(1);
    return std::string(tag.substr(0, tag.find('-')));
}

bool is_date_letter(char c) {
    const char l = lower(c);
    return l == 'y' || l == 'm' || l == 'd' || l == 'h' || l == 's';
}

std::vector<Token> tokenize(std::string_view section) {
    std::vector<Token> tokens;
    // Adjacent literal pieces merge into one Literal token.
    auto literal = [&](std::string_view text) {
        if (text.empty()) return;
        if (tokens.empty() || tokens.back().kind != TokenKind::Literal) tokens.push_back({TokenKind::Literal, {}});
        tokens.back().text += text;
    };
    // Set after the first placeholder run, so any later '0', '#' or '?' falls through to the
    // literal case and prints as written.
    bool number_done = false;
    for (std::size_t i = 0; i < section.size();) {
        const char c = section[i];
        if (c == '"') {
            const std::size_t end = section.find('"', i + 1);
            // An unclosed quote takes the rest of the section as a literal.
            literal(section.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
            i = end == std::string_view::npos ? section.size() : end + 1;
        } else if (c == '\\' || c == '!') {
            // '\\' and '!' make the next character literal; a trailing one is dropped.
            if (i + 1 < section.size()) literal(section.substr(i + 1, 1));
            i += 2;
        } else if (c == '_') {
            literal(" ");
            i += 2;
        } else if (c == '*') {
            i += 2;
        } else if (c == '[') {
            const std::size_t end = section.find(']', i);
            // An unclosed bracket ends tokenizing, keeping the tokens read so far.
            if (end == std::string_view::npos) break;
            literal(bracket_literal(section.substr(i + 1, end - i - 1)));
            i = end + 1;
        } else if (starts_with_ci(section, i, "General")) {
            tokens.push_back({TokenKind::General, {}});
            i += 7;
        } else if (!number_done && (c == '0' || c == '#' || c == '?' ||
                                    (c == '.' && i + 1 < section.size() &&
                                     (section[i + 1] == '0' || section[i + 1] == '#' || section[i + 1] == '?')))) {
            // One run of placeholders, separators and an exponent.
            std::size_t end = i;
            // A run may start at '.' only when a placeholder follows it, and it then takes digits,
            // points and commas alike.
            while (end < section.size()) {
                const char d = section[end];
                if (d == '0' || d == '#' || d == '?' || d == '.' || d == ',') {
                    ++end;
                } else if ((d == 'E' || d == 'e') && end + 1 < section.size() &&
                           (section[end + 1] == '+' || section[end + 1] == '-')) {
                    // An E or e joins the run only when a sign follows it, so "0.00E+00" is a
                    // single run.
                    end += 2;
                } else {
                    break;
                }
            }
            tokens.push_back({TokenKind::Number, std::string(section.substr(i, end - i))});
            number_done = true;
            i = end;
        } else if (starts_with_ci(section, i, "AM/PM") || starts_with_ci(section, i, "A/P")) {
            // Checked before single date letters, because the 'M' of "AM/PM" would otherwise be
            // read as a month.
            const std::size_t length = starts_with_ci(section, i, "AM/PM") ? 5 : 3;
            tokens.push_back({TokenKind::Date, std::string(section.substr(i, length))});
            i += length;
        } else if (is_date_letter(c)) {
            // A run of one repeated letter, in any case, forms one date token, such as "mmm" or
            // "YYYY"; "dd/mm" gives two date tokens around a literal.
            std::size_t end = i;
            while (end < section.size() && lower(section[end]) == lower(c)) ++end;
            tokens.push_back({TokenKind::Date, std::string(section.substr(i, end - i))});
            i = end;
        } else {
            literal(section.substr(i, 1));
            ++i;
        }
    }
    return tokens;
}

std::string printf_fixed(double value, int decimals) {
    // Halves round away from zero, as the application rounds, where printf
    // would round them to even.
    const double shift = std::pow(10.0, decimals);
    // Values are rounded in doubles only while the value times 10^decimals stays below 1e15, where
    // the product still holds whole numbers exactly. With two decimals, 0.125 becomes 12.5, rounds
    // to 13 and prints "0.13".
    if (std::isfinite(value * shift) && std::fabs(value * shift) < 1e15) value = std::round(value * shift) / shift;
    std::array<char, 400> buffer{};
    const int written = std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
    // Output that fails, or would not fit the 400-character buffer, becomes "#NUM!".
    if (written <= 0 || static_cast<std::size_t>(written) >= buffer.size()) return "#NUM!";
    return std::string(buffer.data(), static_cast<std::size_t>(written));
}

std::string group_thousands(const std::string& digits) {
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[i];
        // A comma follows each digit that has a multiple of three digits after it, so "1234567"
        // becomes "1,234,567".
        if (i + 1 < n && (n - i - 1) % 3 == 0) out += ',';
    }
    return out;
}

std::string trim_zeros(std::string text) {
    // Text without a point keeps its zeros: "100" stays "100", while "1.500" becomes "1.5" and
    // "2.000" becomes "2".
    if (text.find('.') == std::string::npos) return text;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

// General: at most ten significant digits in a number of up to eleven
// characters; very large and very small magnitudes in scientific notation.
std::string general(double magnitude) {
    if (magnitude == 0.0) return "0";
    // The scientific form keeps five mantissa decimals before trimming, so 123456789012 prints
    // "1.23457E+11" and 0.00000000015 prints "1.5E-10".
    if (magnitude >= general_upper || magnitude < general_lower) {
        std::array<char, 64> buffer{};
        std::snprintf(buffer.data(), buffer.size(), "%.5E", magnitude);
        std::string text(buffer.data());
        const std::size_t e = text.find('E');
        std::string mantissa = trim_zeros(text.substr(0, e));
        std::string exponent = text.substr(e + 1);  // "+11" or "-012"
        const char sign = exponent.front();
        // Exponents longer than two digits lose their leading zeros, so "-012" becomes "-12".
        exponent.erase(0, 1);
        while (exponent.size() > 2 && exponent.front() == '0') exponent.erase(0, 1);
        return mantissa + "E" + sign + exponent;
    }
    // This keeps ten significant digits. 1234.56789 has four integer digits and so gets six
    // decimals, "1234.567890", trimmed to "1234.56789"; values below 1 count as one integer digit
    // and get nine decimals.
    const int integer_digits = std::max(1, static_cast<int>(std::floor(std::log10(magnitude))) + 1);
    return trim_zeros(printf_fixed(magnitude, std::max(0, 10 - integer_digits)));
}

struct NumberPattern {
    int integer_zeros = 0;    // '0's before the point: digits always shown
    int decimals_zero = 0;    // '0's after the point
    int decimals_total = 0;   // every placeholder after the point
    bool point = false;
    // Set by a comma before the point, which asks for grouping of the integer digits.
    bool thousands = false;
    int scale_thousands = 0;  // trailing commas divide by 1000 each
    bool scientific = false;
    // Whether a non-negative exponent is printed with '+'.
    bool exponent_plus = false;
    // The minimum exponent width, taken from the count of '0's after the E and its sign.
    int exponent_digits = 0;
};

NumberPattern read_pattern(std::string_view text) {
    NumberPattern pattern;
    const std::size_t e = text.find_first_of("Ee");
    std::string_view mantissa = text.substr(0, e);
    if (e != std::string_view::npos) {
        pattern.scientific = true;
        pattern.exponent_plus = e + 1 < text.size() && text[e + 1] == '+';
        // Only '0's after the sign count toward the exponent width.
        for (std::size_t i = e + 2; i < text.size(); ++i) pattern.exponent_digits += text[i] == '0' ? 1 : 0;
    }
    // For "#,##0.00," the trailing comma gives scale_thousands 1, the inner comma sets thousands,
    // and the rest gives integer_zeros 1, decimals_zero 2 and decimals_total 2.
    while (!mantissa.empty() && mantissa.back() == ',') {
        ++pattern.scale_thousands;
        mantissa.remove_suffix(1);
    }
    bool after_point = false;
    for (const char c : mantissa) {
        if (c == '.') {
            after_point = pattern.point = true;
        } else if (c == ',') {
            if (!after_point) pattern.thousands = true;
        } else if (after_point) {
            ++pattern.decimals_total;
            if (c == '0') ++pattern.decimals_zero;
        } else if (c == '0') {
            ++pattern.integer_zeros;
        }
    }
    // Decimals are capped at max_decimals, and the zero count never exceeds the total.
    pattern.decimals_total = std::min(pattern.decimals_total, max_decimals);
    pattern.decimals_zero = std::min(pattern.decimals_zero, pattern.decimals_total);
    return pattern;
}

// The digits of a non-negative value laid into the pattern.
std::string fixed_digits(double magnitude, const NumberPattern& pattern) {
    std::string text = printf_fixed(magnitude, pattern.decimals_total);
    if (text == "#NUM!") return text;
    std::string integer = text.substr(0, text.find('.'));
    std::string fraction = text.find('.') == std::string::npos ? "" : text.substr(text.find('.') + 1);
    // Optional decimals drop trailing zeros down to the required count: "0.0#" on 1.5 prints
    // "1.50" and keeps "1.5".
    while (static_cast<int>(fraction.size()) > pattern.decimals_zero && !fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    // A zero integer part disappears when the pattern has no integer '0', so "#.00" on 0.5 gives
    // ".50"; short integers are padded to the '0' count, so "000" on 7 gives "007".
    if (integer == "0" && pattern.integer_zeros == 0) integer.clear();
    while (static_cast<int>(integer.size()) < pattern.integer_zeros) integer.insert(integer.begin(), '0');
    if (pattern.thousands) integer = group_thousands(integer);
    return pattern.point ? integer + "." + fraction : integer;
}

std::string scientific_digits(double magnitude, const NumberPattern& pattern) {
    // The mantissa starts as the value over its power of ten, so 12345 gives 1.2345 with exponent
    // 4.
    int exponent = magnitude == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(magnitude)));
    double mantissa = magnitude == 0.0 ? 0.0 : magnitude / std::pow(10.0, exponent);
    // Rounding may carry the mantissa to 10.
    if (std::strtod(printf_fixed(mantissa, pattern.decimals_total).c_str(), nullptr) >= 10.0) {
        ++exponent;
        mantissa /= 10.0;
    }
    NumberPattern plain = pattern;
    // The mantissa is never grouped.
    plain.thousands = false;
    std::string out = fixed_digits(mantissa, plain) + "E";
    // A negative exponent always takes '-', and a non-negative one takes '+' only if the code
    // wrote E+.
    if (exponent < 0) {
        out += '-';
    } else if (pattern.exponent_plus) {
        out += '+';
    }
    std::string digits = std::to_string(std::abs(exponent));
    while (static_cast<int>(digits.size()) < pattern.exponent_digits) digits.insert(digits.begin(), '0');
    return out + digits;
}

struct CivilDate {
    int year = 1900;
    int month = 1;  // 1..12
    int day = 1;
    int weekday = 0;  // 0 Sunday
};

// Days since 1970-01-01 to a proleptic Gregorian date.
CivilDate civil_from_days(long long days) {
    CivilDate date;
    // Thursday is 4 counting from Sunday: day 0 gives 11 % 7 = 4, and adding 11 keeps negative
    // remainders, which go down to -6, positive.
    date.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    // The steps below count in 400-year cycles of 146097 days with years starting in March, so a
    // leap day falls at the end of a year. The March-based month index maps back by adding 3, or
    // by subtracting 9 for January and February, which then belong to the next calendar year.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2 ? 1 : 0));
    return date;
}

std::string two_digits(int value) {
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

std::string format_date(double serial, const std::vector<Token>& tokens) {
    const double day_part = std::floor(serial);
    // Time of day is rounded to whole seconds, and a fraction that rounds to 86400 carries into
    // the next day, so a serial just short of midnight shows the following date at 0:00.
    long long seconds = std::llround((serial - day_part) * 86400.0);
    long long days = static_cast<long long>(day_part);
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }
    // Serials count days, and subtracting the serial of 1970-01-01 gives the day count
    // civil_from_days expects.
    const CivilDate date = civil_from_days(days - unix_epoch_serial);
    const int hour = static_cast<int>(seconds / 3600);
    const int minute = static_cast<int>(seconds / 60 % 60);
    const int second = static_cast<int>(seconds % 60);
    bool twelve_hour = false;
    // Any AM/PM or A/P token switches every hour token in the section to a 12-hour clock.
    for (const Token& token : tokens) twelve_hour = twelve_hour || (token.kind == TokenKind::Date && lower(token.text[0]) == 'a');

    std::string out;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.kind != TokenKind::Date) {
            if (token.kind == TokenKind::Literal) out += token.text;
            continue;
        }
        const char letter = lower(token.text[0]);
        const std::size_t n = token.text.size();
        if (letter == 'a') {
            const bool pm = hour >= 12;
            // AM/PM prints two letters and A/P one, in upper case whatever the code's case.
            out += n == 5 ? (pm ? "PM" : "AM") : (pm ? "P" : "A");
        } else if (letter == 'y') {
            // y and yy give the last two digits of the year; longer runs give the full year.
            out += n <= 2 ? two_digits(date.year % 100) : std::to_string(date.year);
        } else if (letter == 'd') {
            // dddd or longer names the weekday, and ddd abbreviates it to three letters.
            if (n >= 4) {
                out += day_names[static_cast<std::size_t>(date.weekday)];
            } else if (n == 3) {
                out += std::string(day_names[static_cast<std::size_t>(date.weekday)]).substr(0, 3);
            } else {
                out += n == 2 ? two_digits(date.day) : std::to_string(date.day);
            }
        } else if (letter == 'h') {
            int shown = hour;
            // On a 12-hour clock, hour 0 shows as 12 and hour 13 as 1.
            if (twelve_hour) shown = hour % 12 == 0 ? 12 : hour % 12;
            out += n >= 2 ? two_digits(shown) : std::to_string(shown);
        } else if (letter == 's') {
            out += n >= 2 ? two_digits(second) : std::to_string(second);
        } else if (letter == 'm') {
            // m after an hour or before a second counts minutes.
            bool minutes = false;
            // Only the nearest date token on each side decides: in "h:mm" the m's follow an hour,
            // in "mm:ss" they precede a second, and "mmm" is always a month name.
            for (std::size_t j = i; j-- > 0;) {
                if (tokens[j].kind != TokenKind::Date) continue;
                minutes = lower(tokens[j].text[0]) == 'h';
                break;
            }
            for (std::size_t j = i + 1; !minutes && j < tokens.size(); ++j) {
                if (tokens[j].kind != TokenKind::Date) continue;
                minutes = lower(tokens[j].text[0]) == 's';
                break;
            }
            const std::string name = month_names[static_cast<std::size_t>(date.month - 1)];
            if (minutes && n <= 2) {
                out += n == 2 ? two_digits(minute) : std::to_string(minute);
            } else if (n == 5) {
                // mmmmm gives the month's first letter, while six or more m's fall through to the
                // plain month number.
                out += name.substr(0, 1);
            } else if (n == 4) {
                out += name;
            } else if (n == 3) {
                out += name.substr(0, 3);
            } else {
                out += n == 2 ? two_digits(date.month) : std::to_string(date.month);
            }
        }
    }
    return out;
}

bool has_token(const std::vector<Token>& tokens, TokenKind kind) {
    for (const Token& token : tokens) {
        if (token.kind == kind) return true;
    }
    return false;
}

std::string format_section(double value, std::string_view section, bool signed_section) {
    const std::vector<Token> tokens = tokenize(section);
    // A section with date parts but no placeholder run is a date; a negative serial, or one past
    // the last date, falls back to General of its magnitude.
    if (has_token(tokens, TokenKind::Date) && !has_token(tokens, TokenKind::Number)) {
        if (value < 0.0 || value > max_date_serial) return general(std::fabs(value));
        return format_date(value, tokens);
    }
    // Only the first section prints a minus; the negative section receives the magnitude and shows
    // any sign through its literals.
    const bool negative = signed_section && value < 0.0;
    double magnitude = std::fabs(value);
    std::string out;
    bool numbered = false;
    int percents = 0;
    for (const Token& token : tokens) {
        if (token.kind == TokenKind::Literal) {
            // Each '%' in a literal multiplies the value by 100, counting at most four, so "0%" on
            // 0.25 prints "25%".
            for (const char c : token.text) percents += c == '%' ? 1 : 0;
        }
    }
    for (int i = 0; i < std::min(percents, 4); ++i) magnitude *= 100.0;
    // Several percents on a huge value can overflow to infinity.
    if (!std::isfinite(magnitude)) return "#NUM!";
    for (const Token& token : tokens) {
        switch (token.kind) {
        case TokenKind::Literal: out += token.text; break;
        case TokenKind::General:
            out += general(magnitude);
            numbered = true;
            break;
        case TokenKind::Number: {
            const NumberPattern pattern = read_pattern(token.text);
            double scaled = magnitude;
            // Trailing commas divide by 1000 each, at most four times, so "0.0," on 12345 gives
            // "12.3".
            for (int i = 0; i < std::min(pattern.scale_thousands, 4); ++i) scaled /= 1000.0;
            out += pattern.scientific ? scientific_digits(scaled, pattern) : fixed_digits(scaled, pattern);
            numbered = true;
            break;
        }
        case TokenKind::Date: break;
        }
    }
    // An empty section shows the value as General.
    if (!numbered && tokens.empty()) out = general(magnitude);
    // A negative value shown as all zeros takes no sign.
    const bool all_zero = out.find_first_of("123456789") == std::string::npos;
    // A section made only of literals never gets a sign.
    if (negative && numbered && !all_zero) out.insert(out.begin(), '-');
    return out;
}

}  // namespace

bool is_date_format(std::string_view code) {
    // Only the first section, cut to max_code_length, decides, using the same date test as
    // format_section.
    const std::vector<Token> tokens = tokenize(split_sections(code.substr(0, max_code_length)).front());
    return has_token(tokens, TokenKind::Date) && !has_token(tokens, TokenKind::Number);
}

std::string format_number(double value, std::string_view code) {
    // NaN and infinities print "#NUM!" before any section is read.
    if (!std::isfinite(value)) return "#NUM!";
    const std::vector<std::string_view> sections = split_sections(code.substr(0, max_code_length));
    // Sections: positive (and everything, alone); negative; zero; text.
    if (value < 0.0 && sections.size() >= 2 && !sections[1].empty()) return format_section(-value, sections[1], false);
    if (value == 0.0 && sections.size() >= 3 && !sections[2].empty()) return format_section(value, sections[2], false);
    return format_section(value, sections[0], true);
}

}  // namespace deckforge::render::chart
