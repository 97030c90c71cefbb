// The page description the renderer hands to the page builder: items in
// drawing order, in points, origin at the top-left corner, y growing down.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace deckforge::typeset {

// Components nominally in 0..1; clamped when written.
struct PageRgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    friend bool operator==(const PageRgb&, const PageRgb&) = default;
};

enum class FillRule : std::uint8_t { NonZero, EvenOdd };

namespace seg {
struct MoveTo {
    double x = 0.0, y = 0.0;
    friend bool operator==(const MoveTo&, const MoveTo&) = default;
};
struct LineTo {
    double x = 0.0, y = 0.0;
    friend bool operator==(const LineTo&, const LineTo&) = default;
};
// Cubic Bezier: two control points, then the end point.
struct CurveTo {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x3 = 0.0, y3 = 0.0;
    friend bool operator==(const CurveTo&, const CurveTo&) = default;
};
struct Close {
    friend bool operator==(const Close&, const Close&) = default;
};
}  // namespace seg

using PathSegment = std::variant<seg::MoveTo, seg::LineTo, seg::CurveTo, seg::Close>;

// x' = a x + c y + e, y' = b x + d y + f, in the top-left, y-down space.
struct Affine {
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, e = 0.0, f = 0.0;
    friend bool operator==(const Affine&, const Affine&) = default;
};

// A colour at a place along a shading's band.
struct ShadingStop {
    double offset = 0.0;  // 0..1
    PageRgb color;
    double opacity = 1.0;  // below 1 the shading is drawn through a soft mask
    friend bool operator==(const ShadingStop&, const ShadingStop&) = default;
};

enum class ShadingKind : std::uint8_t { Axial, Radial };

// A smooth shading laid out in a unit space that `place` maps into the
// item's space: axial runs from (0, 0) to (1, 0), radial from the point
// (0, 0) out to the unit circle. Both continue past their ends in their end
// colours, so the path they fill is covered whatever its shape.
struct Shading {
    ShadingKind kind = ShadingKind::Axial;
    Affine place;
    std::vector<ShadingStop> stops;  // by offset; none draws the flat colour
    friend bool operator==(const Shading&, const Shading&) = default;
};

struct PathStroke {
    PageRgb color;
    double width = 1.0;
    double opacity = 1.0;
    std::uint8_t cap = 0;   // 0 butt, 1 round, 2 projecting square
    std::uint8_t join = 0;  // 0 miter, 1 round, 2 bevel
    std::vector<double> dash;  // empty: solid
    // Parallel lines within the width: the edges of the inked bands as
    // rising fractions of the width, in pairs, counted from the outer edge
    // of a path whose parts are all closed, else from the edge on the left
    // of the direction of travel as seen on the page. Empty: one line.
    std::vector<double> bands;
    // Drawn through the stroke in place of `color`, which stays what a
    // shading that cannot be laid out falls back to.
    std::optional<Shading> paint;
    friend bool operator==(const PathStroke&, const PathStroke&) = default;
};

// An 8 x 8 cell repeated across the page from its top-left corner, upright
// whatever the item's transform: row 0 is the top row, bit 7 of a row the
// leftmost pixel; set pixels in the foreground colour.
struct HatchPattern {
    std::array<std::uint8_t, 8> rows{};
    PageRgb foreground;
    PageRgb background;
    double cell = 6.0;  // side of the whole cell in points
    friend bool operator==(const HatchPattern&, const HatchPattern&) = default;
};

using FillPaint = std::variant<Shading, HatchPattern>;

// `color` is drawn flat unless `paint` is given; a paint that cannot be laid
// out (a collapsed placement) falls back to it.
struct PathFill {
    PageRgb color;
    double opacity = 1.0;
    FillRule rule = FillRule::NonZero;
    std::optional<FillPaint> paint;
    friend bool operator==(const PathFill&, const PathFill&) = default;
};

// A gradient that glyphs are cut from: the shading over the box (x0, y0)
// to (x1, y1) in the item's space, of which the glyphs show their part.
struct TextPaint {
    Shading shading;
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    friend bool operator==(const TextPaint&, const TextPaint&) = default;
};

