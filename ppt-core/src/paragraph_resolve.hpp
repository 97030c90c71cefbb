// Paragraphs and runs with their effective properties: the list-style chain,
// the paragraph's and run's own settings, theme fonts and colours resolved.
#pragma once

#include <vector>

#include "list_style_merge.hpp"
#include "ppt-core/resolve_slide.hpp"

namespace deckforge {

struct TextEnvironment {
    const ColorMap* color_map = nullptr;
    const Theme* theme = nullptr;
    // The shape style's fontRef, the fallback for typefaces and colour.
    const FontRef* font_ref = nullptr;
    std::size_t slide_number = 0;  // 1-based
};

std::vector<ResolvedParagraph> resolve_paragraphs(const std::vector<Paragraph>& paragraphs,
                                                  const ListStyleChain& chain, const TextEnvironment& environment);

}  // namespace deckforge
