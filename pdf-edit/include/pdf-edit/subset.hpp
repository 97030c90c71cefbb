// Font subsetting for embedding: every glyph id of the source face is kept,
// glyphs that are not drawn are emptied, so no renumbering is needed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace deckforge::edit {

// Glyph id -> the character it stands for, in ascending glyph id. A glyph
// reached only through shaping (a ligature, a contextual form) stands for
// 0: it keeps its outline but gets no entry in the subset's cmap.
using GlyphUse = std::map<std::uint16_t, char32_t>;

enum class OutlineFormat : std::uint8_t {
    TrueType,  // glyf outlines: embedded as FontFile2 under a CIDFontType2
    Cff,       // CFF outlines in an OpenType wrapper: FontFile3 /OpenType under a CIDFontType0
};

struct SubsetFont {
    std::string bytes;  // a standalone font file (never a collection)
    OutlineFormat format = OutlineFormat::TrueType;
};

// A standalone font holding the used glyphs (with .notdef and composite
// components or subroutines), or nothing when the face cannot be subset.
std::optional<SubsetFont> subset_font(std::string_view font_bytes, std::uint32_t face_index, const GlyphUse& use);

// One face of a collection (or a whole single font) as a standalone font
// file with the same tables, for when a face is embedded whole; nothing when
// there is no such face or its table directory is inconsistent.
std::optional<std::string> extract_face(std::string_view font_bytes, std::uint32_t face_index);

// Six uppercase letters derived from the glyph use.
std::string subset_tag(const GlyphUse& use);

}  // namespace deckforge::edit
