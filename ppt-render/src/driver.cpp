// The PDF export: fonts for this export, one page per slide, then the
// document. Rendering never fails; only assembling the document can.
#include <string_view>
#include <utility>
#include <vector>

#include "ppt-core/resolve_slide.hpp"
#include "ppt-render/render.hpp"
#include "slide_page.hpp"

namespace deckforge::render {

CoreResult<RenderedPdf> render_presentation(const SlideData& slides, const MediaMap& media,
                                            const RenderContext& context,
                                            const std::map<std::string, std::string>& font_map,
                                            const RenderOptions& options) {
    double font_setup = 0.0;
    auto created = [&] {
        typeset::PhaseTimer timer(font_setup);
        auto made = typeset::create_document_context(typeset::build_platform(), true);
        if (made) typeset::apply_font_map(*made, font_map);
        return made;
    }();
    if (!created) return std::unexpected(CoreError::render(created.error().display()));
    typeset::DocumentContext document = std::move(*created);
    document.timings().font_setup = font_setup;

    const PageSize size = page_size(slides.slide_size);
    RenderState state;
    state.media = &media;

    std::vector<typeset::DrawPage> pages;
    pages.reserve(slides.slides.size());
    {
        // Images decoded on the way count as image work, not layout.
        const double images_before = document.timings().images;
        double walk = 0.0;
        {
            typeset::PhaseTimer timer(walk);
            for (std::size_t index = 0; index < slides.slides.size(); ++index) {
                if (slides.slides[index].hidden && !options.include_hidden) continue;
                const ResolvedSlide slide =
                    resolve_slide(context, slides.slides[index], index,
                                  [&state](std::string_view key) { return state.layer_forms.contains(key); });
                pages.push_back(render_slide(document, state, slide, size));
            }
        }
        document.timings().layout = walk - (document.timings().images - images_before);
    }

    auto finished = typeset::finish_document(std::move(document), pages);
    if (!finished) return std::unexpected(CoreError::render(finished.error().display()));
    RenderedPdf result{std::move(finished->pdf), std::move(finished->degradations), finished->timings};
    for (auto& degradation : state.degradations) result.degradations.push_back(std::move(degradation));
    return result;
}

}  // namespace deckforge::render
