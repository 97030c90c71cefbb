// Shaped text in a content stream: the shaper's glyph ids placed where it
// put them, and the span that tells readers the text they stand for.
#pragma once

#include <string>
#include <string_view>

#include "pdf-typeset/emit.hpp"

namespace deckforge::typeset {

// Shows a shaped item's glyphs from the current text position: TJ arrays
// whose numbers take the pen from the font's own advance to the shaper's
// and apply horizontal offsets (Tj where no glyph needs a move), and a text
// rise for vertical offsets (reset to 0 when done, as rise outlives the
// text object).
void append_glyph_run(std::string& out, const draw::Text& text, const UsedFont& font);

// "/Span <</ActualText (...)>> BDC": what the marked content up to the
// matching EMC reads as, in UTF-16BE with a byte order mark.
void append_actual_text_begin(std::string& out, std::string_view utf8);

}  // namespace deckforge::typeset
