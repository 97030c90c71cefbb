// EMF playback.
//
// Checked:   every record's size is at least its 8-byte head and stays
//            inside the file; every field read lies inside its record
//            (a record too short for its fields is skipped and counted);
//            counts of points, polygons and characters fit the record;
//            object indexes lie inside the object table.
// Tolerated: sizes that are not a multiple of 4; a missing EOF record;
//            a frame the header gets wrong (the bounds, then the area drawn
//            on, stand in); records after EOF are not read.
// Bounded:   the object table (most_objects), saved states, clip depth,
//            draw items and path points (the canvas), bitmap pixels (the
//            painter); every record is read once, so time is linear in the
//            file. EMF+ records inside comments are skipped, not played,
//            so nothing nests.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "metafile/dib.hpp"
#include "metafile/painter.hpp"
#include "metafile/players.hpp"
#include "metafile/record_reader.hpp"
#include "metafile/text_encoding.hpp"

namespace deckforge::render::metafile {
namespace {

// Every record opens with its type and its byte size, each a 32-bit value.
constexpr std::size_t record_head = 8;
// An index with the top bit set names a stock object; the rest index the object table.
constexpr std::uint32_t stock_flag = 0x80000000;

// Record types the switch in `play` does not name fall to its default and are counted as unknown.
enum Emr : std::uint32_t {
    Header = 1, PolyBezier = 2, Polygon = 3, Polyline = 4, PolyBezierTo = 5, PolylineTo = 6, PolyPolyline = 7,
    PolyPolygon = 8, SetWindowExtEx = 9, SetWindowOrgEx = 10, SetViewportExtEx = 11, SetViewportOrgEx = 12,
    SetBrushOrgEx = 13, Eof = 14, SetPixelV = 15, SetMapperFlags = 16, SetMapMode = 17, SetBkMode = 18,
    SetPolyFillMode = 19, SetRop2 = 20, SetStretchBltMode = 21, SetTextAlign = 22, SetColorAdjustment = 23,
    SetTextColor = 24, SetBkColor = 25, OffsetClipRgn = 26, MoveToEx = 27, SetMetaRgn = 28, ExcludeClipRect = 29,
    IntersectClipRect = 30, ScaleViewportExtEx = 31, ScaleWindowExtEx = 32, SaveDc = 33, RestoreDc = 34,
    SetWorldTransform = 35, ModifyWorldTransform = 36, SelectObject = 37, CreatePen = 38,
    CreateBrushIndirect = 39, DeleteObject = 40, AngleArc = 41, Ellipse = 42, Rectangle = 43, RoundRect = 44,
    Arc = 45, Chord = 46, Pie = 47, SelectPalette = 48, CreatePalette = 49, SetPaletteEntries = 50,
    ResizePalette = 51, RealizePalette = 52, LineTo = 54, ArcTo = 55, PolyDraw = 56, SetArcDirection = 57,
    SetMiterLimit = 58, BeginPath = 59, EndPath = 60, CloseFigure = 61, FillPath = 62, StrokeAndFillPath = 63,
    StrokePath = 64, FlattenPath = 65, WidenPath = 66, SelectClipPath = 67, AbortPath = 68, Comment = 70,
    FillRgn = 71, FrameRgn = 72, PaintRgn = 74, ExtSelectClipRgn = 75, BitBlt = 76, StretchBlt = 77,
    MaskBlt = 78, SetDiBitsToDevice = 80, StretchDiBits = 81, ExtCreateFontIndirectW = 82, ExtTextOutA = 83,
    ExtTextOutW = 84, PolyBezier16 = 85, Polygon16 = 86, Polyline16 = 87, PolyBezierTo16 = 88,
    PolylineTo16 = 89, PolyPolyline16 = 90, PolyPolygon16 = 91, PolyDraw16 = 92, CreateMonoBrush = 93,
    CreateDibPatternBrushPt = 94, ExtCreatePen = 95, SetIcmMode = 98, CreateColorSpace = 99,
    SetColorSpace = 100, DeleteColorSpace = 101, SmallTextOut = 108, ForceUfiMapping = 109, NamedEscape = 110,
    ColorCorrectPalette = 111, SetIcmProfileA = 112, SetIcmProfileW = 113, AlphaBlend = 114, SetLayout = 115,
    TransparentBlt = 116, SetLinkedUfis = 119, SetTextJustification = 120, ColorMatchToTargetW = 121,
    CreateColorSpaceW = 122,
};

// The modes of ModifyWorldTransform; any other value leaves the world transform as it was.
enum WorldMode : std::uint32_t { MwtIdentity = 1, MwtLeftMultiply = 2, MwtRightMultiply = 3, MwtSet = 4 };
// The header's frame is in hundredths of a millimetre.
constexpr double frame_units_per_mm = 100.0;
// Region data starts with a 32-byte header whose rectangle count sits at offset 8; 16-byte
// rectangles follow it.
constexpr std::size_t region_header = 32;
// Only detected: `play` flags comments carrying it and never decodes them.
constexpr std::uint32_t emf_plus_identifier = 0x2B464D45;
// An alpha blend's format flag: the source's pixels carry alpha.
constexpr std::uint8_t ac_src_alpha = 0x01;

// Plays one EMF record at a time into a painter that draws on the canvas through the device
// context. `painter_` is built from references to `dc_` and `canvas_`, so it must stay declared
// after them: members are constructed in declaration order.
class EmfPlayer {
public:
    EmfPlayer(DeviceInfo device, typeset::DocumentContext& document, Findings& findings)
        : dc_(device, most_objects), painter_(dc_, canvas_, document, findings), findings_(findings) {}

