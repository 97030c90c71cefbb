#include "background.hpp"

#include <span>
#include <string>
#include <variant>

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
        const std::string key = "bg::" + picture.media_name;
        auto cached = state.image_cache.find(key);
        if (cached == state.image_cache.end()) {
            CachedImage entry;
            const auto media = state.media ? state.media->find(picture.media_name) : MediaMap::const_iterator{};
            if (!state.media || media == state.media->end()) {
                state.degradations.push_back(
                    {typeset::degrade::ImageDropped{"background media '" + picture.media_name + "' not found"}});
            } else {
                const auto& bytes = media->second;
                // A failed registration has reported itself in the document.
                if (auto index = typeset::add_image(
                        context, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))) {
                    entry = {true, *index};
                }
            }
            cached = state.image_cache.emplace(key, entry).first;
        }
        if (cached->second.registered) {
            items.emplace_back(typeset::draw::Image{cached->second.index, 0, 0, width, height});
        }
    }
};

}  // namespace

void render_background(typeset::DocumentContext& context, RenderState& state, const ResolvedBackground& background,
                       double page_width, double page_height, Items& items) {
    std::visit(Draw{context, state, page_width, page_height, items}, background);
}

}  // namespace deckforge::render
