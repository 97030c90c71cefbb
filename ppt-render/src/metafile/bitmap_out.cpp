// Bitmap records: the bitmap registered as an image of the document and
// drawn over its destination rectangle, mapped as the rest of the picture.
// What GDI blends (per-pixel alpha, a transparent colour, a mask blitted
// before its picture) becomes the image's alpha plane.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "metafile/dib.hpp"
#include "metafile/painter.hpp"

namespace deckforge::render::metafile {
namespace {

// Raster operations.
enum Rop : std::uint32_t {
    SrcCopy = 0x00CC0020, SrcAnd = 0x008800C6, SrcInvert = 0x00660046, SrcPaint = 0x00EE0086,
    PatCopy = 0x00F00021, Blackness = 0x00000042, Whiteness = 0x00FF0062,
};

// The source rectangle as left, top, width, height with the top counted
// from the image's top row; the whole image when the record gives none.
Box top_down_source(const DibHeader& header, const BitmapOut& out) {
    const double width = header.width, height = header.height;
    const std::optional<Box>& source = out.source;
    if (!source || !(source->right > 0.0) || !(source->bottom > 0.0)) return {0.0, 0.0, width, height};
    const double top = header.bottom_up && out.source_from_bottom ? height - source->top - source->bottom : source->top;
    return {source->left, top, source->right, source->bottom};
}

std::optional<image::ImageRecord> decoded(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits,
                                          const DibHeader& header) {
    const std::string file = dib_image_file(info, bits, header);
    auto record = image::decode_image(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    if (!record || record->kind != 1) return std::nullopt;
    return std::move(*record);
}

std::size_t channels_of(const image::ImageRecord& record) { return record.colour == 0 ? 3 : 1; }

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

bool Painter::spend_pixels(std::uint64_t pixels) {
    if (pixels > pixels_left_) {
        findings_.budget_spent = true;
        return false;
    }
    pixels_left_ -= pixels;
    return true;
}

// The monochrome mask of a mask-and-picture pair: white where the picture
// leaves what is below, black where it shows.
void Painter::keep_mask(const BitmapOut& out) {
    mask_.reset();
    const std::optional<DibHeader> header = read_dib_header(out.info);
    if (!header || !spend_pixels(std::uint64_t{header->width} * header->height)) return;
    const std::optional<image::ImageRecord> record = decoded(out.info, out.bits, *header);
    if (!record) return;
    const std::size_t channels = channels_of(*record);
    const std::size_t pixels = std::size_t{record->width} * record->height;
    if (record->data.size() < pixels * channels) return;
    PendingMask mask{out.origin, out.extent, top_down_source(*header, out), record->width, record->height,
                     std::string(pixels, '\0')};
    for (std::size_t i = 0; i < pixels; ++i) {
        mask.clear[i] = static_cast<std::uint8_t>(record->data[i * channels]) > 127 ? 1 : 0;
    }
    mask_ = std::move(mask);
}

// The alpha plane the record's blend gives the decoded image, top row
// first; empty when every pixel is opaque. Premultiplied colours are
// divided back out.
std::string Painter::alpha_of(const BitmapOut& out, const image::ImageRecord& record) {
    const std::size_t width = record.width, height = record.height, pixels = width * height;
    const std::size_t channels = channels_of(record);
    if (record.data.size() < pixels * channels) return {};
    std::string alpha;
    if (out.pixel_alpha) {
        const std::optional<DibHeader> header = read_dib_header(out.info);
        const std::size_t stride = width * 4;
        if (!header || header->width != width || header->height != height || out.bits.size() < stride * height) return {};
        alpha.assign(pixels, '\0');
        bool any = false;
        for (std::size_t y = 0; y < height; ++y) {
            const std::size_t row = header->bottom_up ? height - 1 - y : y;
            for (std::size_t x = 0; x < width; ++x) {
                alpha[y * width + x] = static_cast<char>(out.bits[row * stride + x * 4 + 3]);
                any = any || alpha[y * width + x] != 0;
            }
        }
        // A bitmap whose alpha bytes are all zero carries no alpha at all.
        if (!any) return {};
    } else if (out.transparent_colour) {
        const std::uint32_t key = *out.transparent_colour;
        const std::uint8_t r = key & 0xFF, g = (key >> 8) & 0xFF, b = (key >> 16) & 0xFF;
        alpha.assign(pixels, static_cast<char>(0xFF));
        for (std::size_t i = 0; i < pixels; ++i) {
            const auto* at = reinterpret_cast<const std::uint8_t*>(record.data.data()) + i * channels;
            const bool keyed = channels == 3 ? at[0] == r && at[1] == g && at[2] == b : at[0] == r && r == g && g == b;
            if (keyed) alpha[i] = '\0';
        }
    } else if (mask_ && mask_->origin == out.origin && mask_->extent == out.extent) {
        const std::optional<DibHeader> header = read_dib_header(out.info);
        if (!header) return {};
        const Box source = top_down_source(*header, out);
        alpha.assign(pixels, static_cast<char>(0xFF));
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                const double mx = mask_->source.left + (static_cast<double>(x) - source.left);
                const double my = mask_->source.top + (static_cast<double>(y) - source.top);
                if (mx < 0 || my < 0 || mx >= mask_->width || my >= mask_->height) continue;
                if (mask_->clear[static_cast<std::size_t>(my) * mask_->width + static_cast<std::size_t>(mx)] != 0) {
                    alpha[y * width + x] = '\0';
                }
            }
        }
    }
    return alpha;
}

void Painter::bitmap(const BitmapOut& out) {
    if (out.rop == SrcAnd) return keep_mask(out);
    const bool masked = mask_ && (out.rop == SrcInvert || out.rop == SrcPaint);
    if (out.rop != SrcCopy && !masked) findings_.approximated = true;
    const std::optional<DibHeader> header = read_dib_header(out.info);
    if (!header || header->width == 0 || header->height == 0) {
        ++findings_.bitmaps_dropped;
        mask_.reset();
        return;
    }
    if (!spend_pixels(std::uint64_t{header->width} * header->height)) return mask_.reset();

    const typeset::Affine m = dc_.to_device();
    const Point origin = apply(m, out.origin);
    const typeset::Affine place{m.a * out.extent.x, m.b * out.extent.x, m.c * out.extent.y,
                                m.d * out.extent.y, origin.x, origin.y};
    if (!bounded_affine(place)) {
        mask_.reset();
        return damaged();
    }
    if (!canvas_.fits(8)) {
        findings_.budget_spent = true;
        return mask_.reset();
    }

    const std::string file = dib_image_file(out.info, out.bits, *header);
    const std::optional<std::uint32_t> image = typeset::add_image(
        document_, std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
    if (!image) {
        ++findings_.bitmaps_dropped;
        return mask_.reset();
    }
    image::ImageRecord& record = document_.images()[*image];
    if (record.kind == 1) {
        std::string alpha = alpha_of(out, record);
        if (out.pixel_alpha && !alpha.empty()) {
            const std::size_t channels = channels_of(record);
            for (std::size_t i = 0; i < alpha.size(); ++i) {
                const auto a = static_cast<std::uint8_t>(alpha[i]);
                for (std::size_t c = 0; c < channels && a != 0; ++c) {
                    auto& sample = reinterpret_cast<std::uint8_t&>(record.data[i * channels + c]);
                    sample = static_cast<std::uint8_t>(std::min(255, (sample * 255 + a / 2) / a));
                }
            }
        }
        if (!alpha.empty()) record.alpha = std::move(alpha);
    }
    mask_.reset();

    // The unit square is the destination; the whole image is laid so that
    // the source rectangle covers it, and cut to it.
    typeset::draw::Group group;
    group.transform = place;
    typeset::draw::Image drawn{*image, 0.0, 0.0, 1.0, 1.0, out.opacity};
    const Box source = top_down_source(*header, out);
    const double width = header->width, height = header->height;
    if (source != Box{0.0, 0.0, width, height} && source.right > 0.0 && source.bottom > 0.0) {
        drawn = {*image, -source.left / source.right, -source.top / source.bottom, width / source.right,
                 height / source.bottom, out.opacity};
        group.clip = rectangle_figure({0.0, 0.0, 1.0, 1.0});
    }
    group.children.emplace_back(drawn);
    for (const Point corner : {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{1, 1}}) canvas_.cover(apply(place, corner));
    add(std::move(group), 8);
}

}  // namespace deckforge::render::metafile
