// Bitmap records: the bitmap registered as an image of the document and
// drawn over its destination rectangle, mapped as the rest of the picture.
#include <cmath>
#include <string>
#include <utility>

#include "metafile/dib.hpp"
#include "metafile/painter.hpp"

namespace deckforge::render::metafile {
namespace {

// Raster operations.
enum Rop : std::uint32_t {
    SrcCopy = 0x00CC0020, SrcAnd = 0x008800C6, PatCopy = 0x00F00021, Blackness = 0x00000042,
    Whiteness = 0x00FF0062,
};

}  // namespace

void Painter::raster_fill(Point origin, Point extent, std::uint32_t rop) {
    const Box box{origin.x, origin.y, origin.x + extent.x, origin.y + extent.y};
    switch (rop) {
    case PatCopy: return fill_box(box, dc_.state().brush);
    case Blackness: return fill_box(box, Brush{BrushKind::Solid, {0.0, 0.0, 0.0}, 0});
    case Whiteness: return fill_box(box, Brush{BrushKind::Solid, {1.0, 1.0, 1.0}, 0});
    default:
        // Inversions and other operations on what is already drawn have
        // no equivalent on a page.
        findings_.approximated = true;
        return;
    }
}

void Painter::bitmap(const BitmapOut& out) {
    if (out.rop == SrcAnd) {
        // The mask half of a transparent blit: the picture half follows
        // and is drawn opaque.
        findings_.approximated = true;
        return;
    }
    if (out.rop != SrcCopy) findings_.approximated = true;
    const std::optional<DibHeader> header = read_dib_header(out.info);
    if (!header || header->width == 0 || header->height == 0) {
        ++findings_.bitmaps_dropped;
        return;
    }
    const std::uint64_t pixels = std::uint64_t{header->width} * header->height;
    if (pixels > pixels_left_) {
        findings_.budget_spent = true;
        return;
    }
    pixels_left_ -= pixels;

    const typeset::Affine m = dc_.to_device();
    const Point origin = apply(m, out.origin);
    const typeset::Affine place{m.a * out.extent.x, m.b * out.extent.x, m.c * out.extent.y,
                                m.d * out.extent.y, origin.x, origin.y};
    if (!bounded_affine(place)) return damaged();
    if (!canvas_.fits(8)) {
        findings_.budget_spent = true;
        return;
    }

    const std::string file = dib_image_file(out.info, out.bits, *header);
    const std::optional<std::uint32_t> image = typeset::add_image(
        document_, std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    if (!image) {
        ++findings_.bitmaps_dropped;
        return;
    }

    // The unit square is the destination; the whole image is laid so that
    // the source rectangle covers it, and cut to it.
    typeset::draw::Group group;
    group.transform = place;
    typeset::draw::Image drawn{*image, 0.0, 0.0, 1.0, 1.0};
    if (out.source) {
        const double sw = out.source->right, sh = out.source->bottom;
        const double width = header->width, height = header->height;
        double sx = out.source->left, sy = out.source->top;
        // Rows of a bottom-up bitmap are counted from its last one.
        if (header->bottom_up) sy = height - sy - sh;
        const bool whole = sx == 0.0 && sy == 0.0 && sw == width && sh == height;
        if (!whole && sw > 0.0 && sh > 0.0) {
            drawn = {*image, -sx / sw, -sy / sh, width / sw, height / sh};
            group.clip = rectangle_figure({0.0, 0.0, 1.0, 1.0});
        }
    }
    group.children.emplace_back(drawn);
    for (const Point corner : {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{1, 1}}) canvas_.cover(apply(place, corner));
    add(std::move(group), 8);
}

}  // namespace deckforge::render::metafile
