// WMF playback.
//
// Checked:   the placeable and standard headers; every record's size (in
//            16-bit words) is at least its 6-byte head and stays inside the
//            file; every field read lies inside its record (a record too
//            short for its fields is skipped and counted); object indexes
//            name objects that exist.
// Tolerated: a file without a placeable header (the first window set
//            before drawing, then the area drawn on, frames it); a missing
//            EOF record; map modes (the window always maps onto the
//            viewport, as when a picture is played into a box).
// Bounded:   as EMF playback: the object table, saved states, clip depth,
//            the canvas's items and points, the painter's bitmap pixels;
//            every record is read once (twice for the window look-ahead),
//            so time is linear in the file.
#include <algorithm>
#include <array>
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

// A placeable header starts with these four bytes read little-endian; read_layout tests for them
// before anything else.
constexpr std::uint32_t placeable_key = 0x9AC6CDD7;
// The placeable header's length in bytes; the standard header starts right after it.
constexpr std::size_t placeable_size = 22;
// Each record's head: a 32-bit size counted in 16-bit words, then the 16-bit function number at
// offset 4.
constexpr std::size_t record_head = 6;

// Function numbers as the records carry them; play switches on these and counts any other value as
// unknown.
enum Meta : std::uint16_t {
    Eof = 0x0000, RealizePalette = 0x0035, SetPalEntries = 0x0037, SetBkMode = 0x0102, SetMapMode = 0x0103,
    SetRop2 = 0x0104, SetRelAbs = 0x0105, SetPolyFillMode = 0x0106, SetStretchBltMode = 0x0107,
    SetTextCharExtra = 0x0108, RestoreDc = 0x0127, ResizePalette = 0x0139, DibCreatePatternBrush = 0x0142,
    SetLayout = 0x0149, SetBkColor = 0x0201, SetTextColor = 0x0209, OffsetViewportOrg = 0x0211, LineTo = 0x0213,
    MoveTo = 0x0214, OffsetClipRgn = 0x0220, FillRegion = 0x0228, SetMapperFlags = 0x0231, SelectPalette = 0x0234,
    Polygon = 0x0324, Polyline = 0x0325, SetTextJustification = 0x020A, SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C, SetViewportOrg = 0x020D, SetViewportExt = 0x020E, OffsetWindowOrg = 0x020F,
    ScaleWindowExt = 0x0410, ScaleViewportExt = 0x0412, ExcludeClipRect = 0x0415, IntersectClipRect = 0x0416,
    Ellipse = 0x0418, FrameRegion = 0x0429, AnimatePalette = 0x0436, TextOut = 0x0521, PolyPolygon = 0x0538,
    Rectangle = 0x041B, SetPixel = 0x041F, RoundRect = 0x061C, PatBlt = 0x061D, SaveDc = 0x001E, Pie = 0x081A,
    Escape = 0x0626, InvertRegion = 0x012A, PaintRegion = 0x012B, SelectClipRegion = 0x012C,
    SelectObject = 0x012D, SetTextAlign = 0x012E, Arc = 0x0817, Chord = 0x0830, ExtTextOut = 0x0A32,
    SetDibToDev = 0x0D33, DibBitBlt = 0x0940, DibStretchBlt = 0x0B41, StretchDib = 0x0F43, DeleteObject = 0x01F0,
    CreatePalette = 0x00F7, CreatePatternBrush = 0x01F9, CreatePenIndirect = 0x02FA, CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC, CreateRegion = 0x06FF,
};

// Where the records start, past the placeable and standard headers; zero
// when the standard header is not there.
struct Layout {
    // Offset of the first record; zero marks a file whose standard header could not be read.
    std::size_t records = 0;
    std::optional<Box> placeable;  // logical units
};

