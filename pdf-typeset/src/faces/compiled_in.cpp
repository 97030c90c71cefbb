// The fonts linked into the library (assets/fonts.cmake generates the
// assembler file that holds them).
#include <cstdint>
#include <string_view>

#include "faces/database_access.hpp"
#include "pdf-typeset/faces.hpp"

#define DECKFORGE_COMPILED_FONT(name)                     \
    extern "C" const unsigned char deckforge_font_##name[]; \
    extern "C" const std::uint64_t deckforge_font_##name##_size;
DECKFORGE_COMPILED_FONT(liberation_sans_regular)
DECKFORGE_COMPILED_FONT(liberation_sans_italic)
DECKFORGE_COMPILED_FONT(liberation_sans_bold)
DECKFORGE_COMPILED_FONT(liberation_sans_bold_italic)
DECKFORGE_COMPILED_FONT(liberation_serif_regular)
DECKFORGE_COMPILED_FONT(liberation_serif_italic)
DECKFORGE_COMPILED_FONT(liberation_serif_bold)
DECKFORGE_COMPILED_FONT(liberation_serif_bold_italic)
DECKFORGE_COMPILED_FONT(liberation_mono_regular)
DECKFORGE_COMPILED_FONT(liberation_mono_italic)
DECKFORGE_COMPILED_FONT(liberation_mono_bold)
DECKFORGE_COMPILED_FONT(liberation_mono_bold_italic)
DECKFORGE_COMPILED_FONT(noto_sans_math)
DECKFORGE_COMPILED_FONT(noto_sans_symbols2)
DECKFORGE_COMPILED_FONT(noto_sans_symbols)
DECKFORGE_COMPILED_FONT(last_resort)
#undef DECKFORGE_COMPILED_FONT

namespace deckforge::typeset {
namespace {

std::string_view bytes_of(const unsigned char* data, std::uint64_t size) {
    return {reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)};
}

#define DECKFORGE_FONT_BYTES(name) bytes_of(deckforge_font_##name, deckforge_font_##name##_size)

}  // namespace

void FaceDatabase::register_compiled_in_faces() {
    // Registration order is part of the behaviour: it is the order of the
    // family index's lists.
    const std::string_view fonts[] = {
        DECKFORGE_FONT_BYTES(liberation_sans_regular),  DECKFORGE_FONT_BYTES(liberation_sans_italic),
        DECKFORGE_FONT_BYTES(liberation_sans_bold),     DECKFORGE_FONT_BYTES(liberation_sans_bold_italic),
        DECKFORGE_FONT_BYTES(liberation_serif_regular), DECKFORGE_FONT_BYTES(liberation_serif_italic),
        DECKFORGE_FONT_BYTES(liberation_serif_bold),    DECKFORGE_FONT_BYTES(liberation_serif_bold_italic),
        DECKFORGE_FONT_BYTES(liberation_mono_regular),  DECKFORGE_FONT_BYTES(liberation_mono_italic),
        DECKFORGE_FONT_BYTES(liberation_mono_bold),     DECKFORGE_FONT_BYTES(liberation_mono_bold_italic),
        DECKFORGE_FONT_BYTES(noto_sans_math),           DECKFORGE_FONT_BYTES(noto_sans_symbols2),
        DECKFORGE_FONT_BYTES(noto_sans_symbols),
    };
    const char* const symbols2 = DECKFORGE_FONT_BYTES(noto_sans_symbols2).data();
    for (const auto bytes : fonts) {
        const std::size_t first = faces().size();
        const std::size_t added = add_font_file(FontBytes::static_bytes(bytes));
        // Releases of Noto Sans Symbols 2 before 2.008 (Debian's among them)
        // name their family "Noto Sans Symbols2"; the fallback list asks for
        // the current name, so the compiled-in face answers to both.
        if (bytes.data() == symbols2)
            for (std::size_t slot = first; slot < first + added; ++slot)
                FaceDatabaseAccess::add_family(*this, slot, "Noto Sans Symbols 2");
    }
}

FontBytes last_resort_font() { return FontBytes::static_bytes(DECKFORGE_FONT_BYTES(last_resort)); }

#undef DECKFORGE_FONT_BYTES

}  // namespace deckforge::typeset
