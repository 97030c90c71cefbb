// What a metafile's playback could not do faithfully, counted while it
// plays and reported as degradations when it is done.
#pragma once

#include <cstddef>

namespace deckforge::render::metafile {

struct Findings {
    // Records of a type this player does not draw.
    std::size_t unknown_records = 0;
    // Records too short for their fields, naming objects that do not exist,
    // or with values that cannot be drawn (non-finite after mapping).
    std::size_t damaged_records = 0;
    // The record stream ended early: a size too small or running past the end.
    bool truncated = false;
    // The item, point, bitmap or save budget ran out.
    bool budget_spent = false;
    // Drawn approximately: clip combinations, raster operations, pattern brushes.
    bool approximated = false;
    // Text given as glyph indexes, which only the original font can map.
    std::size_t glyph_index_texts = 0;
    // Bitmaps whose bytes could not be decoded.
    std::size_t bitmaps_dropped = 0;
    // The file carries EMF+ records, which are not played: a dual file
    // draws from its GDI records, an EMF+ only one draws nothing.
    bool emf_plus = false;
};

}  // namespace deckforge::render::metafile
