// Used fonts: the record layout measures with, and its character map.
#include <cmath>

#include "faces/face_tables.hpp"
#include "faces/loaded_face.hpp"

namespace deckforge::typeset {

CharMap::CharMap(ft::Face face) : face_(std::move(face)) {
    if (FT_CharMap map = ft::unicode_charmap(face_.get()); map != nullptr) {
        has_unicode_map_ = FT_Set_Charmap(face_.get(), map) == 0;
    }
}

std::uint16_t CharMap::glyph(char32_t character) const {
    if (!has_unicode_map_) return 0;
    if (const auto it = cache_.find(character); it != cache_.end()) return it->second;
    // FreeType answers 0 for ids at or past numGlyphs; ids past 16 bits
    // cannot be drawn by a 16-bit CID font.
    const FT_UInt index = FT_Get_Char_Index(face_.get(), character);
    const auto glyph = static_cast<std::uint16_t>(index <= 0xFFFF ? index : 0);
    cache_.emplace(character, glyph);
    return glyph;
}

std::shared_ptr<CharMap> open_char_map(std::shared_ptr<ft::Library> library, FontBytes bytes,
                                       std::uint32_t face_index) {
    auto face = ft::Face::open(std::move(library), std::move(bytes), face_index);
    if (!face || !face->is_sfnt()) return nullptr;
    return std::make_shared<CharMap>(std::move(*face));
}

pdf::Result<UsedFont> make_used_font(FaceId id, std::shared_ptr<CharMap> cmap) {
    auto file = read_font_file(cmap->face());
    if (!file) return std::unexpected(file.error());
    const RawMetrics m = read_metrics(cmap->face());
    // A face without units per em is read as if it had 1000, the same
    // factor of 1 its advance widths get.
    const double per_unit = 1.0 / (m.units_per_em == 0 ? 1000.0 : m.units_per_em);

    UsedFont font;
    font.face = id;
    font.units_per_em = m.units_per_em;
    font.ascent = m.ascender * per_unit;
    font.descent = std::abs(m.descender) * per_unit;
    font.line_gap = std::max(m.line_gap, 0) * per_unit;
    if (m.underline) {
        font.underline_position = m.underline->first * per_unit;
        font.underline_thickness = m.underline->second * per_unit;
    }
    if (m.strikeout) {
        font.strikeout_position = m.strikeout->first * per_unit;
        font.strikeout_size = m.strikeout->second * per_unit;
    }
    font.file = std::move(*file);
    font.cmap = std::move(cmap);
    return font;
}

std::uint16_t glyph_for(const UsedFont& font, char32_t character) {
    return font.cmap != nullptr ? font.cmap->glyph(character) : 0;
}

double advance(const UsedFont& font, std::uint16_t glyph, double size) {
    const auto& widths = font.file.advance_widths;
    return glyph < widths.size() ? widths[glyph] * size / 1000.0 : 0.0;
}

}  // namespace deckforge::typeset
