/*
 * Rebuilds head, hhea, hmtx, maxp and post for a subset whose ids run from 0 to glyph_count - 1.
 * head and hhea are cut to their fixed sizes and patched. hmtx is expanded so that every glyph has
 * a full metric. maxp is either copied or written as version 0.5. post is reduced to version 3, so
 * it carries no glyph names.
 */
#include "subset/header_tables.hpp"

#include <algorithm>

#include "subset/big_endian.hpp"

namespace deckforge::edit {
namespace {

constexpr std::size_t kHeadSize = 54;
constexpr std::size_t kHheaSize = 36;
constexpr std::size_t kMaxpMinSize = 6;
constexpr std::size_t kPostSize = 32;
constexpr std::size_t kPostCopied = 16;  // version, italic angle, underline, fixed pitch
constexpr std::size_t kAdjustment = 8;
constexpr std::size_t kIndexToLocFormat = 50;
constexpr std::size_t kNumberOfHMetrics = 34;
constexpr std::size_t kNumGlyphs = 4;

std::optional<std::string> build_hmtx(std::string_view hmtx, std::uint16_t long_metrics, std::uint16_t glyph_count,
                                      const GlyphUse* drawn_only) {
    std::string out;
    out.reserve(4 * std::size_t{glyph_count});
    for (std::uint32_t id = 0; id < glyph_count; ++id) {
        if (drawn_only && id != 0 && !drawn_only->contains(static_cast<std::uint16_t>(id))) {
            put_u32(out, 0);
            continue;
        }
        // Ids past numberOfHMetrics reuse the last advance. For example, with 3 long metrics, id 5
        // reads its advance from entry 2, at byte 8.
        const std::size_t metric = std::min<std::uint32_t>(id, long_metrics - 1u);
        if (4 * metric + 4 > hmtx.size()) return std::nullopt;
        put_u16(out, read_u16(hmtx, 4 * metric));
        std::size_t bearing = 4 * std::size_t{id} + 2;
        // The same id 5 reads its bearing from the trailing bearing array, at 4*3 + 2*(5-3) = 16.
        if (id >= long_metrics) bearing = 4 * std::size_t{long_metrics} + 2 * (id - long_metrics);
        // A bearing outside hmtx becomes 0; only a missing advance makes the build fail.
        put_u16(out, bearing + 2 <= hmtx.size() ? read_u16(hmtx, bearing) : 0);
    }
    return out;
}

std::string build_post(std::optional<std::string_view> source) {
    std::string out(kPostSize, '\0');
    // When post is short or missing, these copied fields stay zero.
    if (source && source->size() >= kPostCopied) out.replace(0, kPostCopied, source->substr(0, kPostCopied));
    // Version 3.0 holds no glyph names, so the remaining 16 bytes stay zero.
    set_u32(out, 0, 0x00030000);
    return out;
}

}  // namespace

std::optional<HeaderTables> build_header_tables(const SfntFace& face, std::uint16_t glyph_count, MaxpForm maxp,
                                                bool long_loca, const GlyphUse* drawn_only) {
    const auto head = face.table(make_tag("head"));
    const auto hhea = face.table(make_tag("hhea"));
    const auto source_maxp = face.table(make_tag("maxp"));
    const auto hmtx = face.table(make_tag("hmtx"));
    if (!head || head->size() < kHeadSize || !hhea || hhea->size() < kHheaSize || !source_maxp ||
        source_maxp->size() < kMaxpMinSize || !hmtx)
        return std::nullopt;
    const std::uint16_t long_metrics = read_u16(*hhea, kNumberOfHMetrics);
    // A zero numberOfHMetrics would make long_metrics - 1u wrap inside build_hmtx.
    if (long_metrics == 0 || read_u16(*source_maxp, kNumGlyphs) == 0) return std::nullopt;

    HeaderTables out;
    auto metrics = build_hmtx(*hmtx, long_metrics, glyph_count, drawn_only);
    if (!metrics) return std::nullopt;
    out.hmtx = std::move(*metrics);
    out.head = std::string(head->substr(0, kHeadSize));
    // checkSumAdjustment is zeroed here, and write_sfnt sets it again from the finished file.
    set_u32(out.head, kAdjustment, 0);
    // Without long_loca, the source's indexToLocFormat is kept as it is.
    if (long_loca) set_u16(out.head, kIndexToLocFormat, 1);
    out.hhea = std::string(hhea->substr(0, kHheaSize));
    // build_hmtx writes a full long metric for every glyph, so numberOfHMetrics equals the glyph
    // count.
    set_u16(out.hhea, kNumberOfHMetrics, glyph_count);
    if (maxp == MaxpForm::CopySource) {
        out.maxp = std::string(*source_maxp);
    } else {
        // Version 0.5 is six bytes, the version followed by numGlyphs; numGlyphs is set just below
        // for both forms.
        put_u32(out.maxp, 0x00005000);
        put_u16(out.maxp, 0);
    }
    set_u16(out.maxp, kNumGlyphs, glyph_count);
    out.post = build_post(face.table(make_tag("post")));
    return out;
}

}  // namespace deckforge::edit
