#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "angles.hpp"
#include "image_cache.hpp"
#include "metafile/metafile.hpp"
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
// Near what photo editors save at: no artefacts a reader of the page sees.
constexpr int toned_jpeg_quality = 90;

std::uint8_t luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<std::uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// Where the toned copy is cached: the tone's values ahead of the picture's
// own key, so that every picture and tone pair is decoded and written once.
std::string tone_key(const ResolvedTone& tone, const std::string& key) {
    std::string out = tone.bi_level ? "bilevel:" + std::to_string(*tone.bi_level) : "gray";
    if (tone.duotone) {
        for (const ResolvedColor& color : *tone.duotone) {
            out += ':' + std::to_string(color.r) + ',' + std::to_string(color.g) + ',' + std::to_string(color.b);
        }
    }
    return out + "::" + key;
}

// Grey samples (or 0 and 255 about the threshold) to the output pixels: one
// grey sample each, or the duotone's dark colour blended towards its light
// one as the grey rises.
std::string toned_samples(const std::uint8_t* samples, std::size_t pixels, std::size_t channels,
                          const ResolvedTone& tone) {
    std::string out(tone.duotone ? pixels * 3 : pixels, '\0');
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* at = samples + i * channels;
        std::uint8_t value = channels == 3 ? luma(at[0], at[1], at[2]) : at[0];
        if (tone.bi_level) value = value * 100000.0 >= *tone.bi_level * 255.0 ? 255 : 0;
        if (!tone.duotone) {
            out[i] = static_cast<char>(value);
            continue;
        }
        const auto& [dark, light] = *tone.duotone;
        const auto mix = [value](std::uint8_t from, std::uint8_t to) {
            return static_cast<char>((from * (255 - value) + to * value + 127) / 255);
        };
        out[i * 3] = mix(dark.r, light.r);
        out[i * 3 + 1] = mix(dark.g, light.g);
        out[i * 3 + 2] = mix(dark.b, light.b);
    }
    return out;
}

// The image in grey, in black and white about the threshold, or in a
// duotone's two colours, registered once beside the coloured one under its
// own key. A JPEG, otherwise passed through, is decoded for it.
std::optional<std::uint32_t> toned_image(typeset::DocumentContext& context, RenderState& state, std::uint32_t image,
                                         const std::string& key, const ResolvedTone& tone) {
    if (tone.duotone_unread) {
        report_feature_once(state, "duotone", "duotone other than two colours; picture drawn in its colours");
    }
    if (!tone.grayscale && !tone.bi_level && !tone.duotone) return image;
    const std::string toned_key = tone_key(tone, key);
    if (const auto cached = state.image_cache.find(toned_key); cached != state.image_cache.end()) {
        return cached->second.index;
    }
    auto toned = image::raw_pixels(context.images()[image]);
    const std::size_t pixels = toned ? static_cast<std::size_t>(toned->width) * toned->height : 0;
    const std::size_t channels = toned && toned->colour == 0 ? 3 : 1;
    if (!toned || toned->data.size() < pixels * channels) {
        report_feature_once(state, "blip-tone", "grey, black-and-white or duotone picture drawn in its colours");
        state.image_cache.emplace(toned_key, CachedImage{true, image});
        return image;
    }
    toned->data =
        toned_samples(reinterpret_cast<const std::uint8_t*>(toned->data.data()), pixels, channels, tone);
    toned->colour = tone.duotone ? 0 : 1;
    // A photo stays a JPEG, far smaller and quicker to write than its
    // pixels; black and white keeps its hard edges as pixels.
    if (context.images()[image].kind == 0 && !tone.bi_level) {
        if (auto encoded = image::jpeg_encoded(*toned, toned_jpeg_quality)) toned = std::move(encoded);
    }
    auto& images = context.images();
    images.push_back(std::move(*toned));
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

// A source rectangle selects part of the picture: the whole picture is
// drawn larger, over the box this returns, so that the selected part covers
// the target, and clipped to it. Nothing when no crop applies.
std::optional<PlacedBox> uncropped_box(const PlacedBox& target, const std::optional<std::array<std::int32_t, 4>>& crop) {
    if (!crop || *crop == std::array<std::int32_t, 4>{0, 0, 0, 0}) return std::nullopt;
    const auto& [l, t, r, b] = *crop;
    const double lead_x = fraction_of(l);
    const double lead_y = fraction_of(t);
    const double visible_x = 1.0 - lead_x - fraction_of(r);
    const double visible_y = 1.0 - lead_y - fraction_of(b);
    if (!(visible_x > smallest_visible_fraction && visible_y > smallest_visible_fraction)) return std::nullopt;
    const double full_w = target.width() / visible_x;
    const double full_h = target.height() / visible_y;
    const double x0 = target.x0 - lead_x * full_w, y0 = target.y0 - lead_y * full_h;
    return PlacedBox{x0, y0, x0 + full_w, y0 + full_h};
}

typeset::DrawItem picture_item(std::uint32_t image, const PlacedBox& target,
                               const std::optional<std::array<std::int32_t, 4>>& crop, double opacity) {
    const std::optional<PlacedBox> whole = uncropped_box(target, crop);
    if (!whole) return typeset::draw::Image{image, target.x0, target.y0, target.width(), target.height(), opacity};
    typeset::draw::Group group;
    group.children.push_back(typeset::draw::Image{image, whole->x0, whole->y0, whole->width(), whole->height(), opacity});
    group.clip = box_outline(target);
    return group;
}

// The picture's media when it is a metafile, which is drawn, not decoded.
const std::string* metafile_media(const RenderState& state, const std::optional<std::string>& media_name) {
    if (!media_name || state.media == nullptr) return nullptr;
    const auto found = state.media->find(*media_name);
    if (found == state.media->end()) return nullptr;
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(found->second.data()), found->second.size());
    return metafile::is_metafile(bytes) ? &found->second : nullptr;
}

