// Resolved paragraphs to the paragraph blocks of the text flow: alignment,
// spacing, indents, bullets and automatic numbers, and styled runs. Shared
// by text bodies and table cells.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pdf-typeset/flow.hpp"
#include "ppt-core/resolve_slide.hpp"
#include "render_state.hpp"

namespace deckforge::render {

// The running automatic numbers of one text body, indexed by paragraph
// level. Each text body and each table cell starts with an empty list.
using NumberCounters = std::vector<std::uint32_t>;

// The size of a run that sets none, in points.
constexpr double default_run_size = 18.0;

// Where a body's runs are drawn: the box a gradient text fill spans (page
// points) and the shadow runs cast when they set none of their own.
struct RunSurroundings {
    PlacedBox frame;
    std::optional<ResolvedShadow> shadow;
};

// Without surroundings a gradient text is drawn in its first colour.
std::vector<typeset::ParagraphBlock> build_paragraphs(const std::vector<ResolvedParagraph>& paragraphs,
                                                      NumberCounters& counters,
                                                      const RunSurroundings* surroundings = nullptr);

// Raises one FeatureDegraded per export when a paragraph lost tab stops
// because its file listed more than are kept.
void report_dropped_tab_stops(RenderState& state, const std::vector<ResolvedParagraph>& paragraphs);

}  // namespace deckforge::render
