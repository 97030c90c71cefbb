// The plots of a chart drawn into their area: how categories and values map
// to the page, and one drawing function per family of chart types.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "chart_canvas.hpp"

namespace deckforge::render::chart {

// Where a data label goes relative to its anchor.
enum class LabelSide : std::uint8_t { Center, Above, Below, Left, Right };

// Categories along one page axis: `start` is where the first one's slot
// begins and `end` where the last one's ends (end before start when the
// axis runs backwards). Between: each category has a slot and sits in its
// middle; otherwise the categories sit on the ticks from start to end.
struct CategoryMap {
    double start = 0.0;
    double end = 1.0;
    std::size_t count = 1;
    bool between = true;

    double center(double index) const;
    // The distance from one category to the next (its slot when between).
    double step() const;
};

// Values along one page axis: the page coordinates of the scale's ends.
struct ValueMap {
    double start = 0.0;  // at scale.min
    double end = 1.0;    // at scale.max
    AxisScale scale;

    double at(double value) const { return start + (end - start) * scale.fraction(value); }
    // Where bars and areas grow from: zero, or the nearer end of the scale.
    double origin() const;
};

struct PlotFrame {
    PlacedBox area;
    // Categories run down the page (bars with barDir bar); values across.
    bool horizontal = false;
    CategoryMap categories;
    ValueMap values;
    std::optional<ValueMap> x_values;  // scatter and bubble: x is a value too
};

// The plot's series in their order.
std::vector<const model::Series*> ordered_series(const model::Plot& plot);

// The labels the series shows, else the plot's; nothing when none show.
const model::DataLabels* labels_of(const model::Plot& plot, const model::Series& series);

// Every value of the plot, stacked as it is drawn; the x values for scatter
// and bubble plots.
struct Extent {
    std::optional<double> min;
    std::optional<double> max;
    void add(double value);
};
Extent value_extent(const model::Plot& plot);
Extent x_extent(const model::Plot& plot);
std::size_t category_count(const model::Plot& plot);
// The sum of the magnitudes of each category's values: what a 100 % stack
// divides by.
std::vector<double> category_totals(const model::Plot& plot, std::size_t count);
// A path through the points: straight, or smoothed into curves through them.
std::vector<typeset::PathSegment> trace(const std::vector<std::pair<double, double>>& points, bool smooth);
LabelSide label_side(const std::optional<std::string>& position, LabelSide fallback);

void draw_bar_plot(Canvas& canvas, const model::Plot& plot, const PlotFrame& frame);
void draw_line_plot(Canvas& canvas, const model::Plot& plot, const PlotFrame& frame);
void draw_area_plot(Canvas& canvas, const model::Plot& plot, const PlotFrame& frame);
void draw_scatter_plot(Canvas& canvas, const model::Plot& plot, const PlotFrame& frame);
void draw_bubble_plot(Canvas& canvas, const model::Plot& plot, const PlotFrame& frame);
// Pies and doughnuts fill the largest circle in `area`.
void draw_pie_plot(Canvas& canvas, const model::Plot& plot, const PlacedBox& area);
// A radar draws its own web of gridlines and its category labels around it.
void draw_radar_plot(Canvas& canvas, const model::Plot& plot, const model::Axis* value_axis, const PlacedBox& area,
                     const std::vector<std::string>& category_labels);

// --- markers and labels (chart_marks.cpp) ---

// A circle as four curves, closed.
std::vector<typeset::PathSegment> circle_path(double cx, double cy, double r);
// The symbol a series' marker takes: its own, else the automatic one for
// its colour slot.
std::string marker_symbol(const std::optional<model::Marker>& marker, std::size_t slot);
void draw_marker(Canvas& canvas, std::string_view symbol, double x, double y, double size,
                 std::optional<typeset::PathFill> fill, std::optional<typeset::PathStroke> stroke);
// The series' marker at a point: its symbol, size, fill and line over the
// series colour; nothing for symbol none.
void draw_series_marker(Canvas& canvas, const model::Series& series, const model::DataPoint* point, double x,
                        double y, const ResolvedColor& color);

// The label's text from what the labels show; empty when they show nothing.
std::string label_text(const model::DataLabels& labels, const model::Series& series, std::size_t index, double value,
                       std::optional<double> percent);
void draw_label(Canvas& canvas, const model::DataLabels& labels, const std::string& text, double x, double y,
                LabelSide side);

// The point override for index `index`, or null.
const model::DataPoint* point_override(const model::Series& series, std::size_t index);

// The text of category `index` of a series (numeric categories through
// their format); empty when there is none.
std::string category_text(const model::Series& series, std::size_t index);

}  // namespace deckforge::render::chart
