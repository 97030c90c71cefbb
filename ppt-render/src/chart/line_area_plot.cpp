/*
 * Draws line and area plots inside a plot frame. drawn_values turns each series into the values to
 * draw: summed over earlier series when stacked, and taken as shares of the category total when
 * 100 % stacked. place maps a category index and a value to canvas coordinates, swapping the axes
 * for horizontal frames. draw_line_plot splits each series into runs at missing values and traces
 * them, smoothly where asked; draw_area_plot closes each series into a polygon over the series
 * below or the axis. Both draw from the canvas's point budget and label points at their drawn
 * positions.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "plots.hpp"

namespace deckforge::render::chart {
namespace {

using Points = std::vector<std::pair<double, double>>;

// Series line widths when the file gives none, in points.
constexpr double default_series_line = 2.25;

// The values of each series as drawn, stacked on the ones before and taken
// as shares of their category's total in a 100 % stack; missing values are
// nothing unless the plot stacks them (then zero).
std::vector<std::vector<std::optional<double>>> drawn_values(const model::Plot& plot,
                                                             const std::vector<const model::Series*>& series,
                                                             std::size_t count) {
    const bool stacked = plot.grouping == model::Grouping::Stacked || plot.grouping == model::Grouping::PercentStacked;
    const bool percent = plot.grouping == model::Grouping::PercentStacked;
    const std::vector<double> totals = category_totals(plot, count);
    std::vector<double> running(count, 0.0);
    std::vector<std::vector<std::optional<double>>> out;
    for (const model::Series* one : series) {
        std::vector<std::optional<double>> values(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::optional<double> value;
            // Series shorter than the category count are missing at the end.
            if (i < one->values.values.size()) value = one->values.values[i];
            // Values 2 and 6 in a category totalling 8 become 0.25 and 0.75, and stacked they read
            // 0.25 and 1.0; a total of zero or less makes every value of that category 0.
            if (percent && value) value = totals[i] > 0.0 ? *value / totals[i] : 0.0;
            if (stacked) {
                // A missing value adds nothing to the running sum and stays missing in the output,
                // so the next series stacks on the sum below it.
                running[i] += value.value_or(0.0);
                values[i] = value ? std::optional(running[i]) : std::nullopt;
            } else {
                values[i] = value;
            }
        }
        out.push_back(std::move(values));
    }
    return out;
}

std::pair<double, double> place(const PlotFrame& frame, double index, double value) {
    const double along = frame.categories.center(index);
    const double at = frame.values.at(value);
    return frame.horizontal ? std::pair{at, along} : std::pair{along, at};
}

// The labels of a series' points where they are drawn.
void label_points(Canvas& canvas, const model::Plot& plot, const model::Series& one,
                  const std::vector<std::optional<double>>& drawn, const PlotFrame& frame, LabelSide fallback) {
    const model::DataLabels* labels = labels_of(plot, one);
    if (labels == nullptr) return;
    for (std::size_t i = 0; i < std::min(drawn.size(), one.values.values.size()); ++i) {
        // A point is labelled only if it has both a drawn and a source value; the text shows the
        // source value, while the label sits at the drawn, possibly stacked, height.
        if (!drawn[i] || !one.values.values[i]) continue;
        const auto [x, y] = place(frame, static_cast<double>(i), *drawn[i]);
        draw_label(canvas, *labels, label_text(*labels, one, i, *one.values.values[i], std::nullopt), x, y,
                   label_side(labels->position, fallback));
    }
}

}  // namespace

std::vector<typeset::PathSegment> trace(const Points& points, bool smooth) {
    // Fewer than three points, or no smoothing, give straight segments.
    if (!smooth || points.size() < 3) return polyline(points, false);
    // Catmull-Rom through the points, as cubic curves.
    std::vector<typeset::PathSegment> out;
    out.emplace_back(typeset::seg::MoveTo{points[0].first, points[0].second});
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        // Each curve from p1 to p2 takes control points a sixth of the neighbours' difference
        // away; at the ends the missing neighbour is the end point itself. For (0,0), (1,1), (2,0)
        // the first curve's controls are (1/6, 1/6) and (2/3, 1).
        const auto& p0 = points[i == 0 ? 0 : i - 1];
        const auto& p1 = points[i];
        const auto& p2 = points[i + 1];
        const auto& p3 = points[std::min(i + 2, points.size() - 1)];
        out.emplace_back(typeset::seg::CurveTo{p1.first + (p2.first - p0.first) / 6.0,
                                               p1.second + (p2.second - p0.second) / 6.0,
                                               p2.first - (p3.first - p1.first) / 6.0,
                                               p2.second - (p3.second - p1.second) / 6.0, p2.first, p2.second});
    }
    return out;
}

LabelSide label_side(const std::optional<std::string>& position, LabelSide fallback) {
    // Unset or unknown positions use the caller's fallback, which is Right for lines and Below for
    // areas.
    if (!position) return fallback;
    if (*position == "t") return LabelSide::Above;
    if (*position == "b") return LabelSide::Below;
    if (*position == "l") return LabelSide::Left;
    if (*position == "r") return LabelSide::Right;
    if (*position == "ctr") return LabelSide::Center;
    return fallback;
}

void draw_line_plot(Canvas& canvas, const model::Plot& plot, const PlotFrame& frame) {
    const std::vector<const model::Series*> series = ordered_series(plot);
    const std::size_t count = frame.categories.count;
    const auto values = drawn_values(plot, series, count);
    for (std::size_t s = 0; s < series.size(); ++s) {
        const model::Series& one = *series[s];
        const ResolvedColor color = series_color(canvas, one.index);
        // A missing value breaks the line.
        std::vector<Points> runs(1);
        for (std::size_t i = 0; i < count; ++i) {
            if (!values[s][i]) {
                if (!runs.back().empty()) runs.emplace_back();
                continue;
            }
            // When the canvas's point budget runs out, no more of this series' line is placed.
            if (!canvas.take_point()) break;
            runs.back().push_back(place(frame, static_cast<double>(i), *values[s][i]));
        }
        const auto stroke = element_stroke(canvas, one.style, color, default_series_line);
        for (const Points& run : runs) {
            // A run of a single point draws no line, and the style may give no stroke at all.
            if (stroke && run.size() >= 2) add_path(*canvas.items, trace(run, one.smooth), std::nullopt, stroke);
        }
        if (plot.markers) {
            for (std::size_t i = 0; i < count; ++i) {
                if (!values[s][i]) continue;
                const auto [x, y] = place(frame, static_cast<double>(i), *values[s][i]);
                draw_series_marker(canvas, one, point_override(one, i), x, y, color);
            }
        }
        label_points(canvas, plot, one, values[s], frame, LabelSide::Right);
    }
}

void draw_area_plot(Canvas& canvas, const model::Plot& plot, const PlotFrame& frame) {
    const std::vector<const model::Series*> series = ordered_series(plot);
    const std::size_t count = frame.categories.count;
    if (count == 0) return;
    auto values = drawn_values(plot, series, count);
    const bool stacked = plot.grouping != model::Grouping::Standard;
    std::vector<double> floor(count, 0.0);
    for (std::size_t n = 0; n < series.size(); ++n) {
        // Standard areas overlap: the first series is drawn last, in front.
        const std::size_t s = stacked ? n : series.size() - 1 - n;
        const model::Series& one = *series[s];
        Points outline;
        // The point budget can end the top edge early, and the way back then covers only the
        // points taken.
        for (std::size_t i = 0; i < count && canvas.take_point(); ++i) {
            // A missing top falls to the series below when stacked, which gives the area no height
            // there, and to value 0 otherwise.
            outline.push_back(place(frame, static_cast<double>(i), values[s][i].value_or(stacked ? floor[i] : 0.0)));
        }
        // Back along the top of the series below, or the axis.
        for (std::size_t i = outline.size(); i-- > 0;) {
            // The first stacked series, and every standard series, close along the value axis
            // origin.
            if (stacked && n > 0) {
                outline.push_back(place(frame, static_cast<double>(i), floor[i]));
            } else {
                const double along = frame.categories.center(static_cast<double>(i));
                const double base = frame.values.origin();
                outline.push_back(frame.horizontal ? std::pair{base, along} : std::pair{along, base});
            }
        }
        // The floor rises only where this series has a value, and it is updated before the size
        // check, so a skipped series still raises it.
        for (std::size_t i = 0; i < count; ++i) floor[i] = values[s][i].value_or(floor[i]);
        if (outline.size() < 2) continue;
        PlacedBox box{frame.area};
        add_path(*canvas.items, polyline(outline, true), element_fill(canvas, one.style, series_color(canvas, one.index), box),
                 element_stroke(canvas, one.style, std::nullopt, 0.75));
        label_points(canvas, plot, one, values[s], frame, LabelSide::Below);
    }
}

}  // namespace deckforge::render::chart