    Painter& painter() { return painter_; }
    Canvas& canvas() { return canvas_; }

    // False at the end of the picture.
    bool play(std::uint32_t type, RecordReader& r);

private:
    // Counted once per record, however many of its fields are bad.
    void damaged() {
        // `counted_` is cleared at the start of each `play`, so one record adds at most one
        // damaged count.
        if (!counted_) ++findings_.damaged_records;
        counted_ = true;
    }

    Point point32(RecordReader& r, std::size_t at) { return {double(r.i32(at)), double(r.i32(at + 4))}; }
    Box box32(RecordReader& r, std::size_t at) {
        return {double(r.i32(at)), double(r.i32(at + 4)), double(r.i32(at + 8)), double(r.i32(at + 12))};
    }
    // Wide points are two 32-bit coordinates (8 bytes); the 16-bit record forms pack two 16-bit
    // ones (4 bytes).
    std::vector<Point> points(RecordReader& r, std::size_t at, std::uint32_t count, bool wide) {
        const std::span<const std::uint8_t> raw = r.bytes(at, count, wide ? 8 : 4);
        std::vector<Point> out;
        // An empty span, from a zero count or bytes the reader did not give, returns no points;
        // callers check `short_read` afterwards.
        if (raw.empty()) return out;
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            if (wide) {
                out.push_back({double(le_i32(raw, i * 8)), double(le_i32(raw, i * 8 + 4))});
            } else {
                out.push_back({double(le_i16(raw, i * 4)), double(le_i16(raw, i * 4 + 2))});
            }
        }
        return out;
    }
    // The six floats map straight onto a..f in record order.
    typeset::Affine xform(RecordReader& r, std::size_t at) {
        return {r.f32(at), r.f32(at + 4), r.f32(at + 8), r.f32(at + 12), r.f32(at + 16), r.f32(at + 20)};
    }
    // The rectangles of region data, in whatever units the record uses.
    std::vector<Box> region_rects(RecordReader& r, std::size_t at, std::uint32_t size) {
        // A stated size below the header gives no rectangles; the loop below also stops at the
        // bytes actually given.
        if (size < region_header) return {};
        const std::uint32_t count = r.u32(at + 8);
        const std::span<const std::uint8_t> raw = r.bytes(at + region_header, count, 16);
        std::vector<Box> out;
        for (std::size_t i = 0; i + 16 <= raw.size(); i += 16) {
            out.push_back({double(le_i32(raw, i)), double(le_i32(raw, i + 4)), double(le_i32(raw, i + 8)),
                           double(le_i32(raw, i + 12))});
        }
        return out;
    }
    const GdiObject* object(std::uint32_t index) {
        // A stock object is copied into `stock_` and a pointer to that member returned, so it
        // stays valid only until the next stock lookup.
        if ((index & stock_flag) != 0) {
            auto stock = stock_object(index & ~stock_flag);
            if (!stock) return nullptr;
            stock_ = std::move(*stock);
            return &stock_;
        }
        return dc_.objects().get(index);
    }
    const Brush* brush(std::uint32_t index) {
        const GdiObject* found = object(index);
        return found != nullptr ? std::get_if<Brush>(found) : nullptr;
    }
    void create(std::uint32_t index, GdiObject made) {
        // Index 0 is never filled; it, or a slot the table refuses, counts the record as damaged.
        if (index == 0 || !dc_.objects().put(index, std::move(made))) damaged();
    }
    void poly(std::uint32_t type, RecordReader& r, bool wide);
    void poly_poly(std::uint32_t type, RecordReader& r, bool wide);
    void blit(std::uint32_t type, RecordReader& r);
    void text(std::uint32_t type, RecordReader& r);
    void small_text(RecordReader& r);
    void pattern_brush(RecordReader& r);
    void font(RecordReader& r);
    void extended_pen(RecordReader& r);

