// CFF DICT data: operands followed by an operator, read and written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace deckforge::edit {

// Two-byte operators (12 x) are numbered 1200 + x.
namespace cff_op {
inline constexpr std::uint16_t kVersion = 0, kNotice = 1, kFullName = 2, kFamilyName = 3, kWeight = 4;
inline constexpr std::uint16_t kCharset = 15, kEncoding = 16, kCharStrings = 17, kPrivate = 18, kSubrs = 19;
inline constexpr std::uint16_t kCopyright = 1200, kCharstringType = 1206, kFontMatrix = 1207;
inline constexpr std::uint16_t kRos = 1230, kCidCount = 1234, kFdArray = 1236, kFdSelect = 1237, kFontName = 1238;
}  // namespace cff_op

struct DictEntry {
    std::uint16_t op = 0;
    std::string_view operands;  // the operand bytes, copied verbatim when the entry is kept
    std::uint8_t count = 0;
    std::array<double, 4> value{};  // the first four operands (real numbers read as 0)
    std::uint8_t integral = 0;      // bit i: operand i is an integer
};

// Nothing on a reserved byte, a truncated number or operator, operands
// without an operator, or more operands than a DICT may hold.
std::optional<std::vector<DictEntry>> parse_cff_dict(std::string_view dict);

const DictEntry* find_entry(const std::vector<DictEntry>& dict, std::uint16_t op);
// Operand i as an integer in [0, 2^31), when it is one.
std::optional<std::uint32_t> entry_offset(const DictEntry* entry, std::size_t i);

void put_dict_integer(std::string& out, std::int32_t value);
// The five-byte form, so that a DICT's size does not depend on offsets
// computed after it is laid out.
void put_dict_offset(std::string& out, std::uint32_t value);
void put_dict_operator(std::string& out, std::uint16_t op);
// Operand bytes and operator of an entry read from a source DICT.
void put_dict_entry(std::string& out, const DictEntry& entry);

}  // namespace deckforge::edit
