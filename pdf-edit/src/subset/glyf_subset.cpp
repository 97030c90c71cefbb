/*
 * Builds the glyf and loca tables of a TrueType subset from the set that close_glyphs keeps. Glyph
 * ids are not renumbered, so loca runs from 0 to the largest kept id. Dropped ids get empty
 * entries, and kept ids copy their source bytes unchanged.
 */
#include "subset/glyf_subset.hpp"

#include "subset/big_endian.hpp"
#include "subset/glyph_closure.hpp"

namespace deckforge::edit {
namespace {

constexpr std::size_t kHeadSize = 54;
constexpr std::size_t kIndexToLocFormat = 50;
constexpr std::size_t kMaxpMinSize = 6;

}  // namespace

std::optional<GlyfSubset> subset_glyf(const SfntFace& face, const GlyphUse& use) {
    const auto head = face.table(make_tag("head"));
    const auto maxp = face.table(make_tag("maxp"));
    const auto loca = face.table(make_tag("loca"));
    const auto glyf = face.table(make_tag("glyf"));
    if (!head || head->size() < kHeadSize || !maxp || maxp->size() < kMaxpMinSize || !loca || !glyf)
        return std::nullopt;
    const std::uint16_t glyph_count = read_u16(*maxp, 4);
    if (glyph_count == 0) return std::nullopt;
    // A nonzero indexToLocFormat means the source loca uses 32-bit offsets.
    const GlyphLocator glyphs(*loca, *glyf, read_u16(*head, kIndexToLocFormat) != 0, glyph_count);
    const auto kept = close_glyphs(glyphs, use);
    if (!kept) return std::nullopt;

    std::uint16_t last = 0;
    // close_glyphs always keeps glyph 0, so this downward scan finds at least that glyph.
    for (std::uint16_t id = glyph_count; id-- > 0;) {
        if ((*kept)[id]) {
            last = id;
            break;
        }
    }
    GlyfSubset out;
    out.glyph_count = static_cast<std::uint16_t>(last + 1);
    out.loca.reserve(4 * (std::size_t{last} + 2));
    for (std::uint32_t id = 0; id <= last; ++id) {
        // Each id's offset is written before its data. A dropped id therefore gets the same offset
        // as the next id, which gives it zero length.
        put_u32(out.loca, static_cast<std::uint32_t>(out.glyf.size()));
        if (!(*kept)[id]) continue;
        // Kept glyphs were located while closing the set.
        const std::string_view data = *glyphs.glyph(static_cast<std::uint16_t>(id));
        out.glyf += data;
        // A zero byte after odd-length data keeps every glyph starting on an even offset.
        if (data.size() % 2 != 0) out.glyf.push_back('\0');
    }
    put_u32(out.loca, static_cast<std::uint32_t>(out.glyf.size()));
    return out;
}

}  // namespace deckforge::edit