// A placeable box sits at offsets 6 to 12 as left, top, right, bottom, and the standard header
// then starts 22 bytes in; its size in words is two bytes into it. E.g. a 9-word header after a
// placeable one puts the records at 22 + 18 = 40.
Layout read_layout(std::span<const std::uint8_t> bytes) {
    RecordReader whole(bytes);
    Layout out;
    std::size_t at = 0;
    if (whole.u32(0) == placeable_key) {
        const Box box{double(whole.i16(6)), double(whole.i16(8)), double(whole.i16(10)), double(whole.i16(12))};
        if (box.right != box.left && box.bottom != box.top) out.placeable = box;
        at = placeable_size;
    }
    const std::uint16_t header_words = whole.u16(at + 2);
    // Fewer than 9 words, or a header past the file's end, leaves records at zero, which play_wmf
    // reports as truncation.
    if (whole.short_read() || header_words < 9) return out;
    out.records = at + std::size_t{header_words} * 2;
    return out;
}

// Holds the device context, canvas and painter for one playback. play_wmf hands it one
// size-checked record at a time, and it turns each record into state changes, object-table edits
// or painter calls.
class WmfPlayer {
public:
    WmfPlayer(DeviceInfo device, typeset::DocumentContext& document, Findings& findings)
        : dc_(device, most_objects), painter_(dc_, canvas_, document, findings), findings_(findings) {}

    DeviceContext& dc() { return dc_; }
    Painter& painter() { return painter_; }
    Canvas& canvas() { return canvas_; }

    // Returns false only for the EOF record, which ends playback; every other record, known or
    // not, returns true.
    bool play(std::uint16_t function, RecordReader& r);

private:
    // Counts a record as damaged at most once, however many of its parts fail; play clears
    // counted_ at the start of each record.
    void damaged() {
        if (!counted_) ++findings_.damaged_records;
        counted_ = true;
    }
    // The i-th 16-bit parameter.
    std::int16_t p(RecordReader& r, std::size_t i) { return r.i16(record_head + 2 * i); }
    // The same parameter read unsigned, for counts, indexes and flags.
    std::uint16_t u(RecordReader& r, std::size_t i) { return r.u16(record_head + 2 * i); }
    // A point stored y first, as most records store them.
    Point yx(RecordReader& r, std::size_t i) { return {double(p(r, i + 1)), double(p(r, i))}; }
    // A rectangle stored bottom, right, top, left.
    Box brtl(RecordReader& r, std::size_t i) {
        // E.g. parameters 10, 20, 30, 40 (bottom, right, top, left) give the box left 40, top 30,
        // right 20, bottom 10.
        return {double(p(r, i + 3)), double(p(r, i + 2)), double(p(r, i + 1)), double(p(r, i))};
    }
    // These points are stored x first, four bytes each; a count that runs past the record gives no
    // points and marks the reader short, which the callers check.
    std::vector<Point> points(RecordReader& r, std::size_t at, std::size_t count) {
        const std::span<const std::uint8_t> raw = r.bytes(at, count, 4);
        std::vector<Point> out;
        out.reserve(raw.size() / 4);
        for (std::size_t i = 0; i + 4 <= raw.size(); i += 4) out.push_back({double(le_i16(raw, i)), double(le_i16(raw, i + 2))});
        return out;
    }
    template <class T>
    const T* object_of(std::uint16_t index) {
        const GdiObject* found = dc_.objects().get(index);
        return found != nullptr ? std::get_if<T>(found) : nullptr;
    }
    void create(GdiObject made) {
        // GDI fails the creation of an object the table has no room for;
        // later selections of its index then fail too.
        if (!dc_.objects().put_lowest_free(std::move(made))) findings_.budget_spent = true;
    }
    void text_out(RecordReader& r);
    void ext_text_out(RecordReader& r);
    void dib_blit(std::uint16_t function, RecordReader& r);
    void font(RecordReader& r);
    void region(RecordReader& r);

    // Declared before canvas_ and painter_, and canvas_ before painter_, because the painter is
    // constructed with references to both.
    DeviceContext dc_;
    Canvas canvas_;
    Painter painter_;
    Findings& findings_;
    // Whether the current record has already been counted as damaged.
    bool counted_ = false;
};

