/*
 * Draws one chart into a box on the slide. The renderer first rejects charts it cannot draw, then
 * lays the chart out from the outside in: background, title, legend, plot area and axes, then the
 * plots, then the axes and data labels on top. All drawing goes through a Canvas that holds the
 * separate item lists. The Canvas switches to a clipped list while the plots draw, and labels are
 * collected apart so they end above everything else. A chart that ran past its drawing budgets, or
 * holds data it cannot show as given, is still drawn, with a degradation reported afterwards.
 */
#include "chart_render.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "axes.hpp"
#include "chart_canvas.hpp"
#include "legend.hpp"
#include "plots.hpp"

namespace deckforge::render {
namespace {

namespace model = ::deckforge::chart;
using chart::Canvas;

// Points between the chart's edge and what it holds, and below the title.
constexpr double chart_padding = 7.0;
constexpr double title_gap = 4.0;
// The title wraps within this share of the chart's width.
constexpr double title_width_share = 0.8;
// The title's size over the chart's text size when the chart sets one, and
// when it sets none.
constexpr double title_size_factor = 1.2;
constexpr double default_title_size = 18.0;
// Markers and lines at the plot's edges stay whole: the plot's clip reaches
// this far past it.
constexpr double clip_margin = 6.0;

// A false result for any plot makes render_chart give up on the whole chart.
bool drawn_kind(model::PlotKind kind) {
    return kind != model::PlotKind::Stock && kind != model::PlotKind::Surface && kind != model::PlotKind::OfPie;
}

std::size_t series_total(const model::ChartSpace& chart) {
    std::size_t total = 0;
    for (const model::Plot& plot : chart.plots) total += plot.series.size();
    return total;
}

// Returns the series only when the chart holds exactly one across all its plots; otherwise it
// returns null.
const model::Series* only_series(const model::ChartSpace& chart) {
    if (series_total(chart) != 1) return nullptr;
    for (const model::Plot& plot : chart.plots) {
        if (!plot.series.empty()) return &plot.series.front();
    }
    return nullptr;
}

// The title's text: its rich text, its cached reference, else what the
// application makes up: a lone series' name, or "Chart Title".
std::optional<std::vector<typeset::ParagraphBlock>> title_blocks(Canvas& canvas) {
    const model::ChartSpace& space = canvas.chart;
    const model::Series* lone = only_series(space);
    // With no title element, a title is drawn only when it is not deleted and exactly one series
    // has a name.
    if (!space.title && (space.auto_title_deleted || lone == nullptr || !lone->name)) return std::nullopt;
    chart::TextLook look = chart::base_look(canvas);
    const bool sized = space.text_props && !space.text_props->paragraphs.empty() &&
                       space.text_props->paragraphs[0].properties &&
                       space.text_props->paragraphs[0].properties->default_run.size_pt;
    // base_look has already taken the chart-wide size, so a chart text size of 10 gives a 12-point
    // title. Without one, the title is 18 points.
    look.size = sized ? look.size * title_size_factor : default_title_size;
    look.bold = true;
    if (space.title) look = chart::look_with(canvas, space.title->text_props, look);
    if (space.title && space.title->rich) return chart::rich_blocks(canvas, *space.title->rich, look);
    // When a title element has neither rich text nor cached text and there is no named lone
    // series, the text falls back to "Chart Title".
    std::string text = space.title && space.title->ref_text ? *space.title->ref_text
                       : lone != nullptr && lone->name ? *lone->name
                                                       : std::string("Chart Title");
    return chart::plain_blocks(canvas, text, look);
}

bool bad_data(const model::ChartSpace& chart) {
    if (chart.truncated) return true;
    for (const model::Plot& plot : chart.plots) {
        for (const model::Series& series : plot.series) {
            if (series.values.bad_values) return true;
            if (series.numeric_categories && series.numeric_categories->bad_values) return true;
            if (series.bubble_sizes && series.bubble_sizes->bad_values) return true;
            // Pie and doughnut slices cannot show negative values, so any negative value counts as
            // bad data. Missing values do not.
            const bool round = plot.kind == model::PlotKind::Pie || plot.kind == model::PlotKind::Doughnut;
            for (const auto& value : series.values.values) {
                if (round && value && *value < 0.0) return true;
            }
        }
    }
    return false;
}

PlacedBox manual_box(const model::ManualLayout& layout, const PlacedBox& chart_box, const PlacedBox& fallback) {
    // All four of x_edge, y_edge, w and h must be present; otherwise the automatic box is kept.
    if (!layout.x_edge || !layout.y_edge || !layout.w || !layout.h) return fallback;
    const double w = chart_box.width(), h = chart_box.height();
    // Positions are fractions of the chart box, clamped to it. With x = 0.1 and w = 0.5 on a
    // 400-point chart at x0 = 0, the box runs from 40 to 240.
    const PlacedBox box{chart_box.x0 + w * std::clamp(layout.x, 0.0, 1.0), chart_box.y0 + h * std::clamp(layout.y, 0.0, 1.0),
                        chart_box.x0 + w * std::clamp(layout.x + *layout.w, 0.0, 1.0),
                        chart_box.y0 + h * std::clamp(layout.y + *layout.h, 0.0, 1.0)};
    // Boxes of one point or less, or NaN sizes, fall back to the automatic layout.
    if (!(box.width() > 1.0) || !(box.height() > 1.0)) return fallback;
    return box;
}

void append(Items& items, Items&& more) {
    items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace

bool render_chart(typeset::DocumentContext& context, RenderState& state, const ChartScene& scene,
                  const PlacedBox& box, double scale, Items& items) {
    // The checks run in this order: a missing chart, any plot kind that is not drawn (the first
    // one found names the degradation), then no plots. Each returns false so that the caller draws
    // the placeholder box.
    if (scene.chart == nullptr) return false;
    const model::ChartSpace& space = *scene.chart;
    for (const model::Plot& plot : space.plots) {
        if (!drawn_kind(plot.kind)) {
            const std::string name(model::plot_kind_name(plot.kind));
            report_feature_once(state, "chart-" + name, name + " chart drawn as a placeholder box");
            return false;
        }
    }
    if (space.plots.empty()) {
        report_feature_once(state, "chart-empty", "chart without a plot drawn as a placeholder box");
        return false;
    }
    // An empty or non-finite box draws nothing but still returns true, so no placeholder box
    // appears either.
    if (!(box.width() > 0.0) || !(box.height() > 0.0) || !std::isfinite(box.width()) || !std::isfinite(box.height())) {
        return true;
    }
    for (const model::Plot& plot : space.plots) {
        if (plot.three_d) report_feature_once(state, "chart-3d", "3-D chart drawn flat");
    }

    Items drawn, labels;
    // The chart's own colour map override, when present, replaces the slide's map for every colour
    // in the chart.
    Canvas canvas{context, state, space, space.color_map_override.value_or(scene.color_map), scene.theme, scale,
                  &drawn, &labels};
    // The chart background comes first, so it sits underneath everything else. It gets an outline
    // only when the chart style gives its own line.
    chart::add_path(drawn, chart::rect_path(box.x0, box.y0, box.x1, box.y1),
                    chart::element_fill(canvas, space.chart_style, std::nullopt, box),
                    chart::element_stroke(canvas, space.chart_style, std::nullopt, 0.75));
    // The padding shrinks for small charts. A 50-point-wide box at scale 1 gets 5 points, not 7.
    const double pad = std::min({chart_padding * scale, box.width() / 10.0, box.height() / 10.0});
    PlacedBox area{box.x0 + pad, box.y0 + pad, box.x1 - pad, box.y1 - pad};

    if (auto title = title_blocks(canvas)) {
        const double width = box.width() * title_width_share;
        const typeset::ContentSize size = chart::measure(canvas, *title, width, true);
        // The 2 points of slack keep the measured line from wrapping again when it is laid out at
        // exactly its own width.
        const double w = std::min(size.width + 2.0, width);
        double x0 = (box.x0 + box.x1 - w) / 2.0, y0 = area.y0;
        if (space.title && space.title->layout && space.title->layout->x_edge && space.title->layout->y_edge) {
            // A manual title position is taken as a fraction of the chart box for its top-left
            // corner only. The measured size is kept.
            x0 = box.x0 + box.width() * space.title->layout->x;
            y0 = box.y0 + box.height() * space.title->layout->y;
        }
        chart::draw_blocks(canvas, std::move(*title), {x0, y0, x0 + w, y0 + size.height});
        // The min stops the area's top from passing its bottom when the title is taller than the
        // chart.
        if (!(space.title && space.title->overlay)) area.y0 = std::min(area.y1, y0 + size.height + title_gap * scale);
    }

    if (space.legend) {
        const auto entries = chart::legend_entries(canvas);
        chart::LegendPlan plan = chart::plan_legend(canvas, *space.legend, entries, box, area);
        // The legend plan takes its space out of the area that remains, and the plot area gets the
        // rest.
        area = plan.rest;
        chart::draw_legend(canvas, *space.legend, entries, std::move(plan));
    }

    const bool inner = space.plot_layout && space.plot_layout->inner;
    // A manual plot layout replaces the area left by the title and legend, and the axes are then
    // planned inside it.
    area = space.plot_layout ? manual_box(*space.plot_layout, box, area) : area;
    std::vector<chart::AxisGroup> groups = chart::axis_groups(canvas);
    const PlacedBox plot_box = chart::plan_axes(canvas, groups, area, inner);
    // Charts without axis groups, such as pie and radar, use the whole area as their plot-area
    // rectangle.
    const PlacedBox& round_box = groups.empty() ? area : plot_box;
    chart::add_path(drawn, chart::rect_path(round_box.x0, round_box.y0, round_box.x1, round_box.y1),
                    chart::element_fill(canvas, space.plot_area_style, std::nullopt, round_box),
                    chart::element_stroke(canvas, space.plot_area_style, std::nullopt, 0.75));

    std::vector<chart::PlotFrame> frames;
    for (const chart::AxisGroup& group : groups) {
        // frames is kept parallel to groups, and both the plot lookup and the axis loop below
        // index into it. Gridlines go into drawn before the plots, so the plots cover them.
        frames.push_back(chart::frame_of(group, plot_box));
        chart::draw_gridlines(canvas, group, frames.back());
    }
    // The plots, clipped to the plot area so that values past a fixed end
    // of an axis stop at it.
    Items plotted;
    // Plot drawers write to canvas.items, so redirecting it here gathers their output for
    // clipping. Labels still go to their own list.
    canvas.items = &plotted;
    for (const model::Plot& plot : space.plots) {
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const chart::AxisGroup& candidate) {
            return std::find(candidate.plots.begin(), candidate.plots.end(), &plot) != candidate.plots.end();
        });
        if (group == groups.end()) {
            if (plot.kind == model::PlotKind::Radar) {
                const model::Axis* value_axis = nullptr;
                for (const std::int64_t id : plot.axis_ids) {
                    for (const model::Axis& axis : space.axes) {
                        // The last value axis among the plot's ids is the one used.
                        if (axis.id == id && axis.kind == model::AxisKind::Value) value_axis = &axis;
                    }
                }
                std::vector<std::string> names;
                const std::size_t count = std::min(chart::category_count(plot), chart::max_drawn_labels);
                for (std::size_t i = 0; i < count; ++i) {
                    std::string name = plot.series.empty() ? std::string() : chart::category_text(plot.series[0], i);
                    // Categories without text are named by their 1-based position, so a radar
                    // always has a spoke label for each drawn category.
                    names.push_back(name.empty() ? std::to_string(i + 1) : std::move(name));
                }
                chart::draw_radar_plot(canvas, plot, value_axis, area, names);
            } else {
                // Any other plot outside an axis group is drawn as a pie.
                chart::draw_pie_plot(canvas, plot, area);
            }
            continue;
        }
        // The iterator's distance into groups gives the index of that group's frame.
        const chart::PlotFrame& frame = frames[static_cast<std::size_t>(group - groups.begin())];
        switch (plot.kind) {
        case model::PlotKind::Bar: chart::draw_bar_plot(canvas, plot, frame); break;
        case model::PlotKind::Line: chart::draw_line_plot(canvas, plot, frame); break;
        case model::PlotKind::Area: chart::draw_area_plot(canvas, plot, frame); break;
        case model::PlotKind::Scatter: chart::draw_scatter_plot(canvas, plot, frame); break;
        case model::PlotKind::Bubble: chart::draw_bubble_plot(canvas, plot, frame); break;
        default: break;
        }
    }
    // Restores the main list before the axes draw, so axes are not clipped and sit above the
    // plots.
    canvas.items = &drawn;
    if (!plotted.empty()) {
        // Without axes there is no plot box to clip to, so the plots are added unclipped.
        if (groups.empty()) {
            append(drawn, std::move(plotted));
        } else {
            const double margin = clip_margin * scale;
            typeset::draw::Group clipped;
            clipped.clip = chart::rect_path(plot_box.x0 - margin, plot_box.y0 - margin, plot_box.x1 + margin,
                                            plot_box.y1 + margin);
            clipped.children = std::move(plotted);
            drawn.emplace_back(std::move(clipped));
        }
    }
    for (std::size_t i = 0; i < groups.size(); ++i) chart::draw_axes(canvas, groups[i], frames[i]);
    // Labels are appended last so that they stay readable over plots and axes.
    append(drawn, std::move(labels));
    append(items, std::move(drawn));
    // A degraded chart still counts as drawn; only the report records the problem.
    if (canvas.partial || bad_data(space)) {
        report_feature_once(state, "chart-data",
                            "chart data or axis settings that cannot be drawn as given: drawn in part or adjusted");
    }
    return true;
}

}  // namespace deckforge::render
