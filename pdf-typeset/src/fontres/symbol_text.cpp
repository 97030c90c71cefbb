// Runs in a symbol font the database does not have: their codes read as
// Unicode, and the faces that draw the characters read.
#include "fontres/resolver_state.hpp"
#include "fontres/symbol_charts.hpp"
#include "pdf-typeset/context.hpp"

namespace deckforge::typeset {

std::optional<std::string> FontResolver::symbol_text(std::string_view family, std::string_view text) {
    auto& memo = state_->symbol_families;
    auto it = memo.find(family);
    if (it == memo.end()) {
        const std::string name = normalize_family(family);
        std::optional<SymbolFont> font = symbol_font(name);
        // A face of the font draws its own glyphs from its codes.
        if (font && !family_faces(name).empty()) font.reset();
        it = memo.emplace(std::string(family), font).first;
    }
    if (!it->second) return std::nullopt;
    return symbol_to_unicode(*it->second, text);
}

std::uint32_t symbol_char_font(DocumentContext& context, const ResolvedFace& resolved, char32_t character) {
    if (!context.covers(resolved.face, character)) {
        const FontResolver& resolver = context.resolver();
        for (const auto& family : resolver.fallback_list()) {
            const auto face =
                select_face(resolver.database(), resolver.family_faces(family), resolved.bold, resolved.italic);
            if (face && context.covers(*face, character)) return context.use_face(*face);
        }
    }
    return context.face_for_char(resolved, character);
}

}  // namespace deckforge::typeset
