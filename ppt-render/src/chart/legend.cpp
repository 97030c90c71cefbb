/*
 * Turns a chart's plots into legend entries, lays those entries out around the plot area and draws
 * them. legend_entries builds one entry per series, or one per category when a single plot varies
 * its colors, then drops deleted entries and may reverse the list. plan_legend measures each
 * entry's text, arranges the entries in a column or in wrapped rows, cuts off those that do not
 * fit, places the block and returns the plot area that remains. draw_legend must get the same
 * entries vector the plan was made from, because it pairs the plan's i-th text, size and origin
 * with entries[i].
 */
#include "legend.hpp"

#include <algorithm>
#include <cmath>

#include "fill.hpp"
#include "plots.hpp"

namespace deckforge::render::chart {
namespace {

// Points around the legend and between its entries, and the key's size as
// a share of the text size.
constexpr double legend_gap = 7.0;
constexpr double entry_gap = 8.0;
constexpr double key_share = 0.7;
// plan_legend adds this gap to every entry's width, and draw_legend places text the same 4 points,
// times the scale, past the key.
constexpr double key_text_gap = 4.0;
// A legend takes at most this share of the chart's width beside the plot.
constexpr double max_side_share = 0.4;

// Line, scatter and radar plots get a short line as their key instead of a filled square; a radar
// plot gets a square only when its style is exactly "filled".
bool line_kind(const model::Plot& plot) {
    return plot.kind == model::PlotKind::Line || plot.kind == model::PlotKind::Scatter ||
           (plot.kind == model::PlotKind::Radar && plot.style != "filled");
}

}  // namespace

std::vector<LegendEntry> legend_entries(const Canvas& canvas) {
    std::vector<LegendEntry> entries;
    const auto& plots = canvas.chart.plots;
    // Entries go by point only when there is one plot whose colors vary by point and that plot is
    // a pie or doughnut or holds a single series; a multi-series bar plot with varied colors still
    // gets one entry per series.
    const bool by_point = plots.size() == 1 && plots[0].series.size() >= 1 && plots[0].vary_colors &&
                          (plots[0].kind == model::PlotKind::Pie || plots[0].kind == model::PlotKind::Doughnut ||
                           plots[0].series.size() == 1);
    if (by_point) {
        // Category texts and per-point fills come from the first series in drawing order, while
        // each entry's color is picked by category index through series_color.
        const model::Series& first = *ordered_series(plots[0]).front();
        const std::size_t count = std::min(category_count(plots[0]), max_drawn_labels);
        for (std::size_t i = 0; i < count; ++i) {
            LegendEntry entry;
            entry.text = category_text(first, i);
            // An empty category falls back to its 1-based position, so the third point shows "3".
            if (entry.text.empty()) entry.text = std::to_string(i + 1);
            entry.color = series_color(canvas, i);
            entry.style = first.style;
            // Only a point's own fill replaces the series fill; the point's other style parts are
            // not copied.
            if (const model::DataPoint* point = point_override(first, i); point != nullptr && point->style.fill) {
                entry.style.fill = point->style.fill;
            }
            entries.push_back(std::move(entry));
        }
    } else {
        for (const model::Plot& plot : plots) {
            for (const model::Series* one : ordered_series(plot)) {
                // The cap counts entries across all plots; once it is reached, each further plot's
                // series loop exits at once.
                if (entries.size() >= max_drawn_labels) break;
                LegendEntry entry;
                // Unnamed series take their 1-based index, so index 0 becomes "Series1".
                entry.text = one->name.value_or("Series" + std::to_string(one->index + 1));
                entry.color = series_color(canvas, one->index);
                entry.style = one->style;
                entry.line_key = line_kind(plot);
                // Markers appear only on line keys, only when the plot shows markers, and only
                // when its style is neither "line" nor "smooth".
                if (entry.line_key && plot.markers && plot.style != "line" && plot.style != "smooth") {
                    entry.marker = marker_symbol(one->marker, one->index);
                }
                entries.push_back(std::move(entry));
            }
        }
    }
    const auto& legend = canvas.chart.legend;
    // A legend beside the plot lists stacks, and bars running across, from
    // the top down as they are drawn.
    const bool column = !legend || legend->position == "r" || legend->position == "l" || legend->position == "tr";
    // Only a single plot listed by series qualifies, so a by-point legend is never reversed.
    const bool upward = plots.size() == 1 && !by_point &&
                        ((plots[0].kind == model::PlotKind::Bar && (plots[0].horizontal || plots[0].grouping == model::Grouping::Stacked ||
                                                                    plots[0].grouping == model::Grouping::PercentStacked)) ||
                         (plots[0].kind == model::PlotKind::Area && plots[0].grouping != model::Grouping::Standard));
    if (legend) {
        // Deleted entries count in the order the legend lists them.
        std::vector<LegendEntry> kept;
        // Deleted indices refer to the order built above, before any reversal; an index past the
        // end matches nothing.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& gone = legend->deleted_entries;
            if (std::find(gone.begin(), gone.end(), i) == gone.end()) kept.push_back(std::move(entries[i]));
        }
        entries = std::move(kept);
    }
    if (column && upward) std::reverse(entries.begin(), entries.end());
    return entries;
}