    DeviceContext dc_;
    Canvas canvas_;
    Painter painter_;
    Findings& findings_;
    GdiObject stock_;
    bool counted_ = false;
};

void EmfPlayer::poly(std::uint32_t type, RecordReader& r, bool wide) {
    // Bytes 8 to 23 are not read here; the count at 24 is followed by the points at 28.
    const std::uint32_t count = r.u32(24);
    const std::vector<Point> p = points(r, 28, count, wide);
    if (r.short_read()) return damaged();
    switch (type) {
    case PolyBezier:
    case PolyBezier16: return painter_.polybezier(p);
    case Polygon:
    case Polygon16: return painter_.polygon(p);
    case Polyline:
    case Polyline16: return painter_.polyline(p);
    case PolyBezierTo:
    case PolyBezierTo16: return painter_.polybezier_to(p);
    // Reached only for PolylineTo and PolylineTo16, the last types `play` sends here.
    default: return painter_.polyline_to(p);
    }
}

void EmfPlayer::poly_poly(std::uint32_t type, RecordReader& r, bool wide) {
    // The polygon count, the total point count, then one 32-bit count per polygon from offset 32,
    // then the points. Example: 2 polygons of 16-bit points have counts at 32..39 and points from
    // 40.
    const std::uint32_t polygons = r.u32(24);
    const std::uint32_t total = r.u32(28);
    const std::span<const std::uint8_t> raw_counts = r.bytes(32, polygons, 4);
    const std::vector<Point> p = points(r, 32 + std::size_t{polygons} * 4, total, wide);
    if (r.short_read()) return damaged();
    std::vector<std::uint32_t> counts(polygons);
    for (std::size_t i = 0; i < polygons; ++i) counts[i] = static_cast<std::uint32_t>(le_i32(raw_counts, i * 4));
    if (type == PolyPolygon || type == PolyPolygon16) return painter_.poly_polygon(p, counts);
    painter_.poly_polyline(p, counts);
}

// The block transfers and DIB records share one shape: a destination, a
// source rectangle, a raster operation and a bitmap given by offsets.
void EmfPlayer::blit(std::uint32_t type, RecordReader& r) {
    BitmapOut out;
    std::uint32_t info_at = 0, info_size = 0, bits_at = 0, bits_size = 0;
    Point source_at, source_size;
    // The DIB records: destination at 24, source corner at 32, source size at 40, then offsets and
    // sizes of info and bits at 48..60.
    if (type == StretchDiBits || type == SetDiBitsToDevice) {
        out.origin = point32(r, 24);
        source_at = point32(r, 32);
        source_size = point32(r, 40);
        info_at = r.u32(48);
        info_size = r.u32(52);
        bits_at = r.u32(56);
        bits_size = r.u32(60);
        if (type == StretchDiBits) {
            out.rop = r.u32(68);
            out.extent = point32(r, 72);
        } else {
            // SetDiBitsToDevice carries no raster operation or destination size: this fixed
            // operation is used and the source size is drawn unscaled.
            out.rop = 0x00CC0020;
            out.extent = source_size;
        }
    } else {
        out.origin = point32(r, 24);
        out.extent = point32(r, 32);
        // AlphaBlend and TransparentBlt have no raster operation at 40 and get the fixed one.
        out.rop = type == BitBlt || type == StretchBlt || type == MaskBlt ? r.u32(40) : 0x00CC0020;
        if (type == AlphaBlend) {
            // A constant alpha of 128 gives an opacity of about 0.502.
            out.opacity = r.u8(42) / 255.0;
            out.pixel_alpha = (r.u8(43) & ac_src_alpha) != 0;
        }
        // For this record offset 40 holds the colour to drop, not an operation.
        if (type == TransparentBlt) out.transparent_colour = r.u32(40);
        // The mask of a mask blit is not read: its picture is drawn whole.
        if (type == MaskBlt) findings_.approximated = true;
        source_at = point32(r, 44);
        info_at = r.u32(84);
        info_size = r.u32(88);
        bits_at = r.u32(92);
        bits_size = r.u32(96);
        // BitBlt and MaskBlt do not scale, so the source is as large as the destination extent.
        source_size = type == BitBlt || type == MaskBlt ? out.extent : point32(r, 100);
    }
    if (r.short_read()) return damaged();
    // Without a bitmap the record is a plain fill with the raster operation over the destination.
    if (info_size == 0) return painter_.raster_fill(out.origin, out.extent, out.rop);
    out.info = r.bytes(info_at, info_size);
    out.bits = r.bytes(bits_at, bits_size);
    if (r.short_read()) return damaged();
    // The box holds the source corner and its width and height, not two corners.
    out.source = Box{source_at.x, source_at.y, source_size.x, source_size.y};
    // Only the DIB records count the source y from the bottom of the bitmap.
    out.source_from_bottom = type == StretchDiBits || type == SetDiBitsToDevice;
    painter_.bitmap(out);
}

void EmfPlayer::text(std::uint32_t type, RecordReader& r) {
    GdiText out;
    // Reference point at 36, then the character count, string offset and options; the clip
    // rectangle at 56 is read only without EtoNoRect, and the advances offset sits at 72.
    out.reference = point32(r, 36);
    const std::uint32_t count = r.u32(44);
    const std::uint32_t string_at = r.u32(48);
    out.options = r.u32(52);
    if ((out.options & EtoNoRect) == 0) out.rect = box32(r, 56);
    const std::uint32_t dx_at = r.u32(72);
    if (type == ExtTextOutW) {
        out.text = from_utf16le(r.bytes(string_at, count, 2));
    } else {
        // The 8-bit form is decoded with the charset of the font selected when the record plays,
        // so a font selected later does not change it.
        out.text = from_ansi(r.bytes(string_at, count), dc_.state().font.charset);
    }
    if (r.short_read()) return damaged();
    // The advances are optional: a record without them, or with them cut
    // short, is set with the font's own.
    const std::size_t per_char = (out.options & EtoPdy) != 0 ? 2 : 1;
    // Checked with `has` first so that bad advances are dropped without marking the record short
    // and damaged.
    if (dx_at != 0 && count != 0 && r.has(dx_at, count, 4 * per_char)) {
        const std::span<const std::uint8_t> raw = r.bytes(dx_at, count, 4 * per_char);
        out.advances.reserve(count);
        for (std::size_t i = 0; i < count; ++i) out.advances.push_back(le_i32(raw, i * 4 * per_char));
    }
    painter_.text(out);
}

void EmfPlayer::small_text(RecordReader& r) {
    GdiText out;
    out.reference = point32(r, 8);
    const std::uint32_t count = r.u32(16);
    out.options = r.u32(20);
    // The fields from 24 to 35 are skipped; the rectangle, when present, shifts the text 16 bytes
    // further.
    std::size_t at = 36;
    if ((out.options & EtoNoRect) == 0) {
        out.rect = box32(r, 36);
        at += 16;
    }
    // EtoSmallChars means one byte per character; otherwise the text is UTF-16.
    if ((out.options & EtoSmallChars) != 0) {
        out.text = from_ansi(r.bytes(at, count), dc_.state().font.charset);
    } else {
        out.text = from_utf16le(r.bytes(at, count, 2));
    }
    if (r.short_read()) return damaged();
    painter_.text(out);
}

// Pattern brushes are drawn in their mean colour.
void EmfPlayer::pattern_brush(RecordReader& r) {
    const std::uint32_t index = r.u32(8);
    // Both DIB pattern and mono brushes give info and bits as offset and size pairs at 16..28.
    const std::span<const std::uint8_t> info = r.bytes(r.u32(16), r.u32(20));
    const std::span<const std::uint8_t> bits = r.bytes(r.u32(24), r.u32(28));
    if (r.short_read()) return damaged();
    findings_.approximated = true;
    Brush made;
    // A bitmap too large or one that does not decode draws in mid grey.
    made.color = average_colour(info, bits).value_or(typeset::PageRgb{0.5, 0.5, 0.5});
    create(index, made);
}

void EmfPlayer::font(RecordReader& r) {
    const std::uint32_t index = r.u32(8);
    Font made;
    // The LOGFONTW begins at 12; its width and orientation fields are not read.
    made.height = r.i32(12);
    made.escapement = r.i32(20);
    made.weight = r.i32(28);
    made.italic = r.u8(32) != 0;
    made.underline = r.u8(33) != 0;
    made.strikeout = r.u8(34) != 0;
    made.charset = r.u8(35);
    // The face name is 32 UTF-16 units at offset 40 and ends at its first NUL.
    std::u32string face = from_utf16le(r.bytes(40, 32, 2));
    if (r.short_read()) return damaged();
    face.erase(std::find(face.begin(), face.end(), U'\0'), face.end());
    made.face = to_utf8(face);
    create(index, made);
}

void EmfPlayer::extended_pen(RecordReader& r) {
    const std::uint32_t index = r.u32(8);
    // Style, width, brush style and colour at 28..40; the dash entry count at 48 and the entries
    // from 52.
    const std::uint32_t style = r.u32(28);
    const std::uint32_t width = r.u32(32);
    const std::uint32_t brush_style = r.u32(36);
    const std::uint32_t colour = r.u32(40);
    const std::uint32_t entries = r.u32(48);
    if (r.short_read()) return damaged();
    Pen made = make_pen(style, static_cast<double>(width), colour, true);
    // A brush style of 1 makes the pen invisible however it is styled.
    if (brush_style == 1) made.visible = false;
    if (made.dash == DashStyle::User) {
        const std::span<const std::uint8_t> raw = r.bytes(52, entries, 4);
        for (std::size_t i = 0; i + 4 <= raw.size(); i += 4) made.user_dash.push_back(static_cast<std::uint32_t>(le_i32(raw, i)));
        // Entries cut short fall back to a solid line; the short read still marks the record
        // damaged at the end of `play`.
        if (r.short_read()) made.dash = DashStyle::Solid;
    }
    create(index, made);
}

bool EmfPlayer::play(std::uint32_t type, RecordReader& r) {
    DcState& s = dc_.state();
    counted_ = false;
    switch (type) {
    case Comment:
        // Identifier "EMF+" right after the data size.
        if (r.u32(12) == emf_plus_identifier) findings_.emf_plus = true;
        return true;
    case Header:
    case SetBrushOrgEx:
    case SetMapperFlags:
    case SetRop2:
    case SetStretchBltMode:
    case SetColorAdjustment:
    case SetMetaRgn:
    case SelectPalette:
    case SetPaletteEntries:
    case ResizePalette:
    case RealizePalette:
    case SetMiterLimit:
    case FlattenPath:
    case SetIcmMode:
    case SetColorSpace:
    case DeleteColorSpace:
    case ForceUfiMapping:
    case NamedEscape:
    case ColorCorrectPalette:
    case SetIcmProfileA:
    case SetIcmProfileW:
    case SetLayout:
    case SetLinkedUfis:
    case SetTextJustification:
    // Records read and ignored: they change nothing this player draws.
    case ColorMatchToTargetW: return true;
    // The only record that stops playback; `play_emf` leaves its loop on false.
    case Eof: return false;
    case PolyBezier:
    case Polygon:
    case Polyline:
    case PolyBezierTo:
    case PolylineTo: poly(type, r, true); break;
    case PolyBezier16:
    case Polygon16:
    case Polyline16:
    case PolyBezierTo16:
    case PolylineTo16: poly(type, r, false); break;
    case PolyPolyline:
    case PolyPolygon: poly_poly(type, r, true); break;
    case PolyPolyline16:
    case PolyPolygon16: poly_poly(type, r, false); break;
    case PolyDraw:
    case PolyDraw16: {
        const std::uint32_t count = r.u32(24);
        const bool wide = type == PolyDraw;
        const std::vector<Point> p = points(r, 28, count, wide);
        const std::span<const std::uint8_t> types = r.bytes(28 + std::size_t{count} * (wide ? 8 : 4), count);
        // Breaks without drawing; the check after the switch counts the damage.
        if (r.short_read()) break;
        painter_.poly_draw(p, types);
        break;
    }
    // A zero extent stored here is treated as 1 when the page mapping is built.
    case SetWindowExtEx: s.window_ext = point32(r, 8); break;
    case SetWindowOrgEx: s.window_org = point32(r, 8); break;
    case SetViewportExtEx: s.viewport_ext = point32(r, 8); break;
    case SetViewportOrgEx: s.viewport_org = point32(r, 8); break;
    case ScaleViewportExtEx:
    case ScaleWindowExtEx: {
        const double x_num = r.i32(8), x_denom = r.i32(12), y_num = r.i32(16), y_denom = r.i32(20);
        // Zero denominators leave the extent unchanged. Example: extent 100 with 3 over 2 becomes
        // 150, computed in doubles so the product cannot overflow.
        if (r.short_read() || x_denom == 0 || y_denom == 0) break;
        Point& ext = type == ScaleViewportExtEx ? s.viewport_ext : s.window_ext;
        ext = {ext.x * x_num / x_denom, ext.y * y_num / y_denom};
        break;
    }
    case SetPixelV: {
        const Point at = point32(r, 8);
        const std::uint32_t colour = r.u32(16);
        if (r.short_read()) break;
        // A pixel is a 1 x 1 box filled in a solid brush of its colour.
        painter_.fill_box({at.x, at.y, at.x + 1, at.y + 1}, Brush{BrushKind::Solid, colour_ref(colour), 0});
        break;
    }
    case SetMapMode: {
        const std::uint32_t mode = r.u32(8);
        // Values outside 1..8 leave the map mode as it was.
        if (mode >= 1 && mode <= 8) s.map_mode = static_cast<MapMode>(mode);
        break;
    }
    // Only 2 makes the background opaque; any other value clears it.
    case SetBkMode: s.bk_opaque = r.u32(8) == 2; break;
    // Only 2 selects the nonzero rule; any other value selects even-odd.
    case SetPolyFillMode: s.fill_rule = r.u32(8) == 2 ? typeset::FillRule::NonZero : typeset::FillRule::EvenOdd; break;
    case SetTextAlign: s.text_align = r.u32(8); break;
    case SetTextColor: s.text_color = colour_ref(r.u32(8)); break;
    case SetBkColor: s.bk_color = colour_ref(r.u32(8)); break;
    case OffsetClipRgn: {
        const Point offset = point32(r, 8);
        if (!r.short_read()) painter_.offset_clip(offset);
        break;
    }
    case MoveToEx: {
        const Point to = point32(r, 8);
        if (!r.short_read()) painter_.move_to(to);
        break;
    }
    case LineTo: {
        const Point to = point32(r, 8);
        if (!r.short_read()) painter_.line_to(to);
        break;
    }
    case ExcludeClipRect:
    case IntersectClipRect: {
        const Box box = box32(r, 8);
        if (r.short_read()) break;
        if (type == ExcludeClipRect) {
            painter_.exclude_clip(box);
        } else {
            painter_.intersect_clip(box);
        }
        break;
    }
    case SaveDc:
        // Past the save limit playback goes on; later restores that reach the missing save then
        // fail and count as damaged.
        if (!dc_.save()) findings_.budget_spent = true;
        break;
    case RestoreDc:
        if (!dc_.restore(r.i32(8))) damaged();
        break;
    case SetWorldTransform: {
        const typeset::Affine m = xform(r, 8);
        // A transform outside float range is refused and counted, leaving the world transform as
        // it was.
        if (r.short_read() || !bounded_affine(m)) {
            damaged();
            break;
        }
        s.world = m;
        break;
    }
    case ModifyWorldTransform: {
        const typeset::Affine m = xform(r, 8);
        const std::uint32_t mode = r.u32(32);
        if (r.short_read() || !bounded_affine(m)) {
            damaged();
            break;
        }
        typeset::Affine changed = s.world;
        if (mode == MwtIdentity) changed = {};
        // Left multiply applies `m` before the current transform; right multiply after it.
        if (mode == MwtLeftMultiply) changed = compose(m, s.world);
        if (mode == MwtRightMultiply) changed = compose(s.world, m);
        if (mode == MwtSet) changed = m;
        // A product that overflows leaves the transform as it was.
        if (bounded_affine(changed)) {
            s.world = changed;
        } else {
            damaged();
        }
        break;
    }
    case SelectObject: {
        const GdiObject* found = object(r.u32(8));
        if (r.short_read() || found == nullptr) {
            damaged();
            break;
        }
        // Selecting a palette, colour space or region changes nothing and is not counted as
        // damage.
        dc_.select(*found);
        break;
    }
    case CreatePen: {
        const std::uint32_t index = r.u32(8);
        const std::uint32_t style = r.u32(12);
        const std::int32_t width = r.i32(16);
        const std::uint32_t colour = r.u32(24);
        if (r.short_read()) break;
        // The pen width is the x of a point at 16, taken as its absolute value; the y at 20 is not
        // read.
        create(index, make_pen(style, std::abs(static_cast<double>(width)), colour, false));
        break;
    }
    case ExtCreatePen: extended_pen(r); break;
    case CreateBrushIndirect: {
        const std::uint32_t index = r.u32(8);
        const std::uint32_t style = r.u32(12);
        const std::uint32_t colour = r.u32(16);
        const std::uint32_t hatch = r.u32(20);
        if (r.short_read()) break;
        create(index, make_brush(style, colour, hatch));
        break;
    }
    case CreateMonoBrush:
    case CreateDibPatternBrushPt: pattern_brush(r); break;
    case CreatePalette:
    case CreateColorSpace:
    case CreateColorSpaceW: {
        const std::uint32_t index = r.u32(8);
        // An empty object fills the slot so that later selects and deletes of the index find it.
        if (!r.short_read()) create(index, GdiObject{});
        break;
    }
    case DeleteObject: dc_.objects().erase(r.u32(8)); break;
    case ExtCreateFontIndirectW: font(r); break;
    case AngleArc: {
        const Point centre = point32(r, 8);
        // The radius is unsigned in the record; start and sweep are floats.
        const double radius = r.u32(16);
        const double start = r.f32(20), sweep = r.f32(24);
        if (!r.short_read()) painter_.angle_arc(centre, radius, start, sweep);
        break;
    }
    case Ellipse:
    case Rectangle: {
        const Box box = box32(r, 8);
        if (r.short_read()) break;
        if (type == Ellipse) {
            painter_.ellipse(box);
        } else {
            painter_.rectangle(box);
        }
        break;
    }
    case RoundRect: {
        const Box box = box32(r, 8);
        const Point corner = point32(r, 24);
        if (!r.short_read()) painter_.round_rect(box, corner);
        break;
    }
    case Arc:
    case Chord:
    case Pie:
    case ArcTo: {
        const Box box = box32(r, 8);
        const Point start = point32(r, 24), end = point32(r, 32);
        if (r.short_read()) break;
        if (type == ArcTo) {
            painter_.arc_to(box, start, end);
        } else {
            painter_.arc(box, start, end, type == Arc ? ArcKind::Arc : type == Chord ? ArcKind::Chord : ArcKind::Pie);
        }
        break;
    }
    case SetArcDirection: s.arc_clockwise = r.u32(8) == 2; break;
    case BeginPath: painter_.begin_path(); break;
    case EndPath: painter_.end_path(); break;
    case CloseFigure: painter_.close_figure(); break;
    case FillPath: painter_.fill_path(); break;
    case StrokeAndFillPath: painter_.stroke_and_fill_path(); break;
    case StrokePath: painter_.stroke_path(); break;
    case WidenPath: findings_.approximated = true; break;
    case AbortPath: painter_.abort_path(); break;
    // The mode value goes to the painter as the record gives it.
    case SelectClipPath: painter_.select_clip_path(static_cast<ClipMode>(r.u32(8))); break;
    case FillRgn:
    case FrameRgn:
    case PaintRgn: {
        const std::uint32_t size = r.u32(24);
        // The size is at 24 for all three; the region data follows the brush index at 28 for
        // FillRgn, the frame size at 32..39 for FrameRgn, and starts at 28 for PaintRgn.
        const std::size_t at = type == FillRgn ? 32 : type == FrameRgn ? 40 : 28;
        const Region region{region_rects(r, at, size)};
        if (r.short_read()) break;
        if (type == PaintRgn) {
            // PaintRgn has no brush of its own and uses the selected one.
            painter_.fill_region(region, s.brush);
            break;
        }
        // The brush must be a stock or table brush: another object kind, or none, counts the
        // record as damaged.
        const Brush* with = brush(r.u32(28));
        if (with == nullptr) {
            damaged();
            break;
        }
        if (type == FillRgn) {
            painter_.fill_region(region, *with);
        } else {
            painter_.frame_region(region, *with, point32(r, 32));
        }
        break;
    }
    case ExtSelectClipRgn: {
        // A zero size gives no rectangles, and the painter receives an empty list with the mode.
        const std::uint32_t size = r.u32(8);
        const auto mode = static_cast<ClipMode>(r.u32(12));
        const std::vector<Box> rects = region_rects(r, 16, size);
        if (!r.short_read()) painter_.select_clip_rects(rects, mode);
        break;
    }
    case BitBlt:
    case StretchBlt:
    case MaskBlt:
    case SetDiBitsToDevice:
    case StretchDiBits:
    case AlphaBlend:
    case TransparentBlt: blit(type, r); break;
    case ExtTextOutA:
    case ExtTextOutW: text(type, r); break;
    case SmallTextOut: small_text(r); break;
    // Counted but not fatal: playback goes on with the next record.
    default: ++findings_.unknown_records; return true;
    }
    // Whichever handler read past its record, the record is counted as damaged here once.
    if (r.short_read()) damaged();
    return true;
}

}  // namespace

