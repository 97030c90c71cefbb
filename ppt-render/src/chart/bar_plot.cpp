/*
 * Draws a bar or column plot, one rectangle per present point and an optional data label per
 * point. Series go in order into side-by-side lanes within each category slot, sized from
 * gap_width and overlap. Stacked plots build each category's positive and negative values away
 * from zero separately; percent-stacked first divides by the category's sum of absolute values
 * from category_totals. The frame's CategoryMap and ValueMap give the page positions. Each bar
 * takes one unit of the canvas's point budget, and the whole plot stops once the budget is spent.
 */
#include <algorithm>
#include <cmath>

#include "plots.hpp"

namespace deckforge::render::chart {
namespace {

// Both stacked groupings put every series into a single lane.
bool is_stacked(const model::Plot& plot) {
    return plot.grouping == model::Grouping::Stacked || plot.grouping == model::Grouping::PercentStacked;
}

// The point's own spPr over its series'.
model::ShapeStyle merged_style(const model::Series& series, const model::DataPoint* point) {
    // The point's fill and line replace the series' separately, so a point that gives only a fill
    // keeps the series' line.
    model::ShapeStyle style = series.style;
    if (point != nullptr) {
        if (point->style.fill) style.fill = point->style.fill;
        if (point->style.line) style.line = point->style.line;
    }
    return style;
}

// Which side of a bar's end (or base) its label goes to, on the page.
LabelSide outward(bool horizontal, double base, double end) {
    // Page y grows downward, so an end with a smaller y than its base is above it.
    if (horizontal) return end >= base ? LabelSide::Right : LabelSide::Left;
    return end <= base ? LabelSide::Above : LabelSide::Below;
}

// Center has no opposite and stays Center.
LabelSide opposite(LabelSide side) {
    switch (side) {
    case LabelSide::Above: return LabelSide::Below;
    case LabelSide::Below: return LabelSide::Above;
    case LabelSide::Left: return LabelSide::Right;
    case LabelSide::Right: return LabelSide::Left;
    case LabelSide::Center: break;
    }
    return LabelSide::Center;
}

}  // namespace

// Example: 30 and -10 in one category total 40. Missing points are skipped, and points past
// `count` are ignored.
std::vector<double> category_totals(const model::Plot& plot, std::size_t count) {
    std::vector<double> totals(count, 0.0);
    for (const model::Series& series : plot.series) {
        for (std::size_t i = 0; i < std::min(count, series.values.values.size()); ++i) {
            if (series.values.values[i]) totals[i] += std::fabs(*series.values.values[i]);
        }
    }
    return totals;
}

void draw_bar_plot(Canvas& canvas, const model::Plot& plot, const PlotFrame& frame) {
    const std::vector<const model::Series*> series = ordered_series(plot);
    if (series.empty()) return;
    const bool stacked = is_stacked(plot);
    const bool percent = plot.grouping == model::Grouping::PercentStacked;
    const std::size_t count = frame.categories.count;
    // Bars of one category side by side, overlapping by `overlap` of a bar,
    // with `gap` of a bar between categories.
    const double lanes = stacked ? 1.0 : static_cast<double>(series.size());
    const double overlap = stacked ? 1.0 : plot.overlap / 100.0;
    const double gap = plot.gap_width / 100.0;
    const double step = frame.categories.step();
    // A category step holds `lanes` bars, minus the overlapped shares, plus the gap. Example: 3
    // series, overlap 0, gap 150% and step 90 give bar 90 / 4.5 = 20 and group 60.
    const double bar = step / (lanes - (lanes - 1.0) * overlap + gap);
    const double group = bar * (lanes - (lanes - 1.0) * overlap);
    // On an axis running backwards, lanes and bars follow the axis direction.
    const double direction = frame.categories.end >= frame.categories.start ? 1.0 : -1.0;
    const std::vector<double> totals = category_totals(plot, count);
    std::vector<double> positive(count, 0.0), negative(count, 0.0);
    // Only a single-series plot with vary_colors colours each point by its index.
    const bool varied = plot.vary_colors && series.size() == 1;

    for (std::size_t lane = 0; lane < series.size(); ++lane) {
        const model::Series& one = *series[lane];
        const ResolvedColor color = series_color(canvas, one.index);
        const model::DataLabels* labels = labels_of(plot, one);
        const std::size_t points = std::min(count, one.values.values.size());
        for (std::size_t i = 0; i < points; ++i) {
            if (!one.values.values[i]) continue;
            // Once the budget is spent, every later point and series is left undrawn.
            if (!canvas.take_point()) return;
            const double value = *one.values.values[i];
            double shown = value;
            // Example: -10 of a total of 40 is shown as -0.25.
            if (percent) shown = totals[i] > 0.0 ? value / totals[i] : 0.0;
            double from = 0.0, to = shown;
            if (stacked) {
                // Positive and negative values stack on separate bases: 3, -2 and 4 give bars
                // 0..3, 0..-2 and 3..7.
                double& base = shown >= 0.0 ? positive[i] : negative[i];
                from = base;
                to = base + shown;
                base = to;
            }
            // A bar from zero starts at origin, which clamps zero into the scale; on an axis from
            // 50 to 100 it starts at 50.
            const double a = from == 0.0 ? frame.values.origin() : frame.values.at(from);
            const double b = frame.values.at(to);
            const double lane_offset = stacked ? 0.0 : static_cast<double>(lane) * bar * (1.0 - overlap);
            // The bar's near edge is the category centre, moved back by half the group and forward
            // by its lane's offset.
            const double lo = frame.categories.center(static_cast<double>(i)) + direction * (lane_offset - group / 2.0);
            const double hi = lo + direction * bar;
            // Horizontal plots put values along x and categories along y.
            PlacedBox box = frame.horizontal ? PlacedBox{std::min(a, b), std::min(lo, hi), std::max(a, b), std::max(lo, hi)}
                                             : PlacedBox{std::min(lo, hi), std::min(a, b), std::max(lo, hi), std::max(a, b)};
            const model::DataPoint* point = point_override(one, i);
            const model::ShapeStyle style = merged_style(one, point);
            ResolvedColor fill_color = varied ? series_color(canvas, i) : color;
            // The point's own invert_if_negative wins over the series'; inverted bars take bg1
            // from the slide's colours.
            const bool invert = value < 0.0 && (point != nullptr && point->invert_if_negative
                                                    ? *point->invert_if_negative
                                                    : one.invert_if_negative);
            if (invert) fill_color = resolve_in(canvas, Color{std::string("bg1"), {}});
            add_path(*canvas.items, rect_path(box.x0, box.y0, box.x1, box.y1),
                     element_fill(canvas, style, fill_color, box), element_stroke(canvas, style, std::nullopt, 0.75));
            if (labels == nullptr) continue;
            // The label shows the raw value; the share is passed only for percent-stacked plots.
            const std::string text = label_text(*labels, one, i, value, percent ? std::optional(shown) : std::nullopt);
            const double middle = (lo + hi) / 2.0;
            // Stacked labels default to the centre, others to outEnd; any other position acts as
            // outEnd, at the end and outward.
            const std::string position = labels->position.value_or(stacked ? "ctr" : "outEnd");
            const LabelSide out = outward(frame.horizontal, a, b);
            double along = b;
            LabelSide side = out;
            if (position == "ctr") {
                along = (a + b) / 2.0;
                side = LabelSide::Center;
            } else if (position == "inEnd") {
                // inEnd keeps the end but turns the label inward.
                side = opposite(out);
            } else if (position == "inBase") {
                // inBase puts the label at the base, on the side the bar grows, so it sits inside
                // the bar.
                along = a;
            }
            if (frame.horizontal) {
                draw_label(canvas, *labels, text, along, middle, side);
            } else {
                draw_label(canvas, *labels, text, middle, along, side);
            }
        }
    }
}

}  // namespace deckforge::render::chart
