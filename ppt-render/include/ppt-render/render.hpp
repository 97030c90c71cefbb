// The slide renderer: a loaded presentation to a PDF, one page per slide,
// with the degradations collected on the way.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pdf-typeset/degradation.hpp"
#include "pdf-typeset/timings.hpp"
#include "ppt-core/core_error.hpp"
#include "ppt-core/model.hpp"

namespace deckforge::render {

struct RenderedPdf {
    std::string pdf;
    // The document's degradations first, then the renderer's, each in the
    // order raised.
    std::vector<typeset::Degradation> degradations;
    typeset::ExportTimings timings;
};

struct RenderOptions {
    // False leaves hidden slides (show="0") out of the document.
    bool include_hidden = true;
};

// font_map: requested family -> a font file path or a substitute family,
// applied in ascending key order. Fails only when the document cannot be
// assembled (kind Render, the page builder's message).
CoreResult<RenderedPdf> render_presentation(const SlideData& slides, const MediaMap& media,
                                            const RenderContext& context,
                                            const std::map<std::string, std::string>& font_map,
                                            const RenderOptions& options = {});

}  // namespace deckforge::render
