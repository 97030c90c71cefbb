// Category and value axes of the plots that have them: which plots share
// which pair of axes, the room their labels and titles take around the
// plot, and their lines, gridlines, tick labels and titles.
#pragma once

#include <string>
#include <vector>

#include "plots.hpp"

namespace deckforge::render::chart {

struct AxisGroup {
    const model::Axis* category = nullptr;  // the x value axis of scatter and bubble plots
    const model::Axis* value = nullptr;
    std::vector<const model::Plot*> plots;
    bool horizontal = false;  // bars along x
    bool xy = false;          // x is a value axis
    std::size_t count = 0;    // categories
    std::vector<std::string> labels;
    AxisScale value_scale;
    AxisScale x_scale;
    std::string value_format = "General";
    std::string x_format = "General";
};

// The groups of the chart's plots drawn on axes, the primary first; their
// scales chosen from the data. Pies, doughnuts and radars are in none.
std::vector<AxisGroup> axis_groups(Canvas& canvas);

// The plot's box in `area`, less the room tick labels and axis titles take
// (none when `inner` says the area is the plot's own box already).
PlacedBox plan_axes(Canvas& canvas, const std::vector<AxisGroup>& groups, const PlacedBox& area, bool inner);

PlotFrame frame_of(const AxisGroup& group, const PlacedBox& plot);

void draw_gridlines(Canvas& canvas, const AxisGroup& group, const PlotFrame& frame);
// Axis lines, tick labels and axis titles.
void draw_axes(Canvas& canvas, const AxisGroup& group, const PlotFrame& frame);

}  // namespace deckforge::render::chart
