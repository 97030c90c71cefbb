// The tables every subset rebuilds around its outlines: head, hhea, hmtx,
// maxp and post, for glyph ids 0 to glyph_count - 1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pdf-edit/subset.hpp"
#include "subset/sfnt_reader.hpp"

namespace deckforge::edit {

struct HeaderTables {
    std::string head, hhea, hmtx, maxp, post;
};

enum class MaxpForm : std::uint8_t {
    CopySource,  // the source maxp with numGlyphs replaced (TrueType)
    Version05,   // the 6-byte version 0.5 table of CFF fonts
};

// Nothing when head, hhea, maxp or hmtx is missing or short, or a metric the
// subset needs lies outside hmtx. A TrueType subset gets long loca offsets.
// With `drawn_only`, glyphs other than .notdef and the drawn ones get zero
// metrics: they are never shown, and zeros compress to almost nothing.
std::optional<HeaderTables> build_header_tables(const SfntFace& face, std::uint16_t glyph_count, MaxpForm maxp,
                                                bool long_loca, const GlyphUse* drawn_only = nullptr);

}  // namespace deckforge::edit