// The string follows its 16-bit length at byte 8 and is padded to an even length, then the
// reference point comes y first. E.g. length 5 puts y at 8 + 6 = 14 and x at 16.
void WmfPlayer::text_out(RecordReader& r) {
    const auto length = static_cast<std::uint16_t>(p(r, 0));
    GdiText out;
    // Decoded with the selected font's charset, so the same bytes can read differently after a
    // font change.
    out.text = from_ansi(r.bytes(8, length), dc_.state().font.charset);
    const std::size_t after = 8 + ((std::size_t{length} + 1) & ~std::size_t{1});
    out.reference = {double(r.i16(after + 2)), double(r.i16(after))};
    // A record whose text or point does not fit inside it draws nothing.
    if (r.short_read()) return damaged();
    painter_.text(out);
}

// Reference y and x come first, then the length at byte 10 and the options at 12; when an option
// asks for it, a rectangle takes 8 bytes from 14 and moves the text to 22.
void WmfPlayer::ext_text_out(RecordReader& r) {
    GdiText out;
    out.reference = yx(r, 0);
    const auto length = static_cast<std::uint16_t>(p(r, 2));
    out.options = u(r, 3);
    std::size_t at = 14;
    if ((out.options & (EtoOpaque | EtoClipped)) != 0) {
        // This rectangle is stored left, top, right, bottom, unlike the parameter rectangles that
        // brtl reads.
        out.rect = Box{double(r.i16(14)), double(r.i16(16)), double(r.i16(18)), double(r.i16(20))};
        at += 8;
    }
    out.text = from_ansi(r.bytes(at, length), dc_.state().font.charset);
    // Checked before the advances: the text must fit, but the advances are optional.
    if (r.short_read()) return damaged();
    at += (std::size_t{length} + 1) & ~std::size_t{1};
    // Advances follow the even-padded text; has tests for them without marking the reader short,
    // so a record without them still draws, and the painter then spaces the characters by the
    // font's widths.
    if (length != 0 && r.has(at, length, 2)) {
        const std::span<const std::uint8_t> raw = r.bytes(at, length, 2);
        for (std::size_t i = 0; i < length; ++i) out.advances.push_back(le_i16(raw, i * 2));
    }
    painter_.text(out);
}

// The DIB records, with and without a bitmap: one without is a pattern
// fill of the destination.
void WmfPlayer::dib_blit(std::uint16_t function, RecordReader& r) {
    BitmapOut out;
    // A record without a bitmap is exactly (high byte of its function + 3) words long; e.g.
    // DibBitBlt 0x0940 is bare at (9 + 3) * 2 = 24 bytes. In the bare form the destination fields
    // sit one word later, hence skip.
    const bool bare = r.size() == (static_cast<std::size_t>(function >> 8) + 3) * 2;
    std::size_t dib_at = 0;
    Point source_at, source_size;
    // The raster operation is the first 32 bits after the head in every variant; SetDibToDev
    // replaces it with a fixed operation.
    out.rop = r.u32(6);
    if (function == StretchDib) {
        source_size = {double(p(r, 4)), double(p(r, 3))};
        source_at = yx(r, 5);
        out.extent = {double(p(r, 8)), double(p(r, 7))};
        out.origin = yx(r, 9);
        dib_at = 28;
    } else if (function == DibStretchBlt) {
        const std::size_t skip = bare ? 1 : 0;
        source_size = {double(p(r, 3)), double(p(r, 2))};
        source_at = yx(r, 4);
        out.extent = {double(p(r, 7 + skip)), double(p(r, 6 + skip))};
        out.origin = yx(r, 8 + skip);
        dib_at = 26;
    } else if (function == DibBitBlt) {
        const std::size_t skip = bare ? 1 : 0;
        source_at = yx(r, 2);
        out.extent = {double(p(r, 5 + skip)), double(p(r, 4 + skip))};
        out.origin = yx(r, 6 + skip);
        // DibBitBlt does not scale, so the source takes the destination's size.
        source_size = out.extent;
        dib_at = 22;
    } else {  // SetDibToDev
        out.rop = 0x00CC0020;
        source_at = yx(r, 3);
        source_size = {double(p(r, 6)), double(p(r, 5))};
        out.extent = source_size;
        out.origin = yx(r, 7);
        dib_at = 24;
    }
    if (r.short_read()) return damaged();
    // Bare blits of these two kinds become a fill by the raster operation; StretchDib and
    // SetDibToDev always go on to read a bitmap.
    if (bare && function != StretchDib && function != SetDibToDev) {
        return painter_.raster_fill(out.origin, out.extent, out.rop);
    }
    // Everything after the fixed fields is the packed bitmap, split into header and bits where
    // packed_info_size says the bits begin.
    const std::span<const std::uint8_t> dib = r.bytes(dib_at, r.size() > dib_at ? r.size() - dib_at : 0);
    const std::size_t info_size = packed_info_size(dib);
    out.info = dib.first(info_size);
    out.bits = dib.subspan(info_size);
    out.source = Box{source_at.x, source_at.y, source_size.x, source_size.y};
    // Only StretchDib and SetDibToDev set source_from_bottom; the painter reads the source
    // rectangle according to that flag.
    out.source_from_bottom = function == StretchDib || function == SetDibToDev;
    painter_.bitmap(out);
}

