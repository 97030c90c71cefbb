// Text flow: styled paragraphs measured, broken into lines, aligned and
// turned into draw items inside a frame. Lengths in points, y down.
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf-typeset/context.hpp"
#include "pdf-typeset/page.hpp"

namespace deckforge::typeset {

struct TextRun {
    std::string text;    // UTF-8
    std::string family;  // requested family text
    bool bold = false;
    bool italic = false;
    double size = 0.0;  // pt; not positive and finite: the run is skipped
    PageRgb color;
    bool underline = false;
    bool strike = false;
};

enum class LineSpacingKind : std::uint8_t { Multiple, Exactly };

struct LineSpacing {
    LineSpacingKind kind = LineSpacingKind::Multiple;
    double value = 1.0;  // factor, or points
};

struct Bullet {
    std::string text;
    std::optional<std::string> family;
    std::optional<double> size_factor;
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
    std::vector<TextRun> runs;
};

enum class Anchor : std::uint8_t { Top, Middle, Bottom };

struct TextFrame {
    std::optional<double> font_scale;  // present for shrink-on-overflow
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;  // insets already removed
    std::vector<ParagraphBlock> paragraphs;
    double rotation = 0.0;  // degrees, clockwise; not finite: none
    bool wrap = true;
    Anchor anchor = Anchor::Top;
};

struct ContentSize {
    double width = 0.0;
    double height = 0.0;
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
                        double height_limit = std::numeric_limits<double>::infinity()) const;

private:
    struct Shaped;
    DocumentContext& context_;
    std::unique_ptr<Shaped> shaped_;
};

// Fits, anchors and rotates a whole frame.
std::vector<DrawItem> layout_frame(DocumentContext& context, const TextFrame& frame);

}  // namespace deckforge::typeset
