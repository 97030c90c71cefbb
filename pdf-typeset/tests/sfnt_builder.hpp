// Small TrueType fixtures for font tests: read a font's tables, patch them,
// write them back as a font or a collection, and build minimal faces whose
// tables say exactly what a test needs.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace deckforge::typeset::testing {

using Tables = std::map<std::string, std::string>;  // tag -> table bytes

// Keeps only the low 16 bits, so a negative int16 cast to uint16_t is written in two's complement.
inline std::string be16(std::uint32_t v) { return {char(v >> 8 & 0xFF), char(v & 0xFF)}; }
inline std::string be32(std::uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); }
// Each char is cast to uint8_t before shifting so bytes with the high bit set are not
// sign-extended. There is no bounds check: at + 2 (at + 4 for get32) must lie within s.
inline std::uint32_t get16(std::string_view s, std::size_t at) {
    return std::uint32_t(std::uint8_t(s[at])) << 8 | std::uint8_t(s[at + 1]);
}
inline std::uint32_t get32(std::string_view s, std::size_t at) { return get16(s, at) << 16 | get16(s, at + 2); }
// Overwrites two bytes in place, so s must already hold them. That is why every table below starts
// as a zeroed string of its full length.
inline void put16(std::string& s, std::size_t at, std::uint32_t v) { s.replace(at, 2, be16(v)); }

// The tables of a single-face font file.
inline Tables read_tables(std::string_view font) {
    Tables tables;
    // Reads a single face only: the table count is at offset 4, and 16-byte records follow the
    // 12-byte header. Each record's offset and length (at +8 and +12) cut its table out of the
    // file.
    const std::uint32_t count = get16(font, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t record = 12 + 16 * i;
        tables[std::string(font.substr(record, 4))] = std::string(font.substr(get32(font, record + 8), get32(font, record + 12)));
    }
    return tables;
}

// One font file, or a collection when given several faces. Checksums stay
// zero: readers do not verify them.
inline std::string write_fonts(const std::vector<Tables>& faces) {
    // Layout: for a collection, a 12-byte ttcf header plus 4 bytes per face; then each face's
    // 12-byte directory with 16-byte records; then all table data. For example, two faces of 10
    // tables put their directories at 20 and 192 and the data at 364.
    const bool collection = faces.size() > 1;
    std::size_t offset = collection ? 12 + 4 * faces.size() : 0;
    std::vector<std::size_t> directory_at;
    for (const auto& tables : faces) {
        directory_at.push_back(offset);
        offset += 12 + 16 * tables.size();
    }
    std::string out;
    if (collection) {
        out += "ttcf" + be32(0x00010000) + be32(std::uint32_t(faces.size()));
        for (const auto at : directory_at) out += be32(std::uint32_t(at));
    }
    std::string data;
    for (const auto& tables : faces) {
        const auto n = std::uint32_t(tables.size());
        // The three zero fields after the table count are the binary-search hints, left unset.
        out += be32(0x00010000) + be16(n) + be16(0) + be16(0) + be16(0);
        // std::map gives each face its tables in sorted tag order. Each face writes its own copy
        // of its bytes, even when two faces hold equal tables.
        for (const auto& [tag, bytes] : tables) {
            out += tag + be32(0) + be32(std::uint32_t(offset + data.size())) + be32(std::uint32_t(bytes.size()));
            data += bytes;
            // Pads every table to a 4-byte boundary so the next offset stays aligned. For example,
            // a 54-byte head is followed by 2 zero bytes.
            data.append((4 - data.size() % 4) % 4, '\0');
        }
    }
    return out + data;
}

