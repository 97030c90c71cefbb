// Symbol fonts store their pictures under Latin codes ("l" in Wingdings is a
// round bullet). Without the font those codes would print as letters, so
// they are read through the font's code chart as Unicode instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pdf-typeset/fontres.hpp"

namespace deckforge::typeset {

class DocumentContext;

enum class SymbolFont : std::uint8_t { Symbol, Wingdings, Wingdings2, Wingdings3, Webdings };

// The symbol font a normalised family name is, if it is one.
std::optional<SymbolFont> symbol_font(std::string_view normalized);

// The Unicode character a code of the font stands for. A code arrives as the
// byte itself (U+0020-U+00FF) or in the private-use row the fonts' own
// character maps use (U+F020-U+F0FF); anything else, and a code the chart
// has no equivalent for, comes back unchanged.
char32_t symbol_to_unicode(SymbolFont font, char32_t code);

// Every character of the text read through the chart.
std::string symbol_to_unicode(SymbolFont font, std::string_view text);

// The used font for a character read out of a symbol font: the resolved face
// when it has the character, else the first face of the fallback list that
// does. The missing symbol font is already reported as substituted, so a
// character drawn as meant raises nothing more; one that no face has takes
// the ordinary per-character path and its GlyphMissing.
std::uint32_t symbol_char_font(DocumentContext& context, const ResolvedFace& resolved, char32_t character);

}  // namespace deckforge::typeset
