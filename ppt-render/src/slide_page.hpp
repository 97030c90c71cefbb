// One resolved slide to one page description: background, then shapes in
// drawing order.
#pragma once

#include "pdf-typeset/context.hpp"
#include "pdf-typeset/page.hpp"
#include "ppt-core/model.hpp"
#include "ppt-core/resolve_slide.hpp"
#include "render_state.hpp"

namespace deckforge::render {

struct PageSize {
    double width = 0.0;
    double height = 0.0;
    friend bool operator==(const PageSize&, const PageSize&) = default;
};

// The canvas in points; 720 x 540 when either side is not positive.
PageSize page_size(const SlideSize& size);

typeset::DrawPage render_slide(typeset::DocumentContext& context, RenderState& state, const ResolvedSlide& slide,
                               const PageSize& size);

}  // namespace deckforge::render
