/*
 * Flattens paragraph text and splits a loaded PresentationModel into shared, immutable pieces that
 * the exports can hold independently.
 */
#include "ppt-core/model.hpp"

#include "ppt-core/graphic_parts.hpp"

namespace deckforge {

std::string paragraph_text(const Paragraph& paragraph) {
    std::string text;
    for (const auto& run : paragraph.runs) text += run.text;
    return text;
}

std::string paragraphs_text(const std::vector<Paragraph>& paragraphs) {
    std::string text;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        // An empty paragraph still adds its line, so the result has one line per paragraph.
        if (i > 0) text += '\n';
        for (const auto& run : paragraphs[i].runs) text += run.text;
    }
    return text;
}

SharedPresentation share_model(PresentationModel&& model) {
    SharedPresentation shared;
    shared.slide_data = std::make_shared<const SlideData>(SlideData{std::move(model.slides), model.slide_size});
    shared.media = std::make_shared<const MediaMap>(std::move(model.media));
    // Hand-built models have none; the exports then find no chart or diagram.
    shared.graphic_parts =
        model.graphic_parts ? std::move(model.graphic_parts) : std::make_shared<const GraphicParts>();
    // Created after graphic_parts is set, so it shares that very object, including the empty
    // default.
    shared.render_context = std::make_shared<const LazyRenderContext>(
        std::move(model.render_sources), std::move(model.default_text_style), shared.graphic_parts);
    return shared;
}

}  // namespace deckforge