// Height, escapement and weight are words 0, 2 and 4; the style bytes start at 16 and the face
// name at 24.
void WmfPlayer::font(RecordReader& r) {
    Font made;
    made.height = p(r, 0);
    made.escapement = p(r, 2);
    made.weight = p(r, 4);
    made.italic = r.u8(16) != 0;
    made.underline = r.u8(17) != 0;
    made.strikeout = r.u8(18) != 0;
    made.charset = r.u8(19);
    if (r.short_read()) return damaged();
    // The face name runs to its terminator or the record's end.
    const std::size_t end = std::min<std::size_t>(r.size(), 24 + 32);
    const std::span<const std::uint8_t> name = r.bytes(24, end > 24 ? end - 24 : 0);
    const auto stop = std::find(name.begin(), name.end(), std::uint8_t{0});
    // Decoded with charset 0 rather than the font's own charset.
    made.face = to_utf8(from_ansi(name.first(static_cast<std::size_t>(stop - name.begin())), 0));
    create(made);
}

// Scans start at byte 28. Each holds a count of x values, then top and bottom, then count / 2
// left-right pairs, then one more word, so the next scan starts 8 + 2 * count bytes on. E.g. count
// 4 gives two rectangles and moves 16 bytes.
void WmfPlayer::region(RecordReader& r) {
    const std::uint16_t scans = u(r, 5);
    const Box bounds{double(p(r, 7)), double(p(r, 8)), double(p(r, 9)), double(p(r, 10))};
    if (r.short_read()) return damaged();
    Region made;
    std::size_t at = 28;
    for (std::uint16_t scan = 0; scan < scans; ++scan) {
        const std::uint16_t count = r.u16(at);
        const double top = r.u16(at + 2), bottom = r.u16(at + 4);
        const std::span<const std::uint8_t> lines = r.bytes(at + 6, count / 2, 4);
        // A scan that runs past the record ends the list: the rectangles read so far are kept, and
        // the reader stays short, so play counts the record as damaged.
        if (r.short_read()) break;
        for (std::size_t i = 0; i + 4 <= lines.size(); i += 4) {
            made.rects.push_back({double(le_i16(lines, i)), top, double(le_i16(lines, i + 2)), bottom});
        }
        at += 8 + std::size_t{count} * 2;
    }
    // A region without scans is taken as its bounding box.
    if (scans == 0) made.rects.push_back(bounds);
    create(std::move(made));
}

