#include "ppt-core/model.hpp"

namespace deckforge {

SharedPresentation share_model(PresentationModel&& model) {
    SharedPresentation shared;
    shared.slide_data = std::make_shared<const SlideData>(SlideData{std::move(model.slides), model.slide_size});
    shared.media = std::make_shared<const MediaMap>(std::move(model.media));
    shared.render_context = std::make_shared<const RenderContext>(
        RenderContext{std::move(model.layouts), std::move(model.masters), std::move(model.themes),
                      std::move(model.default_text_style)});
    return shared;
}

}  // namespace deckforge