// A minimal TrueType face: empty outlines, chosen metrics and maps.
struct MiniFont {
    std::uint16_t units_per_em = 1000;
    std::uint16_t glyphs = 4;
    // hhea's metric count is taken from this vector's size, not from glyphs, so the two may be set
    // apart.
    std::vector<std::uint16_t> advances{500, 600, 700, 800};
    std::int16_t ascender = 800, descender = -200, line_gap = 90;
    std::array<std::int16_t, 4> bbox{-50, -250, 1000, 900};
    // OS/2: version and length; nothing when the face has no OS/2 table.
    std::optional<std::pair<std::uint16_t, std::size_t>> os2{{4, 96}};
    std::uint16_t weight = 400, selection = 0x40;
    std::int16_t typo_ascender = 750, typo_descender = -250, typo_line_gap = 100;
    std::uint16_t win_ascent = 950, win_descent = 300;
    std::int16_t cap_height = 700, strikeout_position = 300, strikeout_size = 60;
    bool post = true;
    std::int16_t underline_position = -120, underline_thickness = 40;
    std::string family = "Mini Sans";
    std::string postscript = "MiniSans-Regular";
    // Subtables: platform, encoding and the subtable bytes.
    std::vector<std::tuple<std::uint16_t, std::uint16_t, std::string>> cmaps;
};

// A format 4 subtable mapping each BMP character to its glyph.
inline std::string cmap_format4(const std::map<char32_t, std::uint16_t>& map) {
    // One single-character segment per entry, with start and end both the character and the glyph
    // carried in the delta. The closing 0xFFFF segment gets delta 1, which wraps to glyph 0.
    std::vector<std::pair<char32_t, std::uint16_t>> segments(map.begin(), map.end());
    segments.emplace_back(0xFFFF, 0);
    const auto n = std::uint32_t(segments.size());
    std::string ends, starts, deltas, ranges;
    for (const auto& [c, g] : segments) {
        ends += be16(c);
        starts += be16(c);
        // For 'a' (0x61) to glyph 1 the delta is (1 - 0x61) & 0xFFFF = 0xFFA0, and 0x61 + 0xFFA0
        // wraps to 1 modulo 0x10000.
        deltas += be16(c == 0xFFFF ? 1 : (g - c) & 0xFFFF);
        ranges += be16(0);
    }
    // After language come segCountX2 = 2n and three zero search fields, then the end codes, a zero
    // pad, the start codes, the deltas and the range offsets. The range offsets are all zero, so
    // the deltas alone map.
    std::string body = be16(0) + be16(2 * n) + be16(0) + be16(0) + be16(0) + ends + be16(0) + starts + deltas + ranges;
    // The length adds the 4 bytes of format and length that precede the body.
    return be16(4) + be16(std::uint32_t(body.size() + 4)) + body;  // body starts at the language field
}

// A format 12 subtable with one group per character.
inline std::string cmap_format12(const std::map<char32_t, std::uint16_t>& map) {
    std::string groups;
    for (const auto& [c, g] : map) groups += be32(c) + be32(c) + be32(g);
    // Header: format, zero, 32-bit length (16 header bytes plus 12 per group), language, then the
    // group count.
    return be16(12) + be16(0) + be32(std::uint32_t(16 + groups.size())) + be32(0) + be32(std::uint32_t(map.size())) + groups;
}

// A format 0 (byte encoding) subtable.
inline std::string cmap_format0(const std::map<char32_t, std::uint16_t>& map) {
    std::string glyphs(256, '\0');
    // Each entry is one byte indexed by the character, so both characters and glyph ids must fit
    // in 0..255.
    for (const auto& [c, g] : map) glyphs[c] = char(g);
    // 262 is 6 header bytes plus 256 glyph bytes.
    return be16(0) + be16(262) + be16(0) + glyphs;
}

inline std::string utf16be(std::string_view ascii) {
    std::string out;
    // Each byte becomes one 16-bit unit, so only ASCII text encodes as intended.
    for (const char c : ascii) out += be16(std::uint8_t(c));
    return out;
}

