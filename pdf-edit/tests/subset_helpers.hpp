// Reading back what the subsetter wrote: tables, checksums and cmap lookups.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "subset/big_endian.hpp"
#include "subset/sfnt_reader.hpp"
#include "subset/sfnt_writer.hpp"

namespace deckforge::edit::testing {

// Reads face 0. An unparsable font and a missing table both yield an empty string, so an empty
// result cannot tell the two apart.
inline std::string table_of(std::string_view font, const char (&tag)[5]) {
    const auto face = read_sfnt_face(font, 0);
    if (!face) return {};
    return std::string(face->table(make_tag(tag)).value_or(""));
}

inline std::vector<std::string> table_tags(std::string_view font) {
    std::vector<std::string> tags;
    const auto face = read_sfnt_face(font, 0);
    if (!face) return tags;
    for (const TableRecord& record : face->tables) {
        const std::uint32_t t = record.tag;
        // The tag is a big-endian u32, so its high byte is the first character.
        tags.push_back({static_cast<char>(t >> 24), static_cast<char>(t >> 16 & 0xff), static_cast<char>(t >> 8 & 0xff),
                        static_cast<char>(t & 0xff)});
    }
    return tags;
}

// Every table checksum matches its data (head's taken with a zero
// checkSumAdjustment) and the whole file sums to the magic.
inline void expect_checksums(std::string_view font) {
    const auto face = read_sfnt_face(font, 0);
    // ASSERT in a void helper only returns from this function; the calling test goes on running.
    ASSERT_TRUE(face);
    for (std::size_t i = 0; i < face->tables.size(); ++i) {
        const TableRecord& record = face->tables[i];
        std::string data(font.substr(record.offset, record.length));
        // checkSumAdjustment sits at offset 8 of head and is excluded from head's own checksum, so
        // it is zeroed before summing.
        if (record.tag == make_tag("head")) data.replace(8, 4, 4, '\0');
        // Directory record i starts at 12 + 16 * i, and its checkSum field is the second u32 of
        // the record.
        EXPECT_EQ(read_u32(font, 12 + 16 * i + 4), sfnt_checksum(data));
        EXPECT_EQ(record.offset % 4, 0u);
    }
    EXPECT_EQ(font.size() % 4, 0u);
    // With the adjustment written, the u32 sum over the whole file equals the OpenType constant
    // 0xB1B0AFBA.
    EXPECT_EQ(sfnt_checksum(font), 0xB1B0AFBAu);
}

// The glyph a (3,1) or (3,10) subtable maps `ch` to, 0 when none does.
inline std::uint32_t cmap_lookup(std::string_view cmap, char32_t ch, std::uint16_t encoding) {
    // The cmap header holds numTables at offset 2, and 8-byte records follow from offset 4:
    // platform, encoding and subtable offset.
    const std::uint16_t records = read_u16(cmap, 2);
    for (std::uint16_t r = 0; r < records; ++r) {
        if (read_u16(cmap, 4 + 8 * r) != 3 || read_u16(cmap, 6 + 8 * r) != encoding) continue;
        const std::string_view sub = cmap.substr(read_u32(cmap, 8 + 8 * r));
        if (read_u16(sub, 0) == 4) {
            // segCountX2 halves to the segment count; endCode starts at 14, and after a 2-byte pad
            // come the startCode and idDelta arrays.
            const std::size_t segments = read_u16(sub, 6) / 2;
            for (std::size_t i = 0; i < segments; ++i) {
                const std::uint16_t end = read_u16(sub, 14 + 2 * i);
                const std::uint16_t start = read_u16(sub, 16 + 2 * segments + 2 * i);
                const std::uint16_t delta = read_u16(sub, 16 + 4 * segments + 2 * i);
                // Only idDelta is applied, modulo 65536: a delta of 0x0101 maps U+FF00 to (0xff00
                // + 0x0101) & 0xffff = 1.
                if (ch >= start && ch <= end) return (ch + delta) & 0xffff;
            }
        } else if (read_u16(sub, 0) == 12) {
            // In format 12, numGroups is at offset 12 and 12-byte groups of start, end and first
            // glyph follow from offset 16.
            for (std::uint32_t g = 0; g < read_u32(sub, 12); ++g) {
                const std::size_t at = 16 + 12 * std::size_t{g};
                if (ch >= read_u32(sub, at) && ch <= read_u32(sub, at + 4)) return read_u32(sub, at + 8) + ch - read_u32(sub, at);
            }
        }
    }
    // 0 also comes back when no (3, encoding) record exists at all.
    return 0;
}

inline std::optional<std::string> system_font(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The whole file is read as bytes; nullopt only when it cannot be opened, so callers skip
    // instead of failing.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fixed install paths; tests that use them skip when the file is absent.
inline constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline constexpr const char* kNotoSansCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

}  // namespace deckforge::edit::testing
