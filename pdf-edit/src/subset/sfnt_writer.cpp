/*
 * Writes an sfnt file from finished tables. The file holds a 12-byte header, a directory of
 * 16-byte records sorted by tag, and each table's bytes zero-padded to a multiple of four. Each
 * record is filled in as its table is appended. The head table's checkSumAdjustment is set last,
 * from the checksum of the whole file.
 */
#include "subset/sfnt_writer.hpp"

#include <algorithm>
#include <bit>

#include "subset/big_endian.hpp"

namespace deckforge::edit {
namespace {

constexpr std::uint32_t kChecksumMagic = 0xB1B0AFBA;
constexpr std::size_t kAdjustmentOffset = 8;

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
std::size_t padded(std::size_t length) { return (length + 3) & ~std::size_t{3}; }

}  // namespace

std::uint32_t sfnt_checksum(std::string_view bytes) {
    std::uint32_t sum = 0;
    std::size_t at = 0;
    for (; at + 4 <= bytes.size(); at += 4) sum += read_u32(bytes, at);
    std::uint32_t last = 0;
    // Leftover bytes fill the high end of a final word, so 0xAA 0xBB 0xCC count as 0xAABBCC00.
    // Every sum wraps modulo 2^32.
    for (std::size_t shift = 24; at < bytes.size(); ++at, shift -= 8) last |= std::uint32_t{read_u8(bytes, at)} << shift;
    return sum + last;
}

std::string write_sfnt(std::uint32_t version, std::vector<OutputTable> tables) {
    std::sort(tables.begin(), tables.end(), [](const OutputTable& a, const OutputTable& b) { return a.tag < b.tag; });
    const auto count = static_cast<std::uint16_t>(tables.size());
    // With 9 tables, power is 8, searchRange is 128, entrySelector is 3 and rangeShift is 16. With
    // no tables, all four fields are zero.
    const std::uint16_t power = count == 0 ? 0 : std::bit_floor(count);
    const std::uint16_t search_range = 16 * power;
    const std::uint16_t entry_selector = power == 0 ? 0 : static_cast<std::uint16_t>(std::countr_zero(power));

    std::size_t total = 12 + 16 * std::size_t{count};
    for (const OutputTable& table : tables) total += padded(table.data.size());
    std::string out;
    out.reserve(total);
    put_u32(out, version);
    put_u16(out, count);
    put_u16(out, search_range);
    put_u16(out, entry_selector);
    put_u16(out, 16 * count - search_range);
    const std::size_t directory = out.size();
    out.resize(directory + 16 * std::size_t{count});

    std::size_t head_at = 0;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const std::size_t at = out.size();
        out.append(tables[i].data);
        out.resize(at + padded(tables[i].data.size()), '\0');
        if (tables[i].tag == make_tag("head") && tables[i].data.size() >= kAdjustmentOffset + 4) {
            head_at = at;
            // The adjustment is zeroed in the output copy before the head record's checksum is
            // taken, so it counts in neither that sum nor the whole-file sum.
            set_u32(out, at + kAdjustmentOffset, 0);
        }
        const std::size_t record = directory + 16 * i;
        set_u32(out, record, tables[i].tag);
        set_u32(out, record + 4, sfnt_checksum(std::string_view(out).substr(at, tables[i].data.size())));
        set_u32(out, record + 8, static_cast<std::uint32_t>(at));
        set_u32(out, record + 12, static_cast<std::uint32_t>(tables[i].data.size()));
    }
    // A written head is never at offset 0, because the directory comes first; so head_at == 0
    // means the file has no head.
    if (head_at != 0) set_u32(out, head_at + kAdjustmentOffset, kChecksumMagic - sfnt_checksum(out));
    return out;
}

}  // namespace deckforge::edit
