#include "background.hpp"

#include <string>
#include <utility>
#include <variant>

#include "fill.hpp"
#include "picture_fill.hpp"
#include "shape_outline.hpp"

namespace deckforge::render {
namespace {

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

    // Laid over the page as a picture fill over a shape's box; tiles are
    // clipped to the page.
    void operator()(const PictureBackgroundRef& picture) const {
        const auto layer = picture_layer(context, state, picture.fill);
        if (!layer) return;
        const PlacedBox page{0, 0, width, height};
        Items laid = picture_layer_items(*layer, page, Placement{});
        if (laid.size() == 1) {
            items.push_back(std::move(laid.front()));
            return;
        }
        typeset::draw::Group group;
        group.children = std::move(laid);
        group.clip = box_outline(page);
        items.emplace_back(std::move(group));
    }
};

}  // namespace

void render_background(typeset::DocumentContext& context, RenderState& state, const ResolvedBackground& background,
                       double page_width, double page_height, Items& items) {
    std::visit(Draw{context, state, page_width, page_height, items}, background);
}

}  // namespace deckforge::render
