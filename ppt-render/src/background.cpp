#include "background.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "fill.hpp"
#include "image_cache.hpp"
#include "picture_fill.hpp"
#include "shape_outline.hpp"

namespace deckforge::render {
namespace {

// Tiles are laid at the picture's size at 96 pixels to the inch.
constexpr double points_per_pixel = 72.0 / 96.0;

// Copies of the image from the top-left corner, clipped to the page.
std::optional<typeset::DrawItem> tiled(std::uint32_t image, const image::ImageRecord& record, double width,
                                       double height) {
    const PlacedBox page{0, 0, width, height};
    auto tiles = image_tiles(image, record.width * points_per_pixel, record.height * points_per_pixel, 0, 0, page);
    if (!tiles) return std::nullopt;
    typeset::draw::Group group;
    group.children = std::move(*tiles);
    group.clip = box_outline(page);
    return group;
}

struct Draw {
    typeset::DocumentContext& context;
    RenderState& state;
    double width, height;
    Items& items;

    void operator()(const NoResolvedBackground&) const {}

    void operator()(const SolidBackground& solid) const {
        items.emplace_back(
            typeset::draw::FillRect{0, 0, width, height, page_rgb(solid.color.r, solid.color.g, solid.color.b)});
    }

    void operator()(const GradientBackground& gradient) const { page_filled(gradient.gradient); }

    void operator()(const PatternBackground& pattern) const { page_filled(pattern.pattern); }

    // The page's rectangle in a fill laid over the whole page.
    void page_filled(const ResolvedFill& fill) const {
        const PlacedBox page{0, 0, width, height};
        auto paint = path_fill(state, fill, page);
        if (!paint) return;
        items.emplace_back(typeset::draw::Path{box_outline(page), std::nullopt, std::move(*paint)});
    }

    void operator()(const PictureBackgroundRef& picture) const {
        const auto index = cached_image(context, state, "bg::" + picture.media_name, &picture.media_name, [&] {
            return "background media '" + picture.media_name + "' not found";
        });
        if (!index) return;
        if (picture.tile) {
            if (auto tiles = tiled(*index, context.images()[*index], width, height)) {
                items.push_back(std::move(*tiles));
                return;
            }
        }
        items.emplace_back(typeset::draw::Image{*index, 0, 0, width, height});
    }
};

}  // namespace

void render_background(typeset::DocumentContext& context, RenderState& state, const ResolvedBackground& background,
                       double page_width, double page_height, Items& items) {
    std::visit(Draw{context, state, page_width, page_height, items}, background);
}

}  // namespace deckforge::render
