/*
 * Builds a cmap table from the characters recorded in a glyph use. Characters go into an ordered
 * map. Consecutive characters with consecutive glyph ids merge into runs. The runs become the
 * segments of a (3,1) format 4 subtable, which covers characters below U+FFFF. When the map holds
 * a character above U+FFFF, or when the segments overflow, the same runs also become the groups of
 * a (3,10) format 12 subtable. build_cmap writes the header, then the encoding records, then the
 * subtables in that order.
 */
#include "subset/cmap_builder.hpp"

#include <bit>
#include <cstdint>
#include <map>
#include <vector>

#include "subset/big_endian.hpp"

namespace deckforge::edit {
namespace {

constexpr char32_t kLastBmp = 0xFFFF;
constexpr char32_t kLastScalar = 0x10FFFF;
// A format 4 subtable's length is 16 bits: 16 header bytes plus 8 per segment.
constexpr std::size_t kMaxSegments = (0xFFFF - 16) / 8;

// An inclusive character range; each character ch in it maps to glyph + (ch - first).
struct Run {
    char32_t first = 0;
    char32_t last = 0;
    std::uint32_t glyph = 0;  // glyph of the first character
};

// Consecutive characters with consecutive glyph ids share a run.
std::vector<Run> runs(const std::map<char32_t, std::uint16_t>& mapping, char32_t limit) {
    std::vector<Run> out;
    for (const auto& [ch, glyph] : mapping) {
        if (ch > limit) break;
        // A character joins the current run only when both the character and its glyph continue
        // it. For example, a→5, b→6 and c→8 give two runs: a–b from glyph 5, and c alone at glyph
        // 8.
        if (!out.empty() && ch == out.back().last + 1 && glyph == out.back().glyph + (ch - out.back().first)) {
            out.back().last = ch;
        } else {
            out.push_back({ch, ch, glyph});
        }
    }
    return out;
}

// Segments past the 16-bit limit are left to the format 12 subtable.
std::string format4(const std::map<char32_t, std::uint16_t>& mapping, bool& truncated) {
    // The limit stops at U+FFFE so that U+FFFF stays free for the closing segment appended below.
    std::vector<Run> segments = runs(mapping, kLastBmp - 1);
    // At kMaxSegments runs there is no room left for the closing segment. The list is then cut to
    // one fewer, and build_cmap adds format 12, which holds every run.
    truncated = segments.size() >= kMaxSegments;
    if (truncated) segments.resize(kMaxSegments - 1);
    // The closing segment maps U+FFFF to glyph 0 through idDelta 1.
    segments.push_back({kLastBmp, kLastBmp, 0});
    const auto count = static_cast<std::uint16_t>(segments.size());
    // These are the binary-search header fields. With 3 segments, power is 2, searchRange is 4,
    // entrySelector is 1 and rangeShift is 2.
    const std::uint16_t power = std::bit_floor(count);
    std::string out;
    put_u16(out, 4);
    put_u16(out, 16 + 8 * std::uint32_t{count});
    put_u16(out, 0);
    put_u16(out, 2 * count);
    put_u16(out, 2 * power);
    put_u16(out, std::countr_zero(power));
    put_u16(out, 2 * count - 2 * power);
    for (const Run& s : segments) put_u16(out, s.last);
    put_u16(out, 0);
    for (const Run& s : segments) put_u16(out, s.first);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const bool closing = i + 1 == segments.size();
        // idDelta is added modulo 65536, so glyph - first can wrap. For example, 'a' (0x61) to
        // glyph 5 stores 0xFFA4, and 0x61 + 0xFFA4 wraps back to 5.
        put_u16(out, closing ? 1 : (segments[i].glyph - segments[i].first) & 0xffff);
    }
    // Every idRangeOffset is zero, so each lookup uses only idDelta.
    for (std::size_t i = 0; i < segments.size(); ++i) put_u16(out, 0);
    return out;
}

std::string format12(const std::map<char32_t, std::uint16_t>& mapping) {
    // Groups run up to U+10FFFF, so they repeat the BMP characters that format 4 already holds.
    const std::vector<Run> groups = runs(mapping, kLastScalar);
    std::string out;
    put_u16(out, 12);
    put_u16(out, 0);
    put_u32(out, 16 + 12 * static_cast<std::uint32_t>(groups.size()));
    put_u32(out, 0);
    put_u32(out, static_cast<std::uint32_t>(groups.size()));
    for (const Run& g : groups) {
        put_u32(out, g.first);
        put_u32(out, g.last);
        put_u32(out, g.glyph);
    }
    return out;
}

}  // namespace

std::string build_cmap(const GlyphUse& use) {
    std::map<char32_t, std::uint16_t> mapping;
    // Ascending glyph ids: when two glyphs carry one character the later id wins.
    for (const auto& [glyph, ch] : use) {
        // Character 0 marks a glyph with no character, and such a glyph stays out of the map.
        if (ch != 0) mapping[ch] = glyph;
    }
    bool truncated = false;
    const std::string bmp = format4(mapping, truncated);
    // The map is ordered, so its last key is the largest character.
    const bool astral = truncated || (!mapping.empty() && mapping.rbegin()->first > kLastBmp);
    const std::uint32_t records = astral ? 2 : 1;
    std::string out;
    put_u16(out, 0);
    put_u16(out, records);
    put_u16(out, 3);
    put_u16(out, 1);
    // Offsets count from the start of the table: 4 header bytes plus 8 per record. That gives 12
    // with one record and 20 with two.
    put_u32(out, 4 + 8 * records);
    if (astral) {
        put_u16(out, 3);
        put_u16(out, 10);
        put_u32(out, 4 + 8 * records + static_cast<std::uint32_t>(bmp.size()));
    }
    out += bmp;
    if (astral) out += format12(mapping);
    return out;
}

}  // namespace deckforge::edit
