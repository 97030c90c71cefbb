// Runs cut into measured pieces: words, spaces, tabs and hard breaks, each
// in one used font, one script and one direction, words shaped into glyphs.
// Shaping resolves fonts and glyphs once, so the same text can be broken
// into lines at several font scales without touching the fonts again.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf-typeset/context.hpp"
#include "pdf-typeset/flow.hpp"

namespace deckforge::typeset::flow {

enum class PieceKind : std::uint8_t { Word, Space, Tab, HardBreak };

struct Piece {
    PieceKind kind = PieceKind::Word;
    // Continues the word before it (another font, run, script or direction
    // inside one word): no line break may fall between the two.
    bool glued = false;
    // Drawn from its glyphs; a symbol font's chart text and spaces are
    // drawn through the font's character map.
    bool shaped = false;
    std::uint8_t level = 0;  // bidi embedding level; odd runs right to left
    std::uint32_t run = 0;   // index into ShapedText::runs
    std::uint32_t font = 0;  // used-font index
    std::uint32_t first_char = 0;
    std::uint32_t end_char = 0;  // one past the last character
    double em = 0.0;             // width at a size of 1 pt
    std::uint32_t first_glyph = 0;  // into ShapedText::glyphs, drawing order
    std::uint32_t end_glyph = 0;
};

// A glyph of a shaped word; lengths in em.
struct ShapedGlyph {
    std::uint32_t id = 0;
    double advance = 0.0;
    double x_offset = 0.0;
    double y_offset = 0.0;  // up
    std::uint32_t first_char = 0;  // the first character it stands for
};

// How a piece looks besides its font and size; pieces that look alike may
// share one text item and one set of lines.
struct RunLook {
    PageRgb color;
    Underline underline = Underline::None;
    Strike strike = Strike::None;
    std::optional<PageRgb> underline_color;
    std::optional<PageRgb> highlight;
    std::optional<TextPaint> paint;
    std::optional<TextShadow> shadow;
    friend bool operator==(const RunLook&, const RunLook&) = default;
};

// Lengths unscaled: the flow multiplies them by its font scale.
struct ShapedRun {
    double size = 0.0;
    double rise = 0.0;            // points, positive up
    double letter_spacing = 0.0;  // points after every character
    RunLook look;
};

struct ShapedText {
    // The characters kept, in order; every white space character as " ".
    std::string text;
    // Byte offset of each character in `text`, plus one for the end.
    std::vector<std::uint32_t> char_offset{0};
    // Advance of each character at a size of 1 pt: a cluster of glyphs
    // counts for its first character, the others are 0.
    std::vector<double> char_em;
    // 1 where a cluster starts: a word too long for a line is cut there only.
    std::vector<std::uint8_t> cluster_start;
    std::vector<ShapedGlyph> glyphs;
    bool rtl = false;          // the paragraph's base direction
    bool reordered = false;    // some piece runs right to left
    std::vector<Piece> pieces;
    // The runs of usable size; a small-capitals run adds one for its
    // smaller letters.
    std::vector<ShapedRun> runs;
    // Metrics for a line without pieces: the first usable run's face.
    std::optional<std::uint32_t> empty_line_font;
    // The paragraph mark's face and size, for a last line without pieces.
    std::optional<std::uint32_t> end_font;
    double end_size = 0.0;

    std::string_view text_of(std::uint32_t first_char, std::uint32_t end_char) const {
        return std::string_view(text).substr(char_offset[first_char], char_offset[end_char] - char_offset[first_char]);
    }
};

inline bool usable_size(double size) { return std::isfinite(size) && size > 0.0; }

// Run sizes at a font scale; a scale of 1 leaves them exactly as given.
inline double scaled_size(double size, double scale) { return std::abs(scale - 1.0) < 1e-6 ? size : size * scale; }

// Resolves each usable run's family and every character's face (raising
// the context's degradations), resolves the directions of a paragraph
// (right to left at its base when `rtl`), cuts the text into pieces at the
// opportunities of line breaking and shapes every word. The paragraph
// mark's face is loaded only when the last line can be empty.
ShapedText shape_runs(DocumentContext& context, std::span<const TextRun> runs,
                      const std::optional<TextRun>& end_mark = std::nullopt, bool rtl = false);

}  // namespace deckforge::typeset::flow
