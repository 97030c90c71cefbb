#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image_cache.hpp"
#include "percent.hpp"
#include "picture_fill.hpp"
#include "shadow.hpp"
#include "shape_outline.hpp"
#include "shape_renderers.hpp"
#include "stroke.hpp"
#include "transform.hpp"

namespace deckforge::render {
namespace {

// A visible fraction at or below the double epsilon would blow the image up
// without bound; such a crop is ignored.
constexpr double smallest_visible_fraction = 2.220446049250313e-16;

// Tiles are laid at the picture's size at 96 pixels to the inch.
constexpr double points_per_pixel = 72.0 / 96.0;
// A tiny picture would need a tile per point of the page; past this many
// tiles the picture is stretched instead.
constexpr double most_tiles = 4096.0;

std::uint8_t luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// The image in grey, or in black and white about the threshold, registered
// once beside the coloured one under its own key. A JPEG is passed through
// undecoded, so it keeps its colours.
std::optional<std::uint32_t> toned_image(typeset::DocumentContext& context, RenderState& state, std::uint32_t image,
                                         const std::string& key, const BlipTone& tone) {
    if (!tone.grayscale && !tone.bi_level) return image;
    const std::string toned_key = (tone.bi_level ? "bilevel:" + std::to_string(*tone.bi_level) : "gray") + "::" + key;
    if (const auto cached = state.image_cache.find(toned_key); cached != state.image_cache.end()) {
        return cached->second.index;
    }
    image::ImageRecord toned = context.images()[image];
    const std::size_t pixels = static_cast<std::size_t>(toned.width) * toned.height;
    const std::size_t channels = toned.colour == 0 ? 3 : 1;
    if (toned.kind != 1 || toned.data.size() < pixels * channels) {
        report_feature_once(state, "blip-tone", "grey or black-and-white picture drawn in its colours");
        state.image_cache.emplace(toned_key, CachedImage{true, image});
        return image;
    }
    std::string grey(pixels, '\0');
    const auto* samples = reinterpret_cast<const std::uint8_t*>(toned.data.data());
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* at = samples + i * channels;
        std::uint8_t value = channels == 3 ? luma(at[0], at[1], at[2]) : at[0];
        if (tone.bi_level) value = value * 100000.0 >= *tone.bi_level * 255.0 ? 255 : 0;
        grey[i] = static_cast<char>(value);
    }
    toned.colour = 1;
    toned.data = std::move(grey);
    auto& images = context.images();
    images.push_back(std::move(toned));
    const auto index = static_cast<std::uint32_t>(images.size() - 1);
    state.image_cache.emplace(toned_key, CachedImage{true, index});
    return index;
}

// Pictures are cached by media name, or by relationship id when the
// relationship names no media.
std::optional<std::uint32_t> picture_image(typeset::DocumentContext& context, RenderState& state,
                                           const ResolvedPicture& picture) {
    const std::string& key = picture.media_name ? *picture.media_name : picture.rel_id;
    return cached_image(context, state, key, picture.media_name ? &*picture.media_name : nullptr,
                        [&] { return "media '" + key + "' not found in package"; });
}

// A stretch fill rectangle moves each edge inwards by its fraction of the box.
PlacedBox stretched(const PlacedBox& box, const std::optional<std::array<std::int32_t, 4>>& fill_rect) {
    if (!fill_rect) return box;
    const auto& [l, t, r, b] = *fill_rect;
    const double w = box.width();
    const double h = box.height();
    return {box.x0 + fraction_of(l) * w, box.y0 + fraction_of(t) * h, box.x1 - fraction_of(r) * w,
            box.y1 - fraction_of(b) * h};
}

// A source rectangle selects part of the image: the whole image is drawn
// larger, so that the selected part covers the target, and clipped to it.
typeset::DrawItem picture_item(std::uint32_t image, const PlacedBox& target,
                               const std::optional<std::array<std::int32_t, 4>>& crop, double opacity) {
    typeset::draw::Image whole{image, target.x0, target.y0, target.width(), target.height(), opacity};
    if (!crop || *crop == std::array<std::int32_t, 4>{0, 0, 0, 0}) return whole;
    const auto& [l, t, r, b] = *crop;
    const double lead_x = fraction_of(l);
    const double lead_y = fraction_of(t);
    const double visible_x = 1.0 - lead_x - fraction_of(r);
    const double visible_y = 1.0 - lead_y - fraction_of(b);
    if (!(visible_x > smallest_visible_fraction && visible_y > smallest_visible_fraction)) return whole;

    const double full_w = target.width() / visible_x;
    const double full_h = target.height() / visible_y;
    typeset::draw::Group group;
    group.children.push_back(
        typeset::draw::Image{image, target.x0 - lead_x * full_w, target.y0 - lead_y * full_h, full_w, full_h, opacity});
    group.clip = box_outline(target);
    return group;
}

}  // namespace

