// The drawing objects a metafile creates and selects (pens, brushes, fonts,
// regions) and the table they live in between creation and deletion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "pdf-typeset/page.hpp"

namespace deckforge::render::metafile {

struct Point {
    double x = 0.0, y = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Left, top, right, bottom; not necessarily ordered.
struct Box {
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;
    friend bool operator==(const Box&, const Box&) = default;
};

// A colour reference's low three bytes: red, green, blue.
typeset::PageRgb colour_ref(std::uint32_t value);

enum class DashStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, User };

struct Pen {
    bool visible = true;
    // One device pixel wide whatever the mapping; otherwise `width` logical units.
    bool cosmetic = true;
    double width = 0.0;
    typeset::PageRgb color;
    std::uint8_t cap = 1;   // as PathStroke: 0 butt, 1 round, 2 square
    std::uint8_t join = 1;  // 0 miter, 1 round, 2 bevel
    DashStyle dash = DashStyle::Solid;
    std::vector<double> user_dash;  // logical units, on and off in turn
    friend bool operator==(const Pen&, const Pen&) = default;
};

// Pen style bits, shared by both formats' pen records.
Pen make_pen(std::uint32_t style, double width, std::uint32_t colour, bool extended);

enum class BrushKind : std::uint8_t { Solid, Null, Hatch };

struct Brush {
    BrushKind kind = BrushKind::Solid;
    typeset::PageRgb color{1.0, 1.0, 1.0};
    std::uint32_t hatch = 0;  // HS_HORIZONTAL ... HS_DIAGCROSS
    friend bool operator==(const Brush&, const Brush&) = default;
};

// A brush from its style, colour and hatch; pattern brushes come here
// already reduced to a solid colour.
Brush make_brush(std::uint32_t style, std::uint32_t colour, std::uint32_t hatch);

struct Font {
    std::int32_t height = 0;      // < 0: character height, > 0: cell height, 0: default
    std::int32_t escapement = 0;  // tenths of a degree, anticlockwise
    std::int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    std::uint8_t charset = 0;
    std::string face;  // UTF-8
    friend bool operator==(const Font&, const Font&) = default;
};

inline constexpr std::uint8_t symbol_charset = 2;

// A region as the rectangles it is made of, in logical units.
struct Region {
    std::vector<Box> rects;
    friend bool operator==(const Region&, const Region&) = default;
};

// monostate: an object that draws nothing here (palettes, colour spaces).
using GdiObject = std::variant<std::monostate, Pen, Brush, Font, Region>;

// A stock object: the high bit set on an EMF object index, or any index
// after the format's own translation. Nothing for an unknown one.
std::optional<GdiObject> stock_object(std::uint32_t index);

// Objects by index. EMF names the index of each new object; WMF takes the
// lowest free one. Both bound the table by the count their header declares.
class ObjectTable {
public:
    explicit ObjectTable(std::size_t slots) : slots_(slots) {}

    // False for an index past the table.
    bool put(std::uint32_t index, GdiObject object);
    // The index taken, or nothing when the table is full.
    std::optional<std::uint32_t> put_lowest_free(GdiObject object);
    // Null for an empty slot or an index past the table.
    const GdiObject* get(std::uint32_t index) const;
    bool erase(std::uint32_t index);

private:
    std::size_t slots_;
    std::vector<std::optional<GdiObject>> objects_;
    // Empty slots below objects_.size(), so that the lowest free one is
    // found without a scan.
    std::set<std::uint32_t> holes_;
};

}  // namespace deckforge::render::metafile