// Draws a metafile's bytes into a box.
std::function<Items(const PlacedBox&)> metafile_drawing(typeset::DocumentContext& context, RenderState& state,
                                                        const std::string& bytes) {
    return [&context, &state, &bytes](const PlacedBox& box) {
        return metafile::draw(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), box,
                              context, state);
    };
}

// A metafile drawn as vector items into the target, cropped as an image is.
Items metafile_items(const std::function<Items(const PlacedBox&)>& drawing, const PlacedBox& target,
                     const std::optional<std::array<std::int32_t, 4>>& crop) {
    const std::optional<PlacedBox> whole = uncropped_box(target, crop);
    Items drawn = drawing(whole.value_or(target));
    if (!whole || drawn.empty()) return drawn;
    typeset::draw::Group group;
    group.children = std::move(drawn);
    group.clip = box_outline(target);
    return Items{std::move(group)};
}

}  // namespace

std::optional<PictureLayer> picture_layer(typeset::DocumentContext& context, RenderState& state,
                                          const ResolvedPictureFill& fill) {
    const std::string& key = fill.media_name;
    if (const std::string* vector = metafile_media(state, key)) {
        PictureLayer layer{0, 0, 0, &fill};
        layer.drawing = metafile_drawing(context, state, *vector);
        return layer;
    }
    auto image = cached_image(context, state, key, &key, [&] { return "media '" + key + "' not found in package"; });
    if (image) image = toned_image(context, state, *image, key, fill.tone);
    if (!image) return std::nullopt;
    const image::ImageRecord& record = context.images()[*image];
    return PictureLayer{*image, record.width, record.height, &fill};
}

namespace {

// Where a coordinate of the first tile lies for an alignment: at the start,
// centred, or ending at the end of the box's side.
double aligned(double start, double end, double tile, int side) {
    if (side < 0) return start;
    if (side > 0) return end - tile;
    return start + (end - start - tile) / 2.0;
}

// -1, 0 or 1: the alignment's left, middle or right; top, middle or bottom.
std::pair<int, int> align_sides(RectAlign align) {
    switch (align) {
    case RectAlign::TopLeft: return {-1, -1};
    case RectAlign::Top: return {0, -1};
    case RectAlign::TopRight: return {1, -1};
    case RectAlign::Left: return {-1, 0};
    case RectAlign::Center: return {0, 0};
    case RectAlign::Right: return {1, 0};
    case RectAlign::BottomLeft: return {-1, 1};
    case RectAlign::Bottom: return {0, 1};
    case RectAlign::BottomRight: return {1, 1};
    }
    return {-1, -1};
}

}  // namespace

Items picture_layer_items(const PictureLayer& layer, const PlacedBox& box, const Placement& placement) {
    const ResolvedPictureFill& fill = *layer.fill;
    if (layer.drawing) return metafile_items(layer.drawing, stretched(box, fill.fill_rect), fill.crop);
    if (fill.tile) {
        const double tile_w = layer.pixels_wide * points_per_pixel * placement.scale * fill.tile_scale_x;
        const double tile_h = layer.pixels_high * points_per_pixel * placement.scale * fill.tile_scale_y;
        // Aligned after scaling, then offset.
        const auto [side_x, side_y] = align_sides(fill.tile_align);
        const double x = aligned(box.x0, box.x1, tile_w, side_x) + placement.length(fill.tile_offset_x);
        const double y = aligned(box.y0, box.y1, tile_h, side_y) + placement.length(fill.tile_offset_y);
        if (auto tiles = image_tiles(layer.image, tile_w, tile_h, x, y, box, fill.opacity, fill.tile_flip)) {
            if (!tiles->empty()) return std::move(*tiles);
        }
    }
    return Items{picture_item(layer.image, stretched(box, fill.fill_rect), fill.crop, fill.opacity)};
}

