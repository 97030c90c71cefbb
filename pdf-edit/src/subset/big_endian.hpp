// Big-endian reads and writes on byte strings: every sfnt and CFF number is
// stored this way. Reads assume the caller checked the bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace deckforge::edit {

inline std::uint8_t read_u8(std::string_view bytes, std::size_t at) { return static_cast<std::uint8_t>(bytes[at]); }

inline std::uint16_t read_u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(read_u8(bytes, at) << 8 | read_u8(bytes, at + 1));
}

inline std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
    return std::uint32_t{read_u16(bytes, at)} << 16 | read_u16(bytes, at + 2);
}

inline void put_u8(std::string& out, std::uint32_t value) { out.push_back(static_cast<char>(value & 0xff)); }

inline void put_u16(std::string& out, std::uint32_t value) {
    put_u8(out, value >> 8);
    put_u8(out, value);
}

inline void put_u32(std::string& out, std::uint32_t value) {
    put_u16(out, value >> 16);
    put_u16(out, value);
}

inline void set_u16(std::string& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<char>(value >> 8 & 0xff);
    out[at + 1] = static_cast<char>(value & 0xff);
}

inline void set_u32(std::string& out, std::size_t at, std::uint32_t value) {
    set_u16(out, at, value >> 16);
    set_u16(out, at + 2, value & 0xffff);
}

// An sfnt table tag from its four characters.
constexpr std::uint32_t make_tag(const char (&text)[5]) {
    return std::uint32_t{static_cast<unsigned char>(text[0])} << 24 |
           std::uint32_t{static_cast<unsigned char>(text[1])} << 16 |
           std::uint32_t{static_cast<unsigned char>(text[2])} << 8 | std::uint32_t{static_cast<unsigned char>(text[3])};
}

}  // namespace deckforge::edit
