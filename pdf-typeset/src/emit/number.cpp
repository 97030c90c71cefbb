/*
 * Writes a double as a PDF number: a non-finite value as 0, a whole value under 1e15 as an
 * integer, and anything else in fixed notation with four decimals and no trailing zeros;
 * format_number returns the same text as a string.
 */
#include <charconv>
#include <cmath>

#include "pdf-typeset/emit.hpp"

namespace deckforge::typeset {

void append_number(std::string& out, double x) {
    if (!std::isfinite(x)) {
        out += '0';
        return;
    }
    // Room for the largest double in fixed notation with four decimals.
    char buffer[400];
    if (x == std::trunc(x) && std::fabs(x) < 1e15) {
        // Also turns -0.0 into "0".
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(x)).ptr;
        out.append(buffer, end);
        return;
    }
    char* const begin = buffer;
    // For example, 2.5 gives "2.5000", trimmed to "2.5", and -0.00001 gives "-0.0000", trimmed to
    // "-0".
    char* end = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 4).ptr;
    while (end > begin && end[-1] == '0') --end;
    if (end > begin && end[-1] == '.') --end;
    out.append(begin, end);
}

std::string format_number(double x) {
    std::string out;
    append_number(out, x);
    return out;
}

}  // namespace deckforge::typeset
