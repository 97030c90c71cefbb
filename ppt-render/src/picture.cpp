#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "image_cache.hpp"
#include "percent.hpp"
#include "shape_outline.hpp"
#include "shape_renderers.hpp"
#include "transform.hpp"

namespace deckforge::render {
namespace {

// A visible fraction at or below the double epsilon would blow the image up
// without bound; such a crop is ignored.
constexpr double smallest_visible_fraction = 2.220446049250313e-16;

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

void render_picture(typeset::DocumentContext& context, RenderState& state, const ResolvedPicture& picture,
                    const Placement& placement, Items& items) {
    if (!picture.transform.frame) return;
    const std::optional<std::uint32_t> image = picture_image(context, state, picture);
    if (!image) return;
    const PlacedBox box = placed_box(*picture.transform.frame, placement);
    Items drawn;
    drawn.push_back(picture_item(*image, stretched(box, picture.fill_rect), picture.crop, picture.opacity));
    append_rotated(items, std::move(drawn), (box.x0 + box.x1) / 2.0, (box.y0 + box.y1) / 2.0, picture.transform);
}

}  // namespace deckforge::render