std::optional<PictureLayer> picture_layer(typeset::DocumentContext& context, RenderState& state,
                                          const ResolvedPictureFill& fill) {
    const std::string& key = fill.media_name;
    auto image = cached_image(context, state, key, &key, [&] { return "media '" + key + "' not found in package"; });
    if (image) image = toned_image(context, state, *image, key, fill.tone);
    if (!image) return std::nullopt;
    const image::ImageRecord& record = context.images()[*image];
    return PictureLayer{*image, record.width, record.height, &fill};
}

typeset::DrawItem picture_layer_item(const PictureLayer& layer, const PlacedBox& box,
                                     std::vector<typeset::PathSegment> clip, const Placement& placement) {
    const ResolvedPictureFill& fill = *layer.fill;
    typeset::draw::Group group;
    if (fill.tile) {
        const double tile_w = layer.pixels_wide * points_per_pixel * placement.scale * fill.tile_scale_x;
        const double tile_h = layer.pixels_high * points_per_pixel * placement.scale * fill.tile_scale_y;
        if (auto tiles = image_tiles(layer.image, tile_w, tile_h, box.x0 + placement.length(fill.tile_offset_x),
                                     box.y0 + placement.length(fill.tile_offset_y), box, fill.opacity)) {
            group.children = std::move(*tiles);
        }
    }
    if (group.children.empty()) {
        group.children.push_back(picture_item(layer.image, stretched(box, fill.fill_rect), fill.crop, fill.opacity));
    }
    group.clip = std::move(clip);
    return group;
}

std::vector<typeset::PathSegment> filled_area(const ShapeOutline& outline) {
    std::vector<typeset::PathSegment> out;
    for (const OutlinePath& part : outline.paths) {
        if (part.fill != geometry::PathFill::None) out.insert(out.end(), part.segments.begin(), part.segments.end());
    }
    return out;
}

std::optional<Items> image_tiles(std::uint32_t image, double tile_w, double tile_h, double x, double y,
                                 const PlacedBox& area, double opacity) {
    if (!(tile_w > 0.0) || !(tile_h > 0.0)) return std::nullopt;
    // The tile through (x, y) that starts at or before the area's corner.
    const double first_x = x - std::ceil((x - area.x0) / tile_w) * tile_w;
    const double first_y = y - std::ceil((y - area.y0) / tile_h) * tile_h;
    const double across = std::ceil((area.x1 - first_x) / tile_w);
    const double down = std::ceil((area.y1 - first_y) / tile_h);
    if (!(across * down <= most_tiles) || !(across > 0.0) || !(down > 0.0)) return std::nullopt;
    Items out;
    for (double row = 0; row < down; ++row) {
        for (double column = 0; column < across; ++column) {
            out.push_back(typeset::draw::Image{image, first_x + column * tile_w, first_y + row * tile_h, tile_w, tile_h,
                                               opacity});
        }
    }
    return out;
}

// A picture with a geometry other than its rectangle is cut to the
// geometry's filled area; its line is stroked over it.
void render_picture(typeset::DocumentContext& context, RenderState& state, const ResolvedPicture& picture,
                    const Placement& placement, Items& items) {
    if (!picture.transform.frame) return;
    std::optional<std::uint32_t> image = picture_image(context, state, picture);
    if (image) image = toned_image(context, state, *image, picture.media_name.value_or(picture.rel_id), picture.tone);
    if (!image) return;
    const PlacedBox box = placed_box(*picture.transform.frame, placement);
    Items drawn;
    drawn.push_back(picture_item(*image, stretched(box, picture.fill_rect), picture.crop, picture.opacity));
    const Geometry& geometry = picture.geometry;
    const bool cut = geometry.custom || (geometry.preset && *geometry.preset != "rect");
    // Traced once for the shadow, the cut and the line alike.
    std::optional<ShapeOutline> outline;
    if (picture.shadow || cut || picture.line) {
        outline = shape_outline(geometry, "rect", box, emu_per_point / placement.scale);
    }
    if (picture.shadow) append_shadow(items, *outline, true, std::nullopt, *picture.shadow, picture.transform, placement);
    if (cut || picture.line) {
        if (auto area = filled_area(*outline); cut && !area.empty()) {
            typeset::draw::Group clipped;
            clipped.children = std::move(drawn);
            clipped.clip = std::move(area);
            drawn = Items{std::move(clipped)};
        }
        if (picture.line) {
            const typeset::PathStroke stroke = build_stroke(*picture.line, placement.scale);
            for (OutlinePath& part : outline->paths) {
                if (part.stroke && !part.segments.empty()) {
                    drawn.emplace_back(typeset::draw::Path{std::move(part.segments), stroke, std::nullopt});
                }
            }
        }
    }
    append_rotated(items, std::move(drawn), (box.x0 + box.x1) / 2.0, (box.y0 + box.y1) / 2.0, picture.transform);
}

}  // namespace deckforge::render
