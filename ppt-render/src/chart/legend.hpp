// The chart's legend: its entries (series, or a varied series' points), its
// place beside the plot and its drawing.
#pragma once

#include <string>
#include <vector>

#include "chart_canvas.hpp"

namespace deckforge::render::chart {

struct LegendEntry {
    std::string text;
    ResolvedColor color;
    model::ShapeStyle style;
    bool line_key = false;  // a line with its marker rather than a filled box
    std::string marker = "none";
};

std::vector<LegendEntry> legend_entries(const Canvas& canvas);

struct LegendPlan {
    PlacedBox box;
    // The chart's area left to the plot once the legend has its place.
    PlacedBox rest;
    std::vector<std::vector<typeset::ParagraphBlock>> texts;
    std::vector<typeset::ContentSize> sizes;
    std::vector<std::pair<double, double>> origins;  // each entry's top-left corner
    std::vector<double> row_heights;                 // of each entry's row
    double key = 0.0;  // key size in points
};

// `chart_box` is the whole chart, `area` what the title left.
LegendPlan plan_legend(Canvas& canvas, const model::Legend& legend, const std::vector<LegendEntry>& entries,
                       const PlacedBox& chart_box, const PlacedBox& area);
void draw_legend(Canvas& canvas, const model::Legend& legend, const std::vector<LegendEntry>& entries,
                 LegendPlan plan);

}  // namespace deckforge::render::chart
