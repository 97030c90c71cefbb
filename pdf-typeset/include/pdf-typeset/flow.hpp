// Text flow: styled paragraphs measured, broken into lines, aligned and
// turned into draw items inside a frame. Lengths in points, y down.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf-typeset/context.hpp"
#include "pdf-typeset/page.hpp"

namespace deckforge::typeset {

// The line under a run. Heavy lines are twice as thick; Words leaves the
// spaces bare.
enum class Underline : std::uint8_t {
    None,
    Single,
    Words,
    Double,
    Heavy,
    Dotted,
    DottedHeavy,
    Dashed,
    DashedHeavy,
    LongDashed,
    LongDashedHeavy,
    DotDash,
    DotDashHeavy,
    DotDotDash,
    DotDotDashHeavy,
    Wavy,
    WavyHeavy,
    WavyDouble
};

enum class Strike : std::uint8_t { None, Single, Double };

// All: every letter drawn as a capital. Small: lower-case letters drawn as
// capitals at small_caps_scale of the size.
enum class Caps : std::uint8_t { None, All, Small };

inline constexpr double small_caps_scale = 0.8;

// A copy of the glyphs drawn behind them, moved by (dx, dy) points.
struct TextShadow {
    double dx = 0.0, dy = 0.0;
    PageRgb color;
    double opacity = 1.0;
    friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

struct TextRun {
    std::string text;    // UTF-8
    std::string family;  // requested family text
    bool bold = false;
    bool italic = false;
    double size = 0.0;  // pt; not positive and finite: the run is skipped
    PageRgb color;
    Underline underline = Underline::None;
    Strike strike = Strike::None;
    std::optional<PageRgb> underline_color;  // absent: the text's colour
    std::optional<PageRgb> highlight;        // a box filled behind the glyphs
    Caps caps = Caps::None;
    // Baseline shift as a fraction of the size, positive up; not finite: none.
    double rise = 0.0;
    // Points added after every character, scaled with the size; not finite: none.
    double letter_spacing = 0.0;
    // In page space, where the frame ends up before it turns.
    std::optional<TextPaint> paint;
    std::optional<TextShadow> shadow;
};

enum class LineSpacingKind : std::uint8_t { Multiple, Exactly };

struct LineSpacing {
    LineSpacingKind kind = LineSpacingKind::Multiple;
    double value = 1.0;  // factor, or points
};

struct Bullet {
    std::string text;
    // Absent family and colour are the paragraph's first run's.
    std::optional<std::string> family;
    std::optional<double> size_factor;  // of the first run's size
    std::optional<double> size;         // points; wins over size_factor
    std::optional<PageRgb> color;
};

enum class TabAlignment : std::uint8_t { Left, Center, Right, Decimal };

// Where the text after a tab starts (Left), is centred (Center), ends
// (Right) or has its first '.' (Decimal; Right when it has none).
struct TabStop {
    double position = 0.0;  // points from the frame's left edge
    TabAlignment alignment = TabAlignment::Left;
};

enum class Alignment : std::uint8_t { Left, Center, Right, Justify };

struct ParagraphBlock {
    LineSpacing line_spacing;
    std::optional<Bullet> bullet;
    double bullet_gap = 6.0;
    double space_before = 0.0;
    double space_after = 0.0;
    double left_indent = 0.0;
    double right_indent = 0.0;
    double first_line_offset = 0.0;
    Alignment alignment = Alignment::Left;
    // Written right to left: the indents, the first line's offset and the
    // bullet go on the right, and justified lines left unstretched keep to
    // the right. Left and Right alignment still name the sides they say.
    bool rtl = false;
    std::vector<TextRun> runs;
    // Stops in any order; past the last one, left stops every default_tab
    // points from the frame's left edge (not positive and finite: 36).
    std::vector<TabStop> tab_stops;
    double default_tab = 36.0;
    // The paragraph mark: its family, style and size give the height of a
    // last line that holds no text, such as the line of an empty paragraph.
    // Without one (or at an unusable size) such a paragraph takes no height.
    std::optional<TextRun> end_mark;
};

enum class Anchor : std::uint8_t { Top, Middle, Bottom };

// Text set in `count` columns of equal width with `gap` points between
// them, each filled down to `height` before the next one starts; the last
// column takes whatever is left.
struct Columns {
    std::uint32_t count = 1;
    double gap = 0.0;
    double height = std::numeric_limits<double>::infinity();
};

// Which characters of stacked vertical text stand upright in lines turned a
// quarter clockwise: none, the east Asian ones (the rest lie along the
// line), or every one.
enum class Upright : std::uint8_t { None, EastAsian, All };

struct TextFrame {
    std::optional<double> font_scale;  // present for shrink-on-overflow
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;  // insets already removed
    std::vector<ParagraphBlock> paragraphs;
    double rotation = 0.0;  // degrees, clockwise; not finite: none
    bool wrap = true;
    Anchor anchor = Anchor::Top;
    // Columns across the frame's width, as high as the frame.
    std::uint32_t columns = 1;
    double column_gap = 0.0;
    // The lines as one block, as wide as the widest, centred in the frame
    // (single column only).
    bool center_block = false;
    // Set with a rotation of 90 degrees for stacked vertical text.
    Upright upright = Upright::None;
};

struct ContentSize {
    double width = 0.0;   // right edge of the widest line, as aligned
    double height = 0.0;  // of the tallest column
    // Right edge of the widest line before alignment moves it, plus its
    // right indent: the narrowest width that breaks the lines the same way.
    double line_width = 0.0;
};

struct LaidOut {
    std::vector<DrawItem> items;
    ContentSize size;
};

// Lays the paragraphs out from the origin.
LaidOut layout_paragraphs(DocumentContext& context, const std::vector<ParagraphBlock>& paragraphs, double width,
                          bool wrap);
// The same layout without the items.
ContentSize measure_paragraphs(DocumentContext& context, const std::vector<ParagraphBlock>& paragraphs,
                               double width, bool wrap);
// Paragraphs shaped once (faces and glyphs resolved) for searches that
// measure the same text many times at different font scales.
class ParagraphMeasurer {
public:
    ParagraphMeasurer(DocumentContext& context, std::vector<ParagraphBlock> paragraphs);
    ~ParagraphMeasurer();
    ParagraphMeasurer(const ParagraphMeasurer&) = delete;
    ParagraphMeasurer& operator=(const ParagraphMeasurer&) = delete;

    // The paragraphs measured. Their spacing, indents and alignment may be
    // changed between measurements; their runs must not.
    std::vector<ParagraphBlock>& paragraphs();

    // The content size with every run size multiplied by `scale`. Stops once
    // the height passes `height_limit`: the height is then above the limit
    // but not the whole content's.
    ContentSize measure(double width, bool wrap, double scale,
                        double height_limit = std::numeric_limits<double>::infinity(),
                        const Columns& columns = {}) const;

private:
    struct Shaped;
    DocumentContext& context_;
    std::unique_ptr<Shaped> shaped_;
};

// Fits, anchors and rotates a whole frame.
std::vector<DrawItem> layout_frame(DocumentContext& context, const TextFrame& frame);

}  // namespace deckforge::typeset
