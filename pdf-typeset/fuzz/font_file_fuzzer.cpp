// Fuzz target: arbitrary bytes as a font file. Adding them to a database,
// loading every face index from 0 to 3 and looking characters up through a
// used-font record must never crash, and whatever loads must be
// self-consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "faces/loaded_face.hpp"
#include "pdf-typeset/faces.hpp"

using namespace deckforge::typeset;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FontBytes bytes = FontBytes::owned(std::string(reinterpret_cast<const char*>(data), size));
    FaceDatabase database;
    const std::size_t added = database.add_font_file(bytes);
    if (added != database.faces().size()) std::abort();
    for (const FaceEntry& face : database.faces()) {
        if (face.families.empty() || face.postscript_name.empty()) std::abort();
    }
    const auto library = ft::Library::create();
    for (std::uint32_t index = 0; index < 4; ++index) {
        const auto file = load_font_file(bytes, index);
        if (!file) continue;
        if (file->advance_widths.size() != file->glyph_count || file->face_index != index) std::abort();
        if (file->postscript_name.empty()) std::abort();

        // Layout's path: the used-font record and its character map.
        auto map = open_char_map(library, bytes, index);
        if (map == nullptr) std::abort();
        const auto font = make_used_font(FaceId{index, 1}, std::move(map));
        if (!font) std::abort();
        for (const char32_t c : {U'A', U'z', U' ', U'\u00E9', U'\u20AC', U'\u4E2D', U'\U0001D400', U'\uFFFF'}) {
            const std::uint16_t glyph = glyph_for(*font, c);
            if (glyph != 0 && glyph >= font->file.glyph_count) std::abort();
            (void)advance(*font, glyph, 12.0);
        }
    }
    return 0;
}