typeset::DrawItem picture_layer_item(const PictureLayer& layer, const PlacedBox& box,
                                     std::vector<typeset::PathSegment> clip, const Placement& placement) {
    typeset::draw::Group group;
    const SinCos turn = sin_cos_degrees(static_cast<double>(layer.rotation) / angle_units_per_degree);
    if (layer.fill->rot_with_shape || turn.sin == 0.0) {
        group.children = picture_layer_items(layer, box, placement);
    } else {
        // Upright over the box the turned shape covers, and turned back by
        // the shape's rotation; its flips, applied first, still mirror it.
        const double cx = (box.x0 + box.x1) / 2.0, cy = (box.y0 + box.y1) / 2.0;
        const double half_w = (std::abs(box.width() * turn.cos) + std::abs(box.height() * turn.sin)) / 2.0;
        const double half_h = (std::abs(box.width() * turn.sin) + std::abs(box.height() * turn.cos)) / 2.0;
        typeset::draw::Group upright;
        upright.children = picture_layer_items(layer, {cx - half_w, cy - half_h, cx + half_w, cy + half_h}, placement);
        const bool mirrored = layer.flip_h != layer.flip_v;
        upright.transform = rotation_flip_matrix(cx, cy, mirrored ? layer.rotation : -layer.rotation, false, false);
        group.children.emplace_back(std::move(upright));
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
                                 const PlacedBox& area, double opacity, TileFlip flip) {
    if (!(tile_w > 0.0) || !(tile_h > 0.0)) return std::nullopt;
    // The tile through (x, y) that starts at or before the area's corner,
    // `before_x` columns and `before_y` rows from the one at (x, y).
    const double before_x = std::ceil((x - area.x0) / tile_w);
    const double before_y = std::ceil((y - area.y0) / tile_h);
    const double first_x = x - before_x * tile_w;
    const double first_y = y - before_y * tile_h;
    const double across = std::ceil((area.x1 - first_x) / tile_w);
    const double down = std::ceil((area.y1 - first_y) / tile_h);
    if (!(across * down <= most_tiles) || !(across > 0.0) || !(down > 0.0)) return std::nullopt;
    const bool flip_x = flip == TileFlip::X || flip == TileFlip::XY;
    const bool flip_y = flip == TileFlip::Y || flip == TileFlip::XY;
    // Whether a column or row lies an odd number of steps from the one at (x, y).
    const auto odd = [](double index, double before) { return std::fmod(std::abs(index - before), 2.0) == 1.0; };
    Items out;
    for (double row = 0; row < down; ++row) {
        const bool mirror_y = flip_y && odd(row, before_y);
        for (double column = 0; column < across; ++column) {
            const bool mirror_x = flip_x && odd(column, before_x);
            // A negative extent draws the image from its far edge back:
            // mirrored within the same cell.
            const double left = first_x + column * tile_w, top = first_y + row * tile_h;
            out.push_back(typeset::draw::Image{image, mirror_x ? left + tile_w : left, mirror_y ? top + tile_h : top,
                                               mirror_x ? -tile_w : tile_w, mirror_y ? -tile_h : tile_h, opacity});
        }
    }
    return out;
}

// A picture with a geometry other than its rectangle is cut to the
// geometry's filled area; its line is stroked over it.
void render_picture(typeset::DocumentContext& context, RenderState& state, const ResolvedPicture& picture,
                    const Placement& placement, Items& items) {
    if (!picture.transform.frame) return;
    const PlacedBox box = placed_box(*picture.transform.frame, placement);
    Items drawn;
    if (const std::string* vector = metafile_media(state, picture.media_name)) {
        drawn = metafile_items(metafile_drawing(context, state, *vector), stretched(box, picture.fill_rect),
                               picture.crop);
    } else {
        std::optional<std::uint32_t> image = picture_image(context, state, picture);
        if (image) image = toned_image(context, state, *image, picture.media_name.value_or(picture.rel_id), picture.tone);
        if (!image) return;
        drawn.push_back(picture_item(*image, stretched(box, picture.fill_rect), picture.crop, picture.opacity));
    }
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
