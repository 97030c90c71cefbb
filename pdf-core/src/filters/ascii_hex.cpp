// ASCIIHex decoding: two hexadecimal digits per byte.
//
// Checked:   every byte before ">" is a digit (either case) or whitespace.
// Tolerated: a missing ">", whitespace anywhere, and a final odd digit, which
//            stands for its high nibble.
// Bounded:   output at the limit; it is never more than half the input.
#include "filters/bounded_output.hpp"
#include "filters/decoders.hpp"
#include "filters/whitespace.hpp"

namespace deckforge::pdf::filters {
namespace {

int hex_value(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Result<std::string> ascii_hex_decode(std::string_view input, OutputLimit limit) {
    BoundedOutput out(limit);
    int high = -1;  // a digit waiting for its partner
    for (const char ch : input) {
        const auto c = static_cast<unsigned char>(ch);
        if (is_filter_whitespace(c)) continue;
        if (c == '>') break;
        const int value = hex_value(c);
        if (value < 0) return std::unexpected(Error::decode("ASCIIHexDecode", "invalid hex digit"));
        if (high < 0) {
            high = value;
            continue;
        }
        if (!out.push(static_cast<char>(high << 4 | value))) {
            return std::unexpected(Error::limit_exceeded(LimitKind::DecompressedStream));
        }
        high = -1;
    }
    if (high >= 0 && !out.push(static_cast<char>(high << 4))) {
        return std::unexpected(Error::limit_exceeded(LimitKind::DecompressedStream));
    }
    return std::move(out).take();
}

}  // namespace deckforge::pdf::filters