LegendPlan plan_legend(Canvas& canvas, const model::Legend& legend, const std::vector<LegendEntry>& entries,
                       const PlacedBox& chart_box, const PlacedBox& area) {
    LegendPlan plan;
    plan.rest = area;
    // With no entries the plan keeps the whole area for the plot and an empty box.
    if (entries.empty()) return plan;
    const TextLook look = look_with(canvas, legend.text_props, base_look(canvas));
    const double scale = canvas.scale;
    // The key follows the legend's text size: 10-point text at scale 1 gives a 7-point key.
    plan.key = look.size * key_share * scale;
    const double gap = legend_gap * scale;
    const bool side = legend.position == "r" || legend.position == "l" || legend.position == "tr";
    // Side legends may wrap text at 40 % of the whole chart's width; top and bottom legends at the
    // area's width inside the gaps.
    const double max_text = side ? chart_box.width() * max_side_share : area.width() - 2 * gap;
    double widest = 0.0;
    for (const LegendEntry& entry : entries) {
        auto blocks = plain_blocks(canvas, entry.text, look, typeset::Alignment::Left);
        // Measured first with a practically unbounded width so short labels stay on one line; only
        // labels wider than max_text are measured again with wrapping.
        typeset::ContentSize size = measure(canvas, blocks, 1e6, false);
        if (size.width > max_text) size = measure(canvas, blocks, max_text, true);
        plan.texts.push_back(std::move(blocks));
        plan.sizes.push_back(size);
    }
    // Every entry's key width follows the first entry: a line key is 2.2 keys long, so a 7-point
    // key takes 15.4 points plus the 4-point gap, 19.4 in all.
    const double key_w = plan.key * (entries[0].line_key ? 2.2 : 1.0) + key_text_gap * scale;
    for (const auto& size : plan.sizes) widest = std::max(widest, size.width + key_w);

    // Entries in one column beside the plot, or in rows above or below it.
    double width = 0.0, height = 0.0;
    if (side) {
        double y = 0.0;
        for (const auto& size : plan.sizes) {
            // Each row is as tall as its text or the key, whichever is more; rows are 2 points
            // apart times the scale, and the trailing gap is taken off the height.
            const double row = std::max(size.height, plan.key);
            plan.origins.emplace_back(0.0, y);
            plan.row_heights.push_back(row);
            y += row + 2.0 * scale;
        }
        width = widest;
        height = y - 2.0 * scale;
    } else {
        const double room = area.width() - 2 * gap;
        double x = 0.0, y = 0.0, row = 0.0;
        std::size_t row_start = 0;
        for (std::size_t i = 0; i < plan.sizes.size(); ++i) {
            const double w = plan.sizes[i].width + key_w;
            // A new row starts only when the current row already holds an entry, so an entry wider
            // than the room still gets a row of its own. With room 100, widths 40 and an 8-point
            // gap, entries sit at 0 and 48; the third would end at 136 and wraps.
            if (x > 0.0 && x + w > room) {
                y += row + 2.0 * scale;
                // A row's height is known only once the row closes, so each entry first gets 0 and
                // the closed row's entries are filled in here; the last row is filled after the
                // loop.
                for (std::size_t j = row_start; j < i; ++j) plan.row_heights[j] = row;
                x = 0.0;
                row = 0.0;
                row_start = i;
            }
            plan.origins.emplace_back(x, y);
            plan.row_heights.push_back(0.0);
            row = std::max({row, plan.sizes[i].height, plan.key});
            x += w + entry_gap * scale;
            // Width leaves out the gap after the last entry of a row.
            width = std::max(width, x - entry_gap * scale);
        }
        for (std::size_t j = row_start; j < plan.sizes.size(); ++j) plan.row_heights[j] = row;
        height = y + row;
    }

    // Entries that do not fit beside the plot, or in half the chart above
    // or below it, are left out, as the application leaves them.
    const double room = side ? area.height() - 2 * gap : area.height() / 2;
    std::size_t fitting = 0;
    // Origins grow downward in order, so the fitting entries form a prefix; counting stops at the
    // first entry whose bottom passes the room.
    while (fitting < plan.origins.size() && plan.origins[fitting].second + plan.row_heights[fitting] <= room) {
        ++fitting;
    }
    // At least one entry is always kept, even if it overflows.
    fitting = std::max<std::size_t>(fitting, 1);
    if (fitting < plan.origins.size()) {
        plan.origins.resize(fitting);
        plan.row_heights.resize(fitting);
        plan.texts.resize(fitting);
        plan.sizes.resize(fitting);
        // Height is cut back to the last kept row, while width keeps the value measured over all
        // entries.
        height = plan.origins.back().second + plan.row_heights.back();
    }

    double x0 = 0.0, y0 = 0.0;
    const double mid_y = (area.y0 + area.y1) / 2.0;
    // Positions l, t, b and tr are handled explicitly; any other value falls to the right-hand,
    // vertically centered case. Unless the legend overlays the plot, the side it takes is cut from
    // rest together with one gap.
    if (legend.position == "l") {
        x0 = area.x0 + gap;
        y0 = mid_y - height / 2;
        if (!legend.overlay) plan.rest.x0 = x0 + width + gap;
    } else if (legend.position == "t") {
        x0 = (area.x0 + area.x1 - width) / 2;
        y0 = area.y0 + gap;
        if (!legend.overlay) plan.rest.y0 = y0 + height + gap;
    } else if (legend.position == "b") {
        x0 = (area.x0 + area.x1 - width) / 2;
        y0 = area.y1 - gap - height;
        if (!legend.overlay) plan.rest.y1 = y0 - gap;
    } else if (legend.position == "tr") {
        x0 = area.x1 - gap - width;
        y0 = area.y0 + gap;
        if (!legend.overlay) plan.rest.x1 = x0 - gap;
    } else {
        x0 = area.x1 - gap - width;
        y0 = mid_y - height / 2;
        if (!legend.overlay) plan.rest.x1 = x0 - gap;
    }
    // A manual layout moves only the top-left corner, given as fractions of the whole chart; the
    // size and the rest computed above stay as they are.
    if (legend.layout && legend.layout->x_edge && legend.layout->y_edge) {
        x0 = chart_box.x0 + chart_box.width() * legend.layout->x;
        y0 = chart_box.y0 + chart_box.height() * legend.layout->y;
    }
    plan.box = {x0, y0, x0 + width, y0 + height};
    // Origins were relative to the legend block; here they become absolute.
    for (auto& [x, y] : plan.origins) {
        x += x0;
        y += y0;
    }
    return plan;
}

