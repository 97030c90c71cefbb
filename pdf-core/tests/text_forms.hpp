// Readable text forms of bytes and numbers for test expectations.
#pragma once

#include <charconv>
#include <string>
#include <string_view>

namespace deckforge::pdf {

// Bytes outside the printable range as \xNN so that expectations stay readable.
inline std::string printable(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7E) {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

// The shortest text that reads back as the same double.
inline std::string real_text(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace deckforge::pdf
