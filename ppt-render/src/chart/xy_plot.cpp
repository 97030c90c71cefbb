#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "plots.hpp"

namespace deckforge::render::chart {
namespace {

constexpr double default_series_line = 2.25;
// The largest bubble at a bubble scale of 100 % is this share of the
// plot's smaller side across.
constexpr double largest_bubble_share = 0.25;

// The x value of point `index`: its number, or its position when the x
// values are text.
std::optional<double> x_of(const model::Series& series, std::size_t index) {
    if (!series.numeric_categories) return static_cast<double>(index + 1);
    if (index >= series.numeric_categories->values.size()) return std::nullopt;
    return series.numeric_categories->values[index];
}

std::pair<double, double> place(const PlotFrame& frame, double x, double y) {
    return {frame.x_values ? frame.x_values->at(x) : frame.categories.center(x - 1.0), frame.values.at(y)};
}

}  // namespace

void draw_scatter_plot(Canvas& canvas, const model::Plot& plot, const PlotFrame& frame) {
    const std::string style = plot.style.value_or("marker");
    for (const model::Series* one : ordered_series(plot)) {
        const ResolvedColor color = series_color(canvas, one->index);
        std::vector<std::vector<std::pair<double, double>>> runs(1);
        std::vector<std::pair<std::size_t, std::pair<double, double>>> placed;
        for (std::size_t i = 0; i < one->values.values.size(); ++i) {
            const auto x = x_of(*one, i);
            const auto& y = one->values.values[i];
            if (!x || !y) {
                if (!runs.back().empty()) runs.emplace_back();
                continue;
            }
            if (!canvas.take_point()) break;
            const auto at = place(frame, *x, *y);
            runs.back().push_back(at);
            placed.emplace_back(i, at);
        }
        // The style says whether lines show when the series does not.
        const bool lines = one->style.line || (style != "marker" && style != "none");
        const bool smooth = one->smooth || style == "smooth" || style == "smoothMarker";
        const auto stroke = lines ? element_stroke(canvas, one->style, color, default_series_line) : std::nullopt;
        for (const auto& run : runs) {
            if (stroke && run.size() >= 2) add_path(*canvas.items, trace(run, smooth), std::nullopt, stroke);
        }
        const bool markers = one->marker || (style != "line" && style != "smooth");
        for (const auto& [index, at] : placed) {
            if (markers) draw_series_marker(canvas, *one, point_override(*one, index), at.first, at.second, color);
        }
        const model::DataLabels* labels = labels_of(plot, *one);
        if (labels == nullptr) continue;
        for (const auto& [index, at] : placed) {
            draw_label(canvas, *labels, label_text(*labels, *one, index, *one->values.values[index], std::nullopt),
                       at.first, at.second, label_side(labels->position, LabelSide::Right));
        }
    }
}

void draw_bubble_plot(Canvas& canvas, const model::Plot& plot, const PlotFrame& frame) {
    double largest = 0.0;
    for (const model::Series& series : plot.series) {
        if (!series.bubble_sizes) continue;
        for (const auto& size : series.bubble_sizes->values) {
            if (size && std::isfinite(*size)) largest = std::max(largest, std::fabs(*size));
        }
    }
    if (!(largest > 0.0)) return;
    const double widest = std::min(frame.area.width(), frame.area.height()) * largest_bubble_share *
                          static_cast<double>(plot.bubble_scale) / 100.0;
    for (const model::Series* one : ordered_series(plot)) {
        if (!one->bubble_sizes) continue;
        const ResolvedColor color = series_color(canvas, one->index);
        const model::DataLabels* labels = labels_of(plot, *one);
        const std::size_t count = std::min(one->values.values.size(), one->bubble_sizes->values.size());
        for (std::size_t i = 0; i < count; ++i) {
            const auto x = x_of(*one, i);
            const auto& y = one->values.values[i];
            const auto& size = one->bubble_sizes->values[i];
            if (!x || !y || !size || *size == 0.0) continue;
            if (*size < 0.0 && !plot.show_negative_bubbles) continue;
            if (!canvas.take_point()) return;
            const auto [cx, cy] = place(frame, *x, *y);
            // Bubble areas stand for the sizes.
            const double r = widest / 2.0 * std::sqrt(std::fabs(*size) / largest);
            const PlacedBox box{cx - r, cy - r, cx + r, cy + r};
            const model::DataPoint* point = point_override(*one, i);
            const model::ShapeStyle& style = point != nullptr && point->style.fill ? point->style : one->style;
            auto fill = *size < 0.0 ? std::nullopt : element_fill(canvas, style, color, box);
            add_path(*canvas.items, circle_path(cx, cy, r), std::move(fill),
                     element_stroke(canvas, style, *size < 0.0 ? std::optional(color) : std::nullopt, 0.75));
            if (labels != nullptr) {
                draw_label(canvas, *labels, label_text(*labels, *one, i, *y, std::nullopt), cx, cy,
                           label_side(labels->position, LabelSide::Center));
            }
        }
    }
}

}  // namespace deckforge::render::chart
