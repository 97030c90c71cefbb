/*
 * Turns the pen, brush and colour fields of metafile records into Pen, Brush and Font values,
 * supplies the fixed stock objects, and keeps the index table where created objects wait until
 * they are selected or deleted. make_pen and make_brush both go through colour_ref, and
 * stock_object builds its pens and brushes with them, so stock and created objects come out alike.
 * ObjectTable is filled either at a named index or at the lowest free one, and a set of holes kept
 * beside the vector makes the lowest free slot found without a scan.
 */
#include "metafile/gdi_objects.hpp"

#include <utility>

namespace deckforge::render::metafile {
namespace {

// Pen style fields.
constexpr std::uint32_t style_mask = 0x0000000F;
constexpr std::uint32_t cap_mask = 0x00000F00;
constexpr std::uint32_t join_mask = 0x0000F000;
constexpr std::uint32_t geometric_pen = 0x00010000;
enum PenStyle : std::uint32_t { PsSolid, PsDash, PsDot, PsDashDot, PsDashDotDot, PsNull, PsInsideFrame, PsUserStyle, PsAlternate };
enum : std::uint32_t { CapRound = 0x000, CapSquare = 0x100, CapFlat = 0x200 };
enum : std::uint32_t { JoinRound = 0x0000, JoinBevel = 0x1000, JoinMiter = 0x2000 };

enum BrushStyle : std::uint32_t { BsSolid = 0, BsNull = 1, BsHatched = 2 };

enum StockObject : std::uint32_t {
    WhiteBrush = 0, LtGrayBrush = 1, GrayBrush = 2, DkGrayBrush = 3, BlackBrush = 4, NullBrush = 5,
    WhitePen = 6, BlackPen = 7, NullPen = 8,
    OemFixedFont = 10, AnsiFixedFont = 11, AnsiVarFont = 12, SystemFont = 13, DeviceDefaultFont = 14,
    DefaultPalette = 15, SystemFixedFont = 16, DefaultGuiFont = 17, DcBrush = 18, DcPen = 19,
};

Font stock_font(const char* face) {
    Font font;
    font.height = -12;
    font.face = face;
    return font;
}

}  // namespace

// Each byte is scaled to 0..1 and the high byte is ignored, so 0x00C08040 gives red 64/255, green
// 128/255 and blue 192/255.
typeset::PageRgb colour_ref(std::uint32_t value) {
    return {static_cast<double>(value & 0xFF) / 255.0, static_cast<double>((value >> 8) & 0xFF) / 255.0,
            static_cast<double>((value >> 16) & 0xFF) / 255.0};
}

Pen make_pen(std::uint32_t style, double width, std::uint32_t colour, bool extended) {
    Pen pen;
    pen.color = colour_ref(colour);
    // PsSolid, PsInsideFrame and any unlisted style value fall to the default and stay solid; a
    // null pen keeps its colour but is marked invisible.
    switch (style & style_mask) {
    case PsNull: pen.visible = false; break;
    case PsDash: pen.dash = DashStyle::Dash; break;
    case PsDot:
    case PsAlternate: pen.dash = DashStyle::Dot; break;
    case PsDashDot: pen.dash = DashStyle::DashDot; break;
    case PsDashDotDot: pen.dash = DashStyle::DashDotDot; break;
    case PsUserStyle: pen.dash = DashStyle::User; break;
    default: break;
    }
    if (extended) {
        // An extended pen says what it is; a plain one is one pixel wide
        // only at width 0, and drawn solid when wider than a logical unit.
        pen.cosmetic = (style & geometric_pen) == 0;
        // Values other than square and flat, including unknown ones, draw round caps; the join
        // switch below does the same with round joins.
        switch (style & cap_mask) {
        case CapSquare: pen.cap = 2; break;
        case CapFlat: pen.cap = 0; break;
        default: pen.cap = 1; break;
        }
        switch (style & join_mask) {
        case JoinBevel: pen.join = 2; break;
        case JoinMiter: pen.join = 0; break;
        default: pen.join = 1; break;
        }
    } else {
        pen.cosmetic = width <= 0.0;
        // A plain pen wider than one unit turns any dash, including PsUserStyle, back to solid.
        if (width > 1.0 && pen.dash != DashStyle::Solid) pen.dash = DashStyle::Solid;
    }
    // A cosmetic pen always carries width 0, so its drawn width comes from the cosmetic flag and
    // not from the width given.
    pen.width = pen.cosmetic ? 0.0 : width;
    return pen;
}

Brush make_brush(std::uint32_t style, std::uint32_t colour, std::uint32_t hatch) {
    Brush brush;
    brush.color = colour_ref(colour);
    if (style == BsNull) brush.kind = BrushKind::Null;
    // A hatch index past 5 leaves the brush solid in its colour rather than hatched; every style
    // other than null and hatched is also drawn solid.
    if (style == BsHatched && hatch <= 5) {
        brush.kind = BrushKind::Hatch;
        brush.hatch = hatch;
    }
    return brush;
}

std::optional<GdiObject> stock_object(std::uint32_t index) {
    // Copies one level into all three bytes, so 0xC0 gives 0xC0C0C0, a grey of 192/255 in each
    // channel.
    const auto grey = [](std::uint32_t level) { return level | (level << 8) | (level << 16); };
    switch (index) {
    case WhiteBrush:
    // The DC brush and DC pen are drawn as the default white brush and black pen.
    case DcBrush: return make_brush(BsSolid, grey(0xFF), 0);
    case LtGrayBrush: return make_brush(BsSolid, grey(0xC0), 0);
    case GrayBrush: return make_brush(BsSolid, grey(0x80), 0);
    case DkGrayBrush: return make_brush(BsSolid, grey(0x40), 0);
    case BlackBrush: return make_brush(BsSolid, 0, 0);
    case NullBrush: return make_brush(BsNull, 0, 0);
    case WhitePen: return make_pen(PsSolid, 0, grey(0xFF), false);
    case BlackPen:
    case DcPen: return make_pen(PsSolid, 0, 0, false);
    case NullPen: return make_pen(PsNull, 0, 0, false);
    case OemFixedFont:
    case AnsiFixedFont:
    case SystemFixedFont: return stock_font("Courier New");
    case AnsiVarFont:
    case SystemFont:
    case DeviceDefaultFont:
    case DefaultGuiFont: return stock_font("Arial");
    // The palette is kept as an object that draws nothing; indexes 9 and those past 19 give
    // nothing.
    case DefaultPalette: return GdiObject{};
    default: return std::nullopt;
    }
}

bool ObjectTable::put(std::uint32_t index, GdiObject object) {
    // The declared slot count bounds the table, so an index past it is refused and the table is
    // left unchanged.
    if (index >= slots_) return false;
    if (index >= objects_.size()) {
        // Growing past the end marks every skipped slot as a hole: with three slots filled,
        // putting at 5 makes 3 and 4 holes and the size 6.
        for (auto hole = static_cast<std::uint32_t>(objects_.size()); hole < index; ++hole) holes_.insert(hole);
        objects_.resize(index + std::size_t{1});
    } else {
        // Writing over a slot that already holds an object replaces it.
        holes_.erase(index);
    }
    objects_[index] = std::move(object);
    return true;
}

std::optional<std::uint32_t> ObjectTable::put_lowest_free(GdiObject object) {
    std::uint32_t index = 0;
    if (!holes_.empty()) {
        index = *holes_.begin();
    } else if (objects_.size() < slots_) {
        index = static_cast<std::uint32_t>(objects_.size());
    } else {
        return std::nullopt;
    }
    // Its result can be ignored, because every hole lies below the size and the size never passes
    // slots_, so the index chosen is always accepted.
    put(index, std::move(object));
    return index;
}

const GdiObject* ObjectTable::get(std::uint32_t index) const {
    if (index >= objects_.size() || !objects_[index]) return nullptr;
    return &*objects_[index];
}

bool ObjectTable::erase(std::uint32_t index) {
    if (index >= objects_.size() || !objects_[index]) return false;
    objects_[index].reset();
    // The slot becomes a hole but the vector does not shrink, so a freed last slot is the one
    // put_lowest_free reuses next.
    holes_.insert(index);
    return true;
}

}  // namespace deckforge::render::metafile
