#include "slide_page.hpp"

#include "background.hpp"
#include "shape_dispatch.hpp"

namespace deckforge::render {
namespace {

// The 4:3 default canvas, 10 x 7.5 inches.
constexpr PageSize fallback_page{720.0, 540.0};

}  // namespace

PageSize page_size(const SlideSize& size) {
    if (size.cx <= 0 || size.cy <= 0) return fallback_page;
    return {static_cast<double>(size.cx) / emu_per_point, static_cast<double>(size.cy) / emu_per_point};
}

typeset::DrawPage render_slide(typeset::DocumentContext& context, RenderState& state, const ResolvedSlide& slide,
                               const PageSize& size) {
    typeset::DrawPage page;
    page.width = size.width;
    page.height = size.height;
    render_background(context, state, slide.background, size.width, size.height, page.items);
    for (const auto& shape : slide.shapes) render_shape(context, state, shape, Placement{}, page.items);
    return page;
}

}  // namespace deckforge::render
