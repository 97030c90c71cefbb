// ASCII85 decoding: five characters from "!" to "u" per four bytes.
//
// Checked:   every character is in range or whitespace; "z" stands only
//            between groups; a final group has at least two characters.
// Tolerated: a leading "<~", whitespace anywhere (inside groups too), a
//            missing "~>", anything after "~", and groups whose value passes
//            2^32 (taken modulo 2^32).
// Bounded:   output at the limit; "z" is the only expanding form, four bytes
//            per input byte, and it is checked like the rest.
#include <array>
#include <cstdint>

#include "filters/bounded_output.hpp"
#include "filters/decoders.hpp"
#include "filters/whitespace.hpp"

namespace deckforge::pdf::filters {
namespace {

constexpr std::string_view kFilterName = "ASCII85Decode";
constexpr std::size_t kGroupChars = 5;

Error bad(const char* message) { return Error::decode(std::string(kFilterName), message); }

// Appends the first `count` bytes of `value`, most significant first.
bool write_group(BoundedOutput& out, std::uint32_t value, std::size_t count) {
    const std::array<char, 4> bytes{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                                    static_cast<char>(value >> 8), static_cast<char>(value)};
    return out.append(std::string_view(bytes.data(), count));
}

}  // namespace

Result<std::string> ascii85_decode(std::string_view input, OutputLimit limit) {
    if (input.starts_with("<~")) input.remove_prefix(2);

    BoundedOutput out(limit);
    std::uint32_t value = 0;  // wraps, which is the modulo 2^32 we want
    std::size_t count = 0;
    for (const char ch : input) {
        const auto c = static_cast<unsigned char>(ch);
        if (is_filter_whitespace(c)) continue;
        if (c == '~') break;
        if (c == 'z') {
            if (count != 0) return std::unexpected(bad("'z' shortcut inside a group"));
            if (!out.append_repeated('\0', 4)) return std::unexpected(Error::limit_exceeded(LimitKind::DecompressedStream));
            continue;
        }
        if (c < '!' || c > 'u') return std::unexpected(bad("character out of ASCII85 range"));
        value = value * 85 + (c - '!');
        if (++count == kGroupChars) {
            if (!write_group(out, value, 4)) return std::unexpected(Error::limit_exceeded(LimitKind::DecompressedStream));
            value = 0;
            count = 0;
        }
    }
    if (count == 1) return std::unexpected(bad("final group has a single character"));
    if (count > 1) {
        // Pad with the highest digit, "u", and keep one byte fewer than the
        // characters given.
        for (std::size_t i = count; i < kGroupChars; ++i) value = value * 85 + ('u' - '!');
        if (!write_group(out, value, count - 1)) {
            return std::unexpected(Error::limit_exceeded(LimitKind::DecompressedStream));
        }
    }
    return std::move(out).take();
}

}  // namespace deckforge::pdf::filters