Played play_emf(std::span<const std::uint8_t> bytes, const Box& target, typeset::DocumentContext& document,
                Findings& findings) {
    // The header is read only within its own stated size, so fields a short header lacks read as
    // short and are skipped.
    RecordReader header(bytes.first(std::min<std::size_t>(bytes.size(), RecordReader(bytes).u32(4))));
    // Bounds are in device pixels at 8, the frame in hundredths of a millimetre at 24, then the
    // device size in pixels at 72 and in millimetres at 80.
    const Box bounds{double(header.i32(8)), double(header.i32(12)), double(header.i32(16)), double(header.i32(20))};
    const Box frame_mm{double(header.i32(24)), double(header.i32(28)), double(header.i32(32)), double(header.i32(36))};
    const double device_x = header.i32(72), device_y = header.i32(76);
    double mm_x = header.i32(80), mm_y = header.i32(84);
    // Newer headers give the device size in micrometres too, more exactly.
    if (header.has(100, 8)) {
        const double um_x = header.u32(100), um_y = header.u32(104);
        // Micrometres replace millimetres only when both are positive.
        if (um_x > 0 && um_y > 0) mm_x = um_x / 1000.0, mm_y = um_y / 1000.0;
    }
    DeviceInfo device;
    // Any size that is not positive keeps the 96 dpi defaults. Example: 1920 pixels over 508 mm
    // gives about 3.78 pixels per millimetre.
    if (device_x > 0 && device_y > 0 && mm_x > 0 && mm_y > 0) {
        device.pixels_per_mm_x = device_x / mm_x;
        device.pixels_per_mm_y = device_y / mm_y;
    }
    // The frame in device pixels: a right edge of 2540 (25.4 mm) at 3.78 pixels per millimetre
    // lands at 96.
    const Box frame{frame_mm.left * device.pixels_per_mm_x / frame_units_per_mm,
                    frame_mm.top * device.pixels_per_mm_y / frame_units_per_mm,
                    frame_mm.right * device.pixels_per_mm_x / frame_units_per_mm,
                    frame_mm.bottom * device.pixels_per_mm_y / frame_units_per_mm};
    // The bounds are inclusive, so a one-pixel drawing has right == left.
    const Box inclusive{bounds.left, bounds.top, bounds.right + 1, bounds.bottom + 1};
    std::optional<typeset::Affine> output;
    // The frame is tried first and the inclusive bounds next; with neither the output stays the
    // identity and the picture is reported unmapped.
    if (frame.right > frame.left && frame.bottom > frame.top) {
        output = frame_onto(frame, target);
    } else if (inclusive.right > inclusive.left && inclusive.bottom > inclusive.top) {
        output = frame_onto(inclusive, target);
    }
    Played out;
    if (output) device.output = *output;
    out.mapped = output.has_value();
    EmfPlayer player(device, document, findings);
    if (output) {
        // Only a mapped picture tells the painter its target frame and its pixel size in points.
        player.painter().set_frame(target);
        player.painter().set_pixel(screen_pixel_points);
    }

    std::size_t at = 0;
    while (true) {
        // `at` never exceeds the size of the bytes, so this subtraction cannot wrap.
        if (bytes.size() - at < record_head) {
            // A file may end without its EOF record; one that stops inside a
            // record head is cut short.
            if (at != bytes.size()) findings.truncated = true;
            break;
        }
        RecordReader head(bytes.subspan(at, record_head));
        const std::uint32_t type = head.u32(0);
        const std::uint32_t size = head.u32(4);
        // Compared against the bytes left so that `at + size` is never formed and cannot overflow.
        if (size < record_head || size > bytes.size() - at) {
            findings.truncated = true;
            break;
        }
        // An unaligned size is counted but the record is still played.
        if (size % 4 != 0) ++findings.damaged_records;
        RecordReader record(bytes.subspan(at, size));
        if (!player.play(type, record)) break;
        // Each step advances by at least 8 bytes, so the loop reads every record once and ends.
        at += size;
    }
    // `take` flushes the drawing still pending under the last clip before the covered area is
    // read.
    out.items = player.canvas().take();
    out.covered = player.canvas().covered();
    if (player.canvas().spent()) findings.budget_spent = true;
    return out;
}

}  // namespace deckforge::render::metafile
