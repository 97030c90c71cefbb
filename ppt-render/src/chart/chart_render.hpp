// Charts drawn from their chart part's cached values: the entry point the
// graphic frame renderer calls.
#pragma once

#include "pdf-typeset/context.hpp"
#include "ppt-core/chart.hpp"
#include "ppt-core/model.hpp"
#include "render_state.hpp"

namespace deckforge::render {

// A chart as a slide shows it: the chart and the slide's colours.
struct ChartScene {
    const deckforge::chart::ChartSpace* chart = nullptr;
    ColorMap color_map;
    const Theme* theme = nullptr;
};

// Draws the chart into `box` (page points; `scale` is the placement's, which
// line widths and text sizes follow). False, with a degradation naming the
// chart type, when the chart holds a type that is not drawn or nothing to
// draw: the caller keeps the frame's placeholder box.
bool render_chart(typeset::DocumentContext& context, RenderState& state, const ChartScene& scene,
                  const PlacedBox& box, double scale, Items& items);

}  // namespace deckforge::render
