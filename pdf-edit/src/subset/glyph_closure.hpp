// Which TrueType glyphs a subset keeps: the used ones, .notdef, and every
// component their composites refer to.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pdf-edit/subset.hpp"

namespace deckforge::edit {

// Glyph data through loca, every entry checked against loca and glyf.
class GlyphLocator {
public:
    GlyphLocator(std::string_view loca, std::string_view glyf, bool long_loca, std::uint16_t glyph_count)
        : loca_(loca), glyf_(glyf), long_(long_loca), glyph_count_(glyph_count) {}

    std::uint16_t glyph_count() const { return glyph_count_; }
    // Nothing when the entry or the next one lies outside loca, the offsets
    // decrease, or the data runs past glyf.
    std::optional<std::string_view> glyph(std::uint16_t id) const;

private:
    std::string_view loca_;
    std::string_view glyf_;
    bool long_;
    std::uint16_t glyph_count_;
};

// One flag per glyph id below the glyph count; nothing when a kept glyph's
// location or composite data is inconsistent.
std::optional<std::vector<bool>> close_glyphs(const GlyphLocator& glyphs, const GlyphUse& use);

}  // namespace deckforge::edit
