// Greedy line breaking of shaped text at one font scale.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "flow/shaped_text.hpp"

namespace deckforge::typeset::flow {

// Pieces placed on a line; neighbouring words of one style are merged, and a
// word too long for any line is cut between characters.
struct LinePiece {
    std::uint32_t piece = 0;  // the first piece it came from
    std::uint32_t first_char = 0;
    std::uint32_t end_char = 0;
    double x = 0.0;  // from the line's text start
    double width = 0.0;
};

struct BrokenLine {
    std::span<const LinePiece> pieces;  // trailing spaces removed
    double width = 0.0;                 // right edge of the last piece
    bool first = false;                 // the paragraph's first line
    bool last = false;                  // the paragraph's last line
    bool hard = false;                  // ended by a line feed
};

class LineSink {
public:
    virtual void line(const BrokenLine& line) = 0;
    // True when the sink wants no more lines (a measurement past its limit).
    virtual bool full() const { return false; }

protected:
    ~LineSink() = default;
};

// Widths lines may fill; infinite when lines do not wrap.
struct LineWidths {
    double first = 0.0;
    double rest = 0.0;
};

inline constexpr double tab_interval = 36.0;

// Where tabs go: the listed stops, then left stops every `interval` points,
// all measured from the frame's left edge, where lines start at `first_start`
// (the paragraph's first line) and `rest_start`.
struct TabRuler {
    std::span<const TabStop> stops;  // sorted by position
    double interval = tab_interval;
    double first_start = 0.0;
    double rest_start = 0.0;
};

// Hands every line of the text to the sink, in order; text with pieces
// always gives at least one line. `scratch` is reused between calls.
void break_lines(const ShapedText& text, double scale, LineWidths widths, const TabRuler& tabs,
                 std::vector<LinePiece>& scratch, LineSink& sink);

}  // namespace deckforge::typeset::flow
