// What the glyphs of a text item read as. A plain item draws one glyph per
// character through the font's character map; a shaped item draws what the
// shaper chose, where a glyph may stand for several characters (a
// ligature), several glyphs for one cluster of characters (a conjunct with
// its vowel sign), and the order of drawing may run against the order of
// reading (right-to-left scripts, reordered vowel signs).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pdf-typeset/emit.hpp"

namespace deckforge::typeset {

// The id a shaped glyph is drawn with: an id the font does not have draws
// .notdef instead.
std::uint16_t drawn_glyph(const UsedFont& font, std::uint32_t id);

// Per glyph of a shaped item, in drawing order, the characters it stands
// for. A cluster drawn by one glyph gives it all its characters. In a
// cluster of several glyphs each glyph that is some character's own glyph
// (the font's character map gives it) takes that character, and the first
// of the others takes whatever is left; the rest read as nothing.
std::vector<std::u32string> glyph_readings(const draw::Text& text, const UsedFont& font);

// Adds the glyphs an item draws to its font's use. A glyph that is the
// character map's own glyph for what it reads as records that character,
// the one met last winning, as for plain text; any other glyph is kept
// without a character and reads as what it first stood for.
void record_glyphs(const draw::Text& text, const UsedFont& font, FontUse& use);

// True when the font's ToUnicode map alone gives a shaped item's text back:
// one glyph per character, drawn in reading order, each glyph reading as
// its character in `texts`. Without `texts` only the order is checked.
bool reads_back_through_glyphs(const draw::Text& text, const UsedFont& font, const GlyphTexts* texts);

// The text an ActualText span around a shaped item gives. Text extractors
// such as poppler take a span's text as if its characters were drawn left
// to right over the span, then put right-to-left lines back into reading
// order themselves; so a right-to-left run (its first strong character is
// right-to-left, or it has none and its glyphs run against reading order)
// gives its characters as drawn, last first, and any other run its text.
std::string actual_text(const draw::Text& text);

}  // namespace deckforge::typeset
