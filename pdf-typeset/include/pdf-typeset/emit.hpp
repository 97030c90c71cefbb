// Page content emission and document assembly: page descriptions to a
// complete PDF through the object layer.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "pdf-core/document.hpp"
#include "pdf-edit/subset.hpp"
#include "pdf-image/imagedoc.hpp"
#include "pdf-typeset/faces.hpp"
#include "pdf-typeset/page.hpp"
#include "pdf-typeset/timings.hpp"

namespace deckforge::typeset {

using edit::GlyphUse;

// Glyph id -> the text it reads as, which the font's ToUnicode map gives
// back: one character for most glyphs, several for a ligature.
using GlyphTexts = std::map<std::uint16_t, std::u32string>;

// What the pages draw with one font: the glyphs its subset keeps, each with
// the character the subset's cmap maps to it (0 for a glyph that shaping
// reached without a character of its own), and what each glyph reads as.
struct FontUse {
    GlyphUse glyphs;
    GlyphTexts texts;
};

// The number form of content streams: integers bare, otherwise at most four
// decimals with trailing zeros removed; not finite gives "0".
std::string format_number(double x);
void append_number(std::string& out, double x);

// An opacity pair (fill, stroke) as the bit patterns of its two values.
using OpacityKey = std::pair<std::uint64_t, std::uint64_t>;
// Opacity pair -> its ExtGState number.
using OpacityStates = std::map<OpacityKey, std::uint32_t>;

// The numbers of a document's shared paint resources, by their canonical
// keys: colour shadings (named Sh<n>), soft-mask states (SM<n>) and tiling
// patterns (P<n>).
struct PaintNumbers {
    std::map<std::string, std::uint32_t> shadings;
    std::map<std::string, std::uint32_t> masks;
    std::map<std::string, std::uint32_t> patterns;
    std::map<std::string, std::uint32_t> stroke_masks;
};

// The content stream of one page. A paint missing from `paints` is drawn
// in its flat colour. `font_uses` (per font, as embedded) tells which
// shaped runs read back wrongly through ToUnicode alone and so carry their
// text in an ActualText span; without them every shaped run that is not
// one glyph per character in reading order does.
std::string emit_page_content(const std::vector<DrawItem>& items, double page_height,
                              std::span<const UsedFont> fonts, const OpacityStates& opacity_states,
                              const PaintNumbers& paints = {}, std::span<const FontUse> font_uses = {});

// Adds the five objects of one embedded font and returns the Type0
// dictionary's reference.
pdf::Result<pdf::Reference> embed_font(const UsedFont& font, pdf::Document& document, const FontUse& use);

// The ToUnicode character map text.
std::string to_unicode_cmap(const GlyphTexts& texts);

// The whole document. When given, `timings` gains the time spent subsetting
// fonts, encoding images and everything else (content streams and saving).
// `forms` are the drawings that draw::Form items show.
pdf::Result<std::string> emit_pdf(const std::vector<DrawPage>& pages, std::span<const UsedFont> fonts,
                                  std::span<const image::ImageRecord> images, ExportTimings* timings = nullptr,
                                  std::span<const SharedForm> forms = {});

}  // namespace deckforge::typeset