// One glyph placed by the shaper.
struct PlacedGlyph {
    std::uint32_t id = 0;        // glyph id in the Text's font
    double advance = 0.0;        // points the pen moves right after the glyph (letter spacing included)
    double x_offset = 0.0;       // points from the pen position, right
    double y_offset = 0.0;       // points from the pen position, up
    std::uint32_t cluster = 0;   // byte offset in Text::text of the first character the glyph stands for
    friend bool operator==(const PlacedGlyph&, const PlacedGlyph&) = default;
};

struct DrawItem;

namespace draw {
// (x, y) is the start of the baseline; font indexes the document's used fonts.
struct Text {
    std::string text;  // UTF-8
    std::uint32_t font = 0;
    double size = 0.0;
    PageRgb color;
    double x = 0.0, y = 0.0;
    double char_spacing = 0.0;  // points added after every glyph
    double opacity = 1.0;
    std::optional<TextPaint> paint;  // drawn instead of `color` when it can be laid out
    // Shaped text: the glyphs in drawing order (left to right); empty means
    // `text` is drawn through the font's character map. When present, `text`
    // is the logical text they stand for, in reading order, which readers get
    // back (ToUnicode, or an ActualText span when glyphs and characters don't
    // correspond one to one in order). `x` is then the pen's start at the left
    // of the first glyph, and char_spacing is already inside the advances.
    std::vector<PlacedGlyph> glyphs;
    friend bool operator==(const Text&, const Text&) = default;
};
struct FillRect {
    double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
    PageRgb color;
    friend bool operator==(const FillRect&, const FillRect&) = default;
};
struct StrokeRect {
    double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
    PageRgb color;
    double width = 1.0;
    friend bool operator==(const StrokeRect&, const StrokeRect&) = default;
};
struct Line {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    PageRgb color;
    double width = 1.0;
    friend bool operator==(const Line&, const Line&) = default;
};
struct FillCircle {
    double cx = 0.0, cy = 0.0, r = 0.0;
    PageRgb color;
    friend bool operator==(const FillCircle&, const FillCircle&) = default;
};
// image indexes the document's registered images.
struct Image {
    std::uint32_t image = 0;
    double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
    double opacity = 1.0;  // the whole picture's, over its own alpha
    friend bool operator==(const Image&, const Image&) = default;
};
struct Path {
    std::vector<PathSegment> segments;
    std::optional<PathStroke> stroke;
    std::optional<PathFill> fill;
    friend bool operator==(const Path&, const Path&) = default;
};
struct Group {
    std::optional<Affine> transform;
    std::vector<DrawItem> children;
    std::optional<std::vector<PathSegment>> clip;
    friend bool operator==(const Group&, const Group&) = default;
};
// A drawing registered once with the document (add_form) and shown on any
// number of pages, written once to the file. Its items are in page
// coordinates; a form inside a form draws nothing.
struct Form {
    std::uint32_t form = 0;
    friend bool operator==(const Form&, const Form&) = default;
};
}  // namespace draw

struct DrawItem {
    // Alternatives in the order of the item kinds.
    using Value = std::variant<draw::Text, draw::FillRect, draw::StrokeRect, draw::Line, draw::FillCircle,
                               draw::Image, draw::Path, draw::Group, draw::Form>;
    Value value;

    DrawItem() = default;
    template <class T>
        requires std::is_constructible_v<Value, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, DrawItem>)
    DrawItem(T&& v) : value(std::forward<T>(v)) {}

    friend bool operator==(const DrawItem&, const DrawItem&) = default;
};

// The items of a shared form, laid out on a page of the given size; a size
// that is not finite and positive stands for 595.32, as a page's does.
struct SharedForm {
    std::vector<DrawItem> items;
    double page_width = 0.0;
    double page_height = 0.0;
};

// A width or height that is not finite and positive stands for 595.32.
struct DrawPage {
    std::vector<DrawItem> items;
    double width = 0.0;
    double height = 0.0;
};

}  // namespace deckforge::typeset