inline Tables mini_tables(const MiniFont& f) {
    Tables t;
    // Each table starts as zeros of its full length, and fields are patched in at their TrueType
    // offsets. Unset fields stay zero, including head's loca format, which selects short offsets.
    std::string head(54, '\0');
    head.replace(0, 4, be32(0x00010000));
    head.replace(12, 4, be32(0x5F0F3CF5));
    put16(head, 18, f.units_per_em);
    for (int i = 0; i < 4; ++i) put16(head, 36 + 2 * i, std::uint16_t(f.bbox[i]));
    t["head"] = head;

    std::string hhea(36, '\0');
    hhea.replace(0, 4, be32(0x00010000));
    put16(hhea, 4, std::uint16_t(f.ascender));
    put16(hhea, 6, std::uint16_t(f.descender));
    put16(hhea, 8, std::uint16_t(f.line_gap));
    put16(hhea, 34, std::uint16_t(f.advances.size()));
    t["hhea"] = hhea;

    std::string maxp(32, '\0');
    maxp.replace(0, 4, be32(0x00010000));
    put16(maxp, 4, f.glyphs);
    t["maxp"] = maxp;

    std::string hmtx;
    for (const auto a : f.advances) hmtx += be16(a) + be16(0);
    t["hmtx"] = hmtx;
    // Short loca holds glyphs + 1 offsets of 2 bytes, all zero, so every glyph is empty against
    // the 4-byte glyf.
    t["loca"] = std::string(2 * (f.glyphs + 1u), '\0');
    t["glyf"] = std::string(4, '\0');

    if (f.os2) {
        // put skips any field past the chosen length. With length 78, fields up to win_descent at
        // 76 are written and cap_height at 88 is dropped.
        std::string os2(f.os2->second, '\0');
        const auto put = [&](std::size_t at, std::uint32_t v) {
            if (at + 2 <= os2.size()) put16(os2, at, v);
        };
        put(0, f.os2->first);
        put(4, f.weight);
        put(26, std::uint16_t(f.strikeout_size));
        put(28, std::uint16_t(f.strikeout_position));
        put(62, f.selection);
        put(68, std::uint16_t(f.typo_ascender));
        put(70, std::uint16_t(f.typo_descender));
        put(72, std::uint16_t(f.typo_line_gap));
        put(74, f.win_ascent);
        put(76, f.win_descent);
        put(88, std::uint16_t(f.cap_height));
        t["OS/2"] = os2;
    }
    if (f.post) {
        std::string post(32, '\0');
        // post version 3.0 carries no glyph names, so 32 bytes hold the whole table.
        post.replace(0, 4, be32(0x00030000));
        put16(post, 8, std::uint16_t(f.underline_position));
        put16(post, 10, std::uint16_t(f.underline_thickness));
        t["post"] = post;
    }

    // Name IDs 1, 2, 4 and 6, written as UTF-16BE on platform 3, encoding 1, language 0x409.
    const std::vector<std::pair<std::uint16_t, std::string>> names{
        {1, f.family}, {2, "Regular"}, {4, f.family}, {6, f.postscript}};
    std::string records, strings;
    for (const auto& [id, text] : names) {
        const std::string encoded = utf16be(text);
        records += be16(3) + be16(1) + be16(0x409) + be16(id) + be16(std::uint32_t(encoded.size())) +
                   be16(std::uint32_t(strings.size()));
        strings += encoded;
    }
    // Format 0 header: format, count, and a string offset of 6 header bytes plus 12 per record.
    t["name"] = be16(0) + be16(std::uint32_t(names.size())) + be16(std::uint32_t(6 + records.size())) + records + strings;

    std::string directory = be16(0) + be16(std::uint32_t(f.cmaps.size()));
    std::string subtables;
    // Subtables follow the 4-byte header and 8 bytes per record, end to end in order. With two
    // entries the first starts at 20 and the second at 20 plus the first's size.
    std::size_t at = 4 + 8 * f.cmaps.size();
    for (const auto& [platform, encoding, bytes] : f.cmaps) {
        directory += be16(platform) + be16(encoding) + be32(std::uint32_t(at + subtables.size()));
        subtables += bytes;
    }
    t["cmap"] = directory + subtables;
    return t;
}

// A one-face font file built from the MiniFont settings.
inline std::string mini_font(const MiniFont& f) { return write_fonts({mini_tables(f)}); }

}  // namespace deckforge::typeset::testing
