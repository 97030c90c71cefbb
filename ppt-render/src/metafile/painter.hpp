// The drawing half of a GDI player, shared by the EMF and WMF players: each
// drawing record, once its fields are read, becomes a call here, in logical
// units; the painter maps it to the device, paints it with the state's pen
// and brush, or adds it to the path being recorded, and hands the items to
// the canvas.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "metafile/canvas.hpp"
#include "metafile/device_context.hpp"
#include "metafile/findings.hpp"
#include "metafile/gdi_shapes.hpp"
#include "pdf-typeset/context.hpp"

namespace deckforge::render::metafile {

// GDI draws a cosmetic pen one pixel wide on the screen it plays to,
// whatever the picture's scale: a pixel at 96 to the inch, in points.
inline constexpr double screen_pixel_points = 0.75;

// How a region or path is combined with the clip.
enum class ClipMode : std::uint32_t { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };

// Text options.
enum TextOption : std::uint32_t {
    EtoOpaque = 0x0002, EtoClipped = 0x0004, EtoGlyphIndex = 0x0010, EtoNoRect = 0x0100, EtoSmallChars = 0x0200,
    EtoPdy = 0x2000,
};

// One text record: characters at a reference point (logical units), with
// the distance to each next character when the record gives them.
struct GdiText {
    Point reference;
    std::u32string text;
    std::vector<double> advances;  // logical units, one per character, or empty
    std::uint32_t options = 0;
    std::optional<Box> rect;  // logical
};

// A device-independent bitmap drawn from `source` (pixels, origin at the
// top-left of the image) into the destination rectangle (logical units,
// a negative extent mirrors).
struct BitmapOut {
    Point origin;
    Point extent;
    std::optional<Box> source;  // x, y, width, height as left, top, right, bottom
    // The DIB records count a bottom-up bitmap's source rows from its last
    // row; the block transfers, from a bitmap in a device, from the top.
    bool source_from_bottom = true;
    std::span<const std::uint8_t> info;  // BITMAPINFO: header and colour table
    std::span<const std::uint8_t> bits;
    std::uint32_t rop = 0;
    // An alpha blend: each 32-bit pixel carries its own premultiplied
    // opacity, and the whole bitmap a constant one.
    bool pixel_alpha = false;
    double opacity = 1.0;
    // A transparent blit: pixels of this colour reference are not drawn.
    std::optional<std::uint32_t> transparent_colour;
};

// The mask half of a transparent blit, kept until the picture half drawn
// over the same rectangle takes it as its alpha.
struct PendingMask {
    Point origin;
    Point extent;
    Box source;  // left, top (from the top row), width, height in the mask's pixels
    std::uint32_t width = 0, height = 0;
    std::string clear;  // per pixel, top row first: 1 where the picture does not show
};

class Painter {
public:
    Painter(DeviceContext& dc, Canvas& canvas, typeset::DocumentContext& document, Findings& findings);

    // The width of a cosmetic pen and the least width of any, in output
    // units: a device unit until the picture is mapped into its box.
    void set_pixel(double output_units) { pixel_ = output_units; }
    // The picture's frame in output units, which excluded clip rectangles
    // are cut from.
    void set_frame(const Box& frame) { frame_ = frame; }

    void move_to(Point p);
    void line_to(Point p);
    void polygon(std::span<const Point> points);
    void polyline(std::span<const Point> points);
    void polyline_to(std::span<const Point> points);
    void polybezier(std::span<const Point> points);
    void polybezier_to(std::span<const Point> points);
    // Figures of `counts` points each, taken in turn from `points`.
    void poly_polygon(std::span<const Point> points, std::span<const std::uint32_t> counts);
    void poly_polyline(std::span<const Point> points, std::span<const std::uint32_t> counts);
    // Points with their PT_* types.
    void poly_draw(std::span<const Point> points, std::span<const std::uint8_t> types);
    void rectangle(const Box& box);
    void round_rect(const Box& box, Point corner);
    void ellipse(const Box& box);
    void arc(const Box& box, Point start, Point end, ArcKind kind);
    void arc_to(const Box& box, Point start, Point end);
    void angle_arc(Point centre, double radius, double start_degrees, double sweep_degrees);
    // The rectangle filled with a brush, without an outline.
    void fill_box(const Box& box, const Brush& brush);
    void fill_region(const Region& region, const Brush& brush);
    void frame_region(const Region& region, const Brush& brush, Point thickness);

    void begin_path();
    void end_path();
    void close_figure();
    void abort_path();
    void fill_path();
    void stroke_path();
    void stroke_and_fill_path();
    void select_clip_path(ClipMode mode);

    void intersect_clip(const Box& box);
    void exclude_clip(const Box& box);
    // Rectangles in device units; none with Copy resets the clip.
    void select_clip_rects(std::span<const Box> device_rects, ClipMode mode);
    void select_clip_region(const Region& region, ClipMode mode);
    void offset_clip(Point logical_offset);

    void text(const GdiText& text);
    void bitmap(const BitmapOut& bitmap);
    // A block transfer without a source bitmap: the brush, black or white
    // over the rectangle (logical origin and extent), as the operation says.
    void raster_fill(Point origin, Point extent, std::uint32_t rop);

private:
    std::optional<Segments> to_device(const Segments& logical);
    // A figure that starts where the current position is, in path or out.
    void continue_figure(Segments logical, Point end);
    // Paints a figure (logical units), or records it in the open path.
    void draw(const Segments& logical, bool fill, bool stroke);
    void paint(Segments device, bool fill, bool stroke);
    void add(typeset::DrawItem item, std::size_t segments);
    void push_clip(Segments device);
    // Rectangles already in output units.
    void clip_to_rects(std::span<const Box> rects, ClipMode mode);
    void set_clip(Clip clip);
    std::optional<typeset::PathStroke> stroke() const;
    std::optional<typeset::PathFill> fill(const Brush& brush) const;
    Segments inverted(const Segments& device) const;
    void damaged() { ++findings_.damaged_records; }
    bool spend_pixels(std::uint64_t pixels);
    void keep_mask(const BitmapOut& bitmap);
    std::string alpha_of(const BitmapOut& bitmap, const image::ImageRecord& record);

    DeviceContext& dc_;
    Canvas& canvas_;
    typeset::DocumentContext& document_;
    Findings& findings_;
    double pixel_ = 1.0;
    std::optional<Box> frame_;
    // The path being recorded, in device units, and whether its last figure
    // is open at the current position.
    bool in_path_ = false;
    bool figure_open_ = false;
    Segments path_;
    // Pixels of bitmaps still allowed in this picture.
    std::uint64_t pixels_left_;
    std::optional<PendingMask> mask_;
};

}  // namespace deckforge::render::metafile