bool WmfPlayer::play(std::uint16_t function, RecordReader& r) {
    DcState& s = dc_.state();
    // Reset here so that each record can count as damaged once.
    counted_ = false;
    switch (function) {
    case Eof: return false;
    // Records with no effect on the drawing here are accepted unread, and they skip the short
    // check at the end.
    case RealizePalette:
    case SetPalEntries:
    case SetRop2:
    case SetRelAbs:
    case SetStretchBltMode:
    case ResizePalette:
    case SetLayout:
    case SetMapperFlags:
    case SelectPalette:
    case SetTextJustification:
    case AnimatePalette:
    case Escape: return true;
    // Only value 2 selects an opaque background; any other value makes it transparent.
    case SetBkMode: s.bk_opaque = u(r, 0) == 2; break;
    case SetMapMode: {
        const std::uint16_t mode = u(r, 0);
        // Other values leave the mode unchanged; the device maps the window onto the viewport
        // whatever the mode.
        if (mode >= 1 && mode <= 8) s.map_mode = static_cast<MapMode>(mode);
        break;
    }
    case SetPolyFillMode: s.fill_rule = u(r, 0) == 2 ? typeset::FillRule::NonZero : typeset::FillRule::EvenOdd; break;
    case SetTextCharExtra: s.char_extra = p(r, 0); break;
    case SetTextAlign: s.text_align = u(r, 0); break;
    case SetBkColor: s.bk_color = colour_ref(r.u32(6)); break;
    case SetTextColor: s.text_color = colour_ref(r.u32(6)); break;
    case SetWindowOrg: s.window_org = yx(r, 0); break;
    case SetWindowExt: s.window_ext = yx(r, 0); break;
    case SetViewportOrg: s.viewport_org = yx(r, 0); break;
    case SetViewportExt: s.viewport_ext = yx(r, 0); break;
    case OffsetWindowOrg:
    case OffsetViewportOrg: {
        const Point by = yx(r, 0);
        Point& org = function == OffsetWindowOrg ? s.window_org : s.viewport_org;
        // The offset applies only when both words were read, so a short record cannot move the
        // origin halfway.
        if (!r.short_read()) org = {org.x + by.x, org.y + by.y};
        break;
    }
    case ScaleWindowExt:
    case ScaleViewportExt: {
        const double y_denom = p(r, 0), y_num = p(r, 1), x_denom = p(r, 2), x_num = p(r, 3);
        // A zero denominator is ignored rather than dividing by it. E.g. x_num 3 over x_denom 2
        // turns an extent of 100 into 150.
        if (r.short_read() || x_denom == 0 || y_denom == 0) break;
        Point& ext = function == ScaleWindowExt ? s.window_ext : s.viewport_ext;
        ext = {ext.x * x_num / x_denom, ext.y * y_num / y_denom};
        break;
    }
    case MoveTo: {
        const Point to = yx(r, 0);
        if (!r.short_read()) painter_.move_to(to);
        break;
    }
    case LineTo: {
        const Point to = yx(r, 0);
        if (!r.short_read()) painter_.line_to(to);
        break;
    }
    case Rectangle:
    case Ellipse: {
        const Box box = brtl(r, 0);
        if (r.short_read()) break;
        if (function == Rectangle) {
            painter_.rectangle(box);
        } else {
            painter_.ellipse(box);
        }
        break;
    }
    case RoundRect: {
        // The corner is stored height then width; the box follows at parameter 2.
        const Point corner{double(p(r, 1)), double(p(r, 0))};
        const Box box = brtl(r, 2);
        if (!r.short_read()) painter_.round_rect(box, corner);
        break;
    }
    case Arc:
    case Pie:
    case Chord: {
        // Stored end point first, then start point, then the bounding box.
        const Point end = yx(r, 0), start = yx(r, 2);
        const Box box = brtl(r, 4);
        if (r.short_read()) break;
        painter_.arc(box, start, end, function == Arc ? ArcKind::Arc : function == Pie ? ArcKind::Pie : ArcKind::Chord);
        break;
    }
    case Polygon:
    case Polyline: {
        // The points start at byte 8, right after the count.
        const auto count = static_cast<std::uint16_t>(p(r, 0));
        const std::vector<Point> pts = points(r, 8, count);
        if (r.short_read()) break;
        if (function == Polygon) {
            painter_.polygon(pts);
        } else {
            painter_.polyline(pts);
        }
        break;
    }
    case PolyPolygon: {
        // A count of polygons, that many 16-bit point counts, then all the points right after the
        // counts. E.g. 2 polygons with 3 and 4 points read 7 points from byte 8 + 4 = 12.
        const std::uint16_t polygons = u(r, 0);
        const std::span<const std::uint8_t> raw = r.bytes(8, polygons, 2);
        std::vector<std::uint32_t> counts;
        std::size_t total = 0;
        for (std::size_t i = 0; i + 2 <= raw.size(); i += 2) {
            // Reread unsigned, so that a count above 32767 is not negative.
            counts.push_back(static_cast<std::uint16_t>(le_i16(raw, i)));
            total += counts.back();
        }
        const std::vector<Point> pts = points(r, 8 + std::size_t{polygons} * 2, total);
        if (!r.short_read()) painter_.poly_polygon(pts, counts);
        break;
    }
    case IntersectClipRect:
    case ExcludeClipRect: {
        const Box box = brtl(r, 0);
        if (r.short_read()) break;
        if (function == IntersectClipRect) {
            painter_.intersect_clip(box);
        } else {
            painter_.exclude_clip(box);
        }
        break;
    }
    case OffsetClipRgn: {
        const Point by = yx(r, 0);
        if (!r.short_read()) painter_.offset_clip(by);
        break;
    }
    case SaveDc:
        // A full save stack counts as a spent budget, not as damage.
        if (!dc_.save()) findings_.budget_spent = true;
        break;
    case RestoreDc:
        // The parameter goes to restore as given; a restore the context refuses counts as damage.
        if (!dc_.restore(p(r, 0))) damaged();
        break;
    case SelectObject: {
        // Selecting a region sets the clip to a copy of it instead of making it current; any other
        // object is selected into the context.
        const GdiObject* found = dc_.objects().get(u(r, 0));
        if (r.short_read() || found == nullptr) {
            damaged();
            break;
        }
        if (const auto* clip = std::get_if<Region>(found)) {
            painter_.select_clip_region(*clip, ClipMode::Copy);
        } else {
            dc_.select(*found);
        }
        break;
    }
    case SelectClipRegion: {
        const std::uint16_t index = u(r, 0);
        // Any index that holds no region, not only 0, takes the reset branch.
        const Region* clip = object_of<Region>(index);
        // Index 0 with nothing there resets the clip, as GDI's null region does.
        if (clip != nullptr) {
            painter_.select_clip_region(*clip, ClipMode::Copy);
        } else {
            painter_.select_clip_rects({}, ClipMode::Copy);
        }
        break;
    }
    // Frees the index, so put_lowest_free can hand it to a later object.
    case DeleteObject: dc_.objects().erase(u(r, 0)); break;
    case CreatePenIndirect: {
        const std::uint16_t style = u(r, 0);
        // The width is taken as its absolute value; the colour is read at byte 12.
        const double width = std::abs(static_cast<double>(p(r, 1)));
        const std::uint32_t colour = r.u32(12);
        if (r.short_read()) break;
        create(make_pen(style, width, colour, false));
        break;
    }
    case CreateBrushIndirect: {
        const std::uint16_t style = u(r, 0);
        // Style at byte 6, the 32-bit colour at 8, the hatch at 12.
        const std::uint32_t colour = r.u32(8);
        const std::uint16_t hatch = r.u16(12);
        if (r.short_read()) break;
        create(make_brush(style, colour, hatch));
        break;
    }
    case DibCreatePatternBrush:
    case CreatePatternBrush: {
        Brush made;
        // Pattern brushes are drawn as one flat colour: mid grey, or for a DIB pattern the average
        // of its pixels when average_colour gives one. Either way the picture is marked
        // approximated.
        made.color = {0.5, 0.5, 0.5};
        if (function == DibCreatePatternBrush && r.size() > 10) {
            const std::span<const std::uint8_t> dib = r.bytes(10, r.size() - 10);
            const std::size_t info_size = packed_info_size(dib);
            made.color = average_colour(dib.first(info_size), dib.subspan(info_size)).value_or(made.color);
        }
        findings_.approximated = true;
        create(made);
        break;
    }
    // A palette still takes a slot, so that the indexes of later objects stay in step with the
    // file's own numbering.
    case CreatePalette: create(GdiObject{}); break;
    case CreateFontIndirect: font(r); break;
    case CreateRegion: region(r); break;
    case FillRegion:
    case FrameRegion:
    case PaintRegion: {
        const Region* area = object_of<Region>(u(r, 0));
        // PaintRegion uses the selected brush; FillRegion and FrameRegion name their brush in the
        // second parameter.
        const Brush* with = function == PaintRegion ? &s.brush : object_of<Brush>(u(r, 1));
        if (r.short_read() || area == nullptr || with == nullptr) {
            damaged();
            break;
        }
        if (function == FrameRegion) {
            // The frame's stroke size is width from parameter 3 and height from parameter 2.
            painter_.frame_region(*area, *with, {double(p(r, 3)), double(p(r, 2))});
        } else {
            painter_.fill_region(*area, *with);
        }
        break;
    }
    case InvertRegion: findings_.approximated = true; break;
    case SetPixel: {
        const std::uint32_t colour = r.u32(6);
        const Point at = yx(r, 2);
        if (r.short_read()) break;
        // A pixel is drawn as a one-unit square in logical units.
        painter_.fill_box({at.x, at.y, at.x + 1, at.y + 1}, Brush{BrushKind::Solid, colour_ref(colour), 0});
        break;
    }
    case PatBlt: {
        const std::uint32_t rop = r.u32(6);
        const Point extent{double(p(r, 3)), double(p(r, 2))};
        // The extent is stored height then width, then the origin y first.
        const Point origin = yx(r, 4);
        if (!r.short_read()) painter_.raster_fill(origin, extent, rop);
        break;
    }
    case TextOut: text_out(r); break;
    case ExtTextOut: ext_text_out(r); break;
    case StretchDib:
    case DibStretchBlt:
    case DibBitBlt:
    case SetDibToDev: dib_blit(function, r); break;
    // Unknown functions are counted and skipped without the damage check.
    default: ++findings_.unknown_records; return true;
    }
    // A case that read past its record and did not return is counted damaged here, at most once
    // because of counted_.
    if (r.short_read()) damaged();
    return true;
}

