// The embedding facts of one face. Damaged tables are tolerated as FreeType
// tolerates them; missing metrics become the documented defaults. A face
// FreeType cannot open at the index, or one that is not TrueType/OpenType,
// is an error.
#include <algorithm>
#include <vector>

#include "faces/face_tables.hpp"
#include "faces/loaded_face.hpp"

#include FT_ADVANCES_H

namespace deckforge::typeset {
namespace {

pdf::Error not_parseable() {
    return pdf::Error::unsupported("fontfile: not a parseable TTF/OTF or face index out of bounds");
}

}  // namespace

pdf::Result<FontFile> read_font_file(const ft::Face& face) {
    if (!face.is_sfnt()) return std::unexpected(not_parseable());
    FT_Face f = face.get();
    const RawMetrics m = read_metrics(face);
    const double scale = m.units_per_em == 0 ? 1.0 : 1000.0 / m.units_per_em;

    FontFile file;
    file.bytes = face.bytes();
    file.face_index = static_cast<std::uint32_t>(f->face_index & 0xFFFF);
    file.postscript_name = clean_postscript_name(ft::name_records(f));
    // numGlyphs is a 16-bit field; FreeType keeps it in a long.
    file.glyph_count = static_cast<std::uint16_t>(std::clamp<FT_Long>(f->num_glyphs, 0, 0xFFFF));
    file.advance_widths.assign(file.glyph_count, 0.0);
    if (file.glyph_count > 0) {
        std::vector<FT_Fixed> advances(file.glyph_count, 0);
        // Unscaled advances are font units straight from hmtx (with HVAR
        // deltas for a variable font).
        if (FT_Get_Advances(f, 0, file.glyph_count, FT_LOAD_NO_SCALE, advances.data()) == 0) {
            for (std::size_t g = 0; g < advances.size(); ++g) file.advance_widths[g] = advances[g] * scale;
        }
    }
    file.ascent = m.ascender * scale;
    file.descent = m.descender * scale;
    file.cap_height = m.cap_height * scale;
    for (std::size_t i = 0; i < 4; ++i) file.bbox[i] = m.bbox[i] * scale;
    file.italic_angle = m.italic_angle;
    file.fixed_pitch = m.fixed_pitch;
    file.embed_whole = false;
    return file;
}

pdf::Result<FontFile> load_font_file(FontBytes bytes, std::uint32_t face_index) {
    const auto face = ft::Face::open(ft::Library::create(), std::move(bytes), face_index);
    if (!face) return std::unexpected(not_parseable());
    return read_font_file(*face);
}

}  // namespace deckforge::typeset
