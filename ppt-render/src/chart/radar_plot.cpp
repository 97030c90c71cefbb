#include <algorithm>
#include <cmath>
#include <numbers>

#include "plots.hpp"

namespace deckforge::render::chart {
namespace {

constexpr double default_series_line = 2.25;
// Points between the web and its category labels.
constexpr double label_gap = 4.0;
// At most this many rings between the centre and the rim.
constexpr double radar_intervals = 5.0;

}  // namespace

void draw_radar_plot(Canvas& canvas, const model::Plot& plot, const model::Axis* value_axis, const PlacedBox& area,
                     const std::vector<std::string>& category_labels) {
    const std::size_t count = category_count(plot);
    if (count == 0) return;
    const TextLook look = look_with(canvas, value_axis != nullptr ? value_axis->text_props : std::nullopt,
                                    base_look(canvas));
    // Room for the widest category label around the web.
    double label_w = 0.0, label_h = 0.0;
    for (std::size_t i = 0; i < std::min(count, category_labels.size()) && i < max_drawn_labels; ++i) {
        const auto size = measure(canvas, plain_blocks(canvas, category_labels[i], look), 1e6, false);
        label_w = std::max(label_w, size.width);
        label_h = std::max(label_h, size.height);
    }
    const double cx = (area.x0 + area.x1) / 2.0, cy = (area.y0 + area.y1) / 2.0;
    const double radius = std::min(area.width() / 2.0 - label_w - label_gap, area.height() / 2.0 - label_h - label_gap);
    if (!(radius > 0.0)) return;
    auto at = [&](std::size_t index, double r) {
        const double radians = 2.0 * std::numbers::pi * static_cast<double>(index) / static_cast<double>(count);
        return std::pair{cx + r * std::sin(radians), cy - r * std::cos(radians)};
    };

    const Extent extent = value_extent(plot);
    ScaleRequest request{extent.min, extent.max};
    if (value_axis != nullptr) {
        request.min = value_axis->min;
        request.max = value_axis->max;
        request.major_unit = value_axis->major_unit;
    }
    // A web shows few rings.
    request.intervals = radar_intervals;
    const AxisScale scale = choose_scale(request);
    if (scale.adjusted) report_feature_once(canvas.state, "chart-axis", "chart axis scaling adjusted to draw it");
    auto radial = [&](double value) { return radius * std::clamp(scale.fraction(value), 0.0, 1.0); };

    // The web: a polygon at each tick, and a spoke to each category.
    const model::ShapeStyle none;
    const auto grid = element_stroke(canvas, value_axis != nullptr ? value_axis->gridline_style : none,
                                     default_grid_color(), 0.75);
    const bool gridlines = value_axis == nullptr || value_axis->major_gridlines;
    const bool web = count <= max_drawn_labels;
    for (const double tick : scale.ticks()) {
        if (!gridlines || !web) break;
        std::vector<std::pair<double, double>> ring;
        for (std::size_t i = 0; i < count; ++i) ring.push_back(at(i, radial(tick)));
        add_path(*canvas.items, polyline(ring, true), std::nullopt, grid);
    }
    for (std::size_t i = 0; i < count && web; ++i) {
        const auto [x, y] = at(i, radius);
        add_path(*canvas.items, polyline({{cx, cy}, {x, y}}, false), std::nullopt, grid);
    }
    // Tick labels up the first spoke, category labels around the web.
    if (value_axis == nullptr || !value_axis->deleted) {
        for (const double tick : scale.ticks()) {
            const std::string text = value_text(tick, value_axis != nullptr ? std::optional(value_axis->format) : std::nullopt,
                                                plot.series.empty() ? "General" : plot.series[0].values.format_code);
            auto blocks = plain_blocks(canvas, text, look, typeset::Alignment::Right);
            const auto size = measure(canvas, blocks, 1e6, false);
            const double y = cy - radial(tick);
            draw_blocks(canvas, std::move(blocks), {cx - size.width - 4.0, y - size.height / 2, cx - 2.0, y + size.height / 2});
        }
    }
    for (std::size_t i = 0; i < std::min(count, category_labels.size()) && i < max_drawn_labels; ++i) {
        auto blocks = plain_blocks(canvas, category_labels[i], look);
        const auto size = measure(canvas, blocks, 1e6, false);
        const auto [x, y] = at(i, radius + label_gap);
        const double radians = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count);
        // Pushed out from the web by half the label's size along the spoke.
        const double lx = x + std::sin(radians) * size.width / 2.0;
        const double ly = y - std::cos(radians) * size.height / 2.0;
        draw_blocks(canvas, std::move(blocks),
                    {lx - size.width / 2 - 1.0, ly - size.height / 2, lx + size.width / 2 + 1.0, ly + size.height / 2});
    }

    const bool filled = plot.style == "filled";
    const bool markers = plot.style == "marker";
    for (const model::Series* one : ordered_series(plot)) {
        const ResolvedColor color = series_color(canvas, one->index);
        std::vector<std::pair<double, double>> outline;
        for (std::size_t i = 0; i < count; ++i) {
            if (!canvas.take_point()) break;
            const double value = i < one->values.values.size() ? one->values.values[i].value_or(scale.min) : scale.min;
            outline.push_back(at(i, radial(value)));
        }
        if (outline.size() < 2) continue;
        if (filled) {
            add_path(*canvas.items, polyline(outline, true), element_fill(canvas, one->style, color, area),
                     element_stroke(canvas, one->style, std::nullopt, 0.75));
        } else {
            add_path(*canvas.items, polyline(outline, true), std::nullopt,
                     element_stroke(canvas, one->style, color, default_series_line));
        }
        for (std::size_t i = 0; markers && i < outline.size(); ++i) {
            draw_series_marker(canvas, *one, point_override(*one, i), outline[i].first, outline[i].second, color);
        }
        const model::DataLabels* labels = labels_of(plot, *one);
        for (std::size_t i = 0; labels != nullptr && i < std::min(outline.size(), one->values.values.size()); ++i) {
            if (!one->values.values[i]) continue;
            draw_label(canvas, *labels, label_text(*labels, *one, i, *one->values.values[i], std::nullopt),
                       outline[i].first, outline[i].second, LabelSide::Above);
        }
    }
}

}  // namespace deckforge::render::chart