// Records that draw: first_window stops at the first of these, so only a window set before any
// drawing is used.
constexpr std::array<std::uint16_t, 17> drawing_functions{
    LineTo, Polygon, Polyline, PolyPolygon, Rectangle, Ellipse, RoundRect, Arc, Pie, Chord, TextOut, ExtTextOut,
    StretchDib, DibStretchBlt, DibBitBlt, SetDibToDev, PatBlt};

// The first window a file sets before it draws anything: what a file
// without a placeable header shows.
std::optional<Box> first_window(std::span<const std::uint8_t> bytes, std::size_t at) {
    // Walks the records with the same size checks as playback, stopping at EOF, at a bad size, at
    // the first drawing record, or once both origin and extent are known.
    std::optional<Point> org, ext;
    while (bytes.size() - at >= record_head) {
        RecordReader record(bytes.subspan(at));
        const std::uint64_t size = std::uint64_t{record.u32(0)} * 2;
        const std::uint16_t function = record.u16(4);
        if (size < record_head || size > bytes.size() - at || function == Eof) break;
        // Stored y first, so x is at byte 8.
        if (function == SetWindowOrg) org = Point{double(record.i16(8)), double(record.i16(6))};
        if (function == SetWindowExt) ext = Point{double(record.i16(8)), double(record.i16(6))};
        const bool draws = std::ranges::find(drawing_functions, function) != drawing_functions.end();
        if ((org && ext) || draws) break;
        at += static_cast<std::size_t>(size);
    }
    // No extent, or one with a zero side, frames nothing; a missing origin is 0,0. E.g. origin
    // 100,50 with extent 400,300 gives the box from 100,50 to 500,350.
    if (!ext || ext->x == 0 || ext->y == 0) return std::nullopt;
    const Point origin = org.value_or(Point{});
    return Box{origin.x, origin.y, origin.x + ext->x, origin.y + ext->y};
}

}  // namespace

