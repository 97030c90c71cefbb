// Reading CFF DICT data.
//
// Checked:   every byte is an operator, an operand or part of one; numbers
//            and escaped operators are complete; a real number ends before
//            the DICT does.
// Bounded:   at most kMaxOperands operands before an operator (the DICT
//            operand stack limit).
#include "subset/cff_dict.hpp"

#include "subset/big_endian.hpp"

namespace deckforge::edit {
namespace {

// Operand limit for a single operator; parse_cff_dict fails on the 49th operand.
constexpr std::size_t kMaxOperands = 48;
// This byte introduces a two-byte operator whose second byte follows.
constexpr std::uint8_t kEscape = 12;
constexpr std::uint8_t kShortInt = 28;
constexpr std::uint8_t kLongInt = 29;
constexpr std::uint8_t kReal = 30;

// Reads one operand at `at`; false when it is truncated or reserved.
bool read_operand(std::string_view dict, std::size_t& at, double& value, bool& integral) {
    // Bytes 32 to 246 encode -107 to 107 in one byte, with 139 standing for 0.
    const std::uint8_t b0 = read_u8(dict, at);
    const std::size_t left = dict.size() - at;
    integral = true;
    if (b0 >= 32 && b0 <= 246) {
        value = b0 - 139;
        at += 1;
    } else if (b0 >= 247 && b0 <= 254) {
        // Bytes 247 to 250 encode 108 to 1131, and bytes 251 to 254 encode -108 to -1131. For
        // example, 247 0 reads as 108 and 251 0 reads as -108.
        if (left < 2) return false;
        const int b1 = read_u8(dict, at + 1);
        value = b0 <= 250 ? (b0 - 247) * 256 + b1 + 108 : -(b0 - 251) * 256 - b1 - 108;
        at += 2;
    } else if (b0 == kShortInt) {
        if (left < 3) return false;
        // The cast to int16_t makes 0xFFFF read as -1.
        value = static_cast<std::int16_t>(read_u16(dict, at + 1));
        at += 3;
    } else if (b0 == kLongInt) {
        if (left < 5) return false;
        value = static_cast<std::int32_t>(read_u32(dict, at + 1));
        at += 5;
    } else if (b0 == kReal) {
        // Real numbers are only skipped and read as 0. The scan stops at the byte holding a 0xf
        // end nibble in either half and fails if the DICT ends first.
        integral = false;
        value = 0;
        for (++at;; ++at) {
            if (at >= dict.size()) return false;
            const std::uint8_t b = read_u8(dict, at);
            if ((b >> 4) == 0xf || (b & 0xf) == 0xf) break;
        }
        ++at;
    } else {
        // Any other byte (22 to 27, 31 or 255) is rejected; bytes 0 to 21 never reach here,
        // because the caller treats them as operators.
        return false;
    }
    return true;
}

}  // namespace

// Each operator closes an entry whose operands field is the raw byte span since the previous
// operator.
std::optional<std::vector<DictEntry>> parse_cff_dict(std::string_view dict) {
    std::vector<DictEntry> entries;
    DictEntry current;
    std::size_t operands_start = 0;
    for (std::size_t at = 0; at < dict.size();) {
        const std::uint8_t b0 = read_u8(dict, at);
        if (b0 <= 21) {
            std::uint16_t op = b0;
            const std::size_t operands_end = at;
            if (b0 == kEscape) {
                if (at + 1 >= dict.size()) return std::nullopt;
                // An escaped operator needs its second byte; for example, 12 30 becomes 1230,
                // which is kRos.
                op = static_cast<std::uint16_t>(1200 + read_u8(dict, at + 1));
                at += 2;
            } else {
                at += 1;
            }
            current.op = op;
            current.operands = dict.substr(operands_start, operands_end - operands_start);
            entries.push_back(current);
            current = DictEntry{};
            operands_start = at;
            continue;
        }
        double value = 0;
        bool integral = true;
        if (!read_operand(dict, at, value, integral)) return std::nullopt;
        // The check comes before storing, so the operand after the 48th fails.
        if (current.count == kMaxOperands) return std::nullopt;
        // Only the first four operands are stored with their integral bits, but count keeps
        // counting past them.
        if (current.count < current.value.size()) {
            current.value[current.count] = value;
            if (integral) current.integral |= static_cast<std::uint8_t>(1u << current.count);
        }
        ++current.count;
    }
    // Operands left after the last operator make the whole DICT invalid.
    if (current.count != 0) return std::nullopt;
    return entries;
}

// Linear search that returns the first entry with the operator, or null.
const DictEntry* find_entry(const std::vector<DictEntry>& dict, std::uint16_t op) {
    for (const DictEntry& entry : dict) {
        if (entry.op == op) return &entry;
    }
    return nullptr;
}

// Returns nullopt for a null entry, a missing operand, an operand past the four stored, a real
// number or a negative value.
std::optional<std::uint32_t> entry_offset(const DictEntry* entry, std::size_t i) {
    if (entry == nullptr || i >= entry->count || i >= entry->value.size() || (entry->integral >> i & 1) == 0 ||
        entry->value[i] < 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(entry->value[i]);
}

void put_dict_integer(std::string& out, std::int32_t value) {
    // Picks the shortest form. For example, 1000 gives v = 892, which is written as 250 124 and
    // decodes back to 3 * 256 + 124 + 108. Likewise -200 is written as 251 92.
    if (value >= -107 && value <= 107) {
        put_u8(out, static_cast<std::uint32_t>(value + 139));
    } else if (value >= 108 && value <= 1131) {
        const std::int32_t v = value - 108;
        put_u8(out, static_cast<std::uint32_t>(247 + v / 256));
        put_u8(out, static_cast<std::uint32_t>(v % 256));
    } else if (value >= -1131 && value <= -108) {
        const std::int32_t v = -value - 108;
        put_u8(out, static_cast<std::uint32_t>(251 + v / 256));
        put_u8(out, static_cast<std::uint32_t>(v % 256));
    } else if (value >= -32768 && value <= 32767) {
        put_u8(out, kShortInt);
        put_u16(out, static_cast<std::uint32_t>(value));
    } else {
        put_u8(out, kLongInt);
        put_u32(out, static_cast<std::uint32_t>(value));
    }
}

void put_dict_offset(std::string& out, std::uint32_t value) {
    put_u8(out, kLongInt);
    put_u32(out, value);
}

void put_dict_operator(std::string& out, std::uint16_t op) {
    // The inverse of the parser's numbering: 1230 is written as 12 30.
    if (op >= 1200) {
        put_u8(out, kEscape);
        put_u8(out, op - 1200u);
    } else {
        put_u8(out, op);
    }
}

void put_dict_entry(std::string& out, const DictEntry& entry) {
    // The operand bytes are copied unchanged, so reals and their original encodings survive. The
    // view must still point into live source bytes at this point.
    out += entry.operands;
    put_dict_operator(out, entry.op);
}

}  // namespace deckforge::edit
