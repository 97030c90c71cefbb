// The outline tables of a TrueType subset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "subset/sfnt_reader.hpp"
#include "pdf-edit/subset.hpp"

namespace deckforge::edit {

struct GlyfSubset {
    std::string glyf;
    std::string loca;              // long offsets
    std::uint16_t glyph_count = 0;  // largest kept id + 1
};

// Nothing when the face lacks head, maxp, loca or glyf, has no glyphs, or its
// glyph data is inconsistent.
std::optional<GlyfSubset> subset_glyf(const SfntFace& face, const GlyphUse& use);

}  // namespace deckforge::edit