Played play_wmf(std::span<const std::uint8_t> bytes, const Box& target, typeset::DocumentContext& document,
                Findings& findings) {
    const Layout layout = read_layout(bytes);
    Played out;
    // No readable header, or one claiming more bytes than the file holds, gives an empty picture
    // marked truncated.
    if (layout.records == 0 || layout.records > bytes.size()) {
        findings.truncated = true;
        return out;
    }
    DeviceInfo device;
    device.window_always_maps = true;
    // A placeable box wins; otherwise the first window the file sets before drawing is used.
    const std::optional<Box> window = layout.placeable ? layout.placeable : first_window(bytes, layout.records);
    // With no window there is no output transform, so device.output keeps its default and
    // out.mapped stays false.
    const std::optional<typeset::Affine> output = window ? frame_onto(*window, target) : std::nullopt;
    if (output) device.output = *output;
    out.mapped = output.has_value();
    WmfPlayer player(device, document, findings);
    // Device units are the logical units of the window the picture frames:
    // the viewport stays on it while the file moves its window.
    if (window) {
        DcState& s = player.dc().state();
        // E.g. a window at 0,0 with extent 1000,500 sets window and viewport alike, so one logical
        // unit is one device unit until the file changes its window.
        s.window_org = s.viewport_org = {window->left, window->top};
        s.window_ext = s.viewport_ext = {window->right - window->left, window->bottom - window->top};
    }
    if (output) {
        // The frame and the pixel size are set only when the picture is mapped onto the target.
        player.painter().set_frame(target);
        player.painter().set_pixel(screen_pixel_points);
    }

    std::size_t at = layout.records;
    while (true) {
        // Leftover bytes too few for a head mark truncation; ending exactly at the file's end
        // without an EOF record does not.
        if (bytes.size() - at < record_head) {
            if (at != bytes.size()) findings.truncated = true;
            break;
        }
        RecordReader head(bytes.subspan(at, record_head));
        // Sizes are in 16-bit words and are widened to 64 bits so that doubling cannot overflow;
        // e.g. a size of 3 words is 6 bytes, just the head.
        const std::uint64_t size = std::uint64_t{head.u32(0)} * 2;
        const std::uint16_t function = head.u16(4);
        // A size below the head would never advance, and one past the file cannot be read; either
        // ends playback as truncated.
        if (size < record_head || size > bytes.size() - at) {
            findings.truncated = true;
            break;
        }
        // Each record gets its own bounded reader, so a field past this record reads as zero
        // instead of the next record's bytes.
        RecordReader record(bytes.subspan(at, static_cast<std::size_t>(size)));
        if (!player.play(function, record)) break;
        at += static_cast<std::size_t>(size);
    }
    // The canvas goes into the result however the loop ended: at EOF, on a bad size, or at the
    // file's end.
    out.items = player.canvas().take();
    out.covered = player.canvas().covered();
    // A canvas that ran out of its item or point budget is reported here.
    if (player.canvas().spent()) findings.budget_spent = true;
    return out;
}

}  // namespace deckforge::render::metafile
