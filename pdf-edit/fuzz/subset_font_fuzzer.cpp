// Fuzz entry for subset_font and extract_face. The input is the font; its
// last byte says how many glyph ids (0 to 7) the bytes before it hold and
// which of the first two faces to use. A subset, when there is one, must
// itself subset again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pdf-edit/subset.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view font(reinterpret_cast<const char*>(data), size);
    deckforge::edit::GlyphUse use;
    std::uint32_t face = 0;
    if (size > 0) {
        const std::uint8_t control = data[size - 1];
        face = control >> 3 & 1;
        const std::size_t glyphs = control & 7;
        for (std::size_t i = 0; i < glyphs && 2 * i + 3 <= size; ++i) {
            const std::size_t at = size - 3 - 2 * i;
            use[static_cast<std::uint16_t>(data[at] << 8 | data[at + 1])] = static_cast<char32_t>(0x41 + i * 0x3001);
        }
    }
    const auto subset = deckforge::edit::subset_font(font, face, use);
    if (subset && !deckforge::edit::subset_font(subset->bytes, 0, use)) __builtin_trap();
    const auto whole = deckforge::edit::extract_face(font, face);
    if (whole && !deckforge::edit::extract_face(*whole, 0)) __builtin_trap();
    return 0;
}