// The plan is taken by value so that each entry's text blocks can be moved into draw_blocks.
void draw_legend(Canvas& canvas, const model::Legend& legend, const std::vector<LegendEntry>& entries,
                 LegendPlan plan) {
    // Nothing is drawn when there are no entries, or when the plan holds more texts than there are
    // entries, since entries[i] is read for each planned text.
    if (entries.empty() || plan.texts.size() > entries.size()) return;
    const double pad = 2.0 * canvas.scale;
    const PlacedBox& box = plan.box;
    // The background is padded by 2 points, times the scale, around the entries' box.
    add_path(*canvas.items, rect_path(box.x0 - pad, box.y0 - pad, box.x1 + pad, box.y1 + pad),
             element_fill(canvas, legend.style, std::nullopt, box), element_stroke(canvas, legend.style, std::nullopt, 0.75));
    for (std::size_t i = 0; i < plan.texts.size(); ++i) {
        const LegendEntry& entry = entries[i];
        const auto [x, y] = plan.origins[i];
        // Key and text are both centered on the middle of the entry's row.
        const double mid = y + plan.row_heights[i] / 2.0;
        double key_w = plan.key;
        if (entry.line_key) {
            // Line keys are drawn 2.2 keys long, matching the width plan_legend reserved, and the
            // marker sits at the line's midpoint.
            key_w = plan.key * 2.2;
            add_path(*canvas.items, polyline({{x, mid}, {x + key_w, mid}}, false), std::nullopt,
                     element_stroke(canvas, entry.style, entry.color, 2.25));
            if (entry.marker != "none") {
                draw_marker(canvas, entry.marker, x + key_w / 2, mid, 5.0 * canvas.scale, solid_fill(entry.color),
                            std::nullopt);
            }
        } else {
            const PlacedBox key{x, mid - plan.key / 2, x + plan.key, mid + plan.key / 2};
            add_path(*canvas.items, rect_path(key.x0, key.y0, key.x1, key.y1),
                     element_fill(canvas, entry.style, entry.color, key),
                     element_stroke(canvas, entry.style, std::nullopt, 0.75));
        }
        // Text starts 4 points past the key, the same gap plan_legend counted, and its box is 2
        // points wider than measured.
        const double tx = x + key_w + 4.0 * canvas.scale;
        const typeset::ContentSize& size = plan.sizes[i];
        draw_blocks(canvas, std::move(plan.texts[i]), {tx, mid - size.height / 2, tx + size.width + 2.0, mid + size.height / 2});
    }
}

}  // namespace deckforge::render::chart
