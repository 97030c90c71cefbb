#include "background.hpp"

#include <string>
#include <variant>

#include "image_cache.hpp"

namespace deckforge::render {
namespace {

struct Draw {
    typeset::DocumentContext& context;
    RenderState& state;
    double width, height;
    Items& items;

    void operator()(const NoResolvedBackground&) const {}

    void operator()(const SolidBackground& solid) const {
        if (solid.from_gradient) state.degradations.push_back({typeset::degrade::GradientDegraded{"bgFill"}});
        items.emplace_back(
            typeset::draw::FillRect{0, 0, width, height, page_rgb(solid.color.r, solid.color.g, solid.color.b)});
    }

    void operator()(const PictureBackgroundRef& picture) const {
        const auto index = cached_image(context, state, "bg::" + picture.media_name, &picture.media_name, [&] {
            return "background media '" + picture.media_name + "' not found";
        });
        if (index) items.emplace_back(typeset::draw::Image{*index, 0, 0, width, height});
    }
};

}  // namespace

void render_background(typeset::DocumentContext& context, RenderState& state, const ResolvedBackground& background,
                       double page_width, double page_height, Items& items) {
    std::visit(Draw{context, state, page_width, page_height, items}, background);
}

}  // namespace deckforge::render
