#include "axes.hpp"

#include <algorithm>
#include <cmath>

#include "number_format.hpp"

namespace deckforge::render::chart {
namespace {

// Points between the plot and its tick labels, and between labels and the
// axis title.
constexpr double label_gap = 4.0;
// An axis shows at most this many category labels; more are thinned out.
constexpr std::size_t max_axis_labels = 200;
// Category labels may wrap onto this many lines before they are thinned.
constexpr double max_label_lines = 2.5;
// Labels beside a plot take at most this share of the area's width.
constexpr double max_label_share = 0.4;
// Points a major tick mark reaches from the axis line.
constexpr double tick_length = 4.0;

enum class Side : std::uint8_t { Left, Right, Bottom, Top };

struct AxisView {
    const model::Axis* axis = nullptr;
    bool category = false;  // categories by index, else values by tick
    bool vertical = false;  // runs down the page
    Side side = Side::Bottom;
    const AxisScale* scale = nullptr;
    std::string data_format;
};

struct Label {
    double at = 0.0;  // category index or tick value
    std::vector<typeset::ParagraphBlock> blocks;
    typeset::ContentSize size;
};

const model::Axis* find_axis(const model::ChartSpace& chart, std::int64_t id) {
    for (const model::Axis& axis : chart.axes) {
        if (axis.id == id) return &axis;
    }
    return nullptr;
}

bool shows_labels(const model::Axis* axis) {
    return axis != nullptr && !axis->deleted && axis->tick_label_position.value_or("nextTo") != "none";
}

std::vector<AxisView> views_of(const AxisGroup& group) {
    std::vector<AxisView> views;
    for (const bool category : {true, false}) {
        AxisView view;
        view.axis = category ? group.category : group.value;
        if (view.axis == nullptr) continue;
        view.category = category && !group.xy;
        view.vertical = category ? group.horizontal : !group.horizontal;
        const std::string& position = view.axis->position;
        if (view.vertical) {
            view.side = position == "r" ? Side::Right : Side::Left;
        } else {
            view.side = position == "t" ? Side::Top : Side::Bottom;
        }
        view.scale = category ? &group.x_scale : &group.value_scale;
        view.data_format = category ? group.x_format : group.value_format;
        views.push_back(view);
    }
    return views;
}

TextLook axis_look(const Canvas& canvas, const model::Axis& axis) {
    return look_with(canvas, axis.text_props, base_look(canvas));
}

std::string tick_text(const AxisView& view, double value) {
    const model::NumberFormat& format = view.axis->format;
    // A format linked to the source follows the data's, and so does General,
    // which shows a 100 % stack's axis in percent.
    if (format.source_linked || format.code == "General") return format_number(value, view.data_format);
    return format_number(value, format.code);
}

// The labels an axis shows along `length` points of plot, thinned so that
// they do not overlap.
std::vector<Label> axis_labels(Canvas& canvas, const AxisGroup& group, const AxisView& view, double length) {
    std::vector<Label> labels;
    if (!shows_labels(view.axis)) return labels;
    const TextLook look = axis_look(canvas, *view.axis);
    if (!view.category) {
        for (const double tick : view.scale->ticks()) {
            Label label;
            label.at = tick;
            label.blocks = plain_blocks(canvas, tick_text(view, tick), look,
                                        view.vertical ? typeset::Alignment::Right : typeset::Alignment::Center);
            label.size = measure(canvas, label.blocks, 1e6, false);
            labels.push_back(std::move(label));
        }
        return labels;
    }
    const std::size_t count = std::min(group.count, group.labels.size());
    if (count == 0) return labels;
    std::size_t skip = (count + max_axis_labels - 1) / max_axis_labels;
    double widest = 0.0, tallest = 0.0;
    for (std::size_t i = 0; i < count; i += skip) {
        Label label;
        label.at = static_cast<double>(i);
        label.blocks = plain_blocks(canvas, group.labels[i], look,
                                    view.vertical ? typeset::Alignment::Right : typeset::Alignment::Center);
        label.size = measure(canvas, label.blocks, 1e6, false);
        widest = std::max(widest, label.size.width);
        tallest = std::max(tallest, label.size.height);
        labels.push_back(std::move(label));
    }
    const double slot = length / static_cast<double>(count);
    std::size_t thin = 1;
    if (view.vertical) {
        if (tallest * static_cast<double>(labels.size()) > length && length > 0.0) {
            thin = static_cast<std::size_t>(std::ceil(tallest * static_cast<double>(labels.size()) / length));
        }
    } else if (widest > slot * static_cast<double>(skip)) {
        // Wrapped into their slots when that keeps them short, else thinned.
        const double room = std::max(slot * static_cast<double>(skip), 1.0);
        const double line = tallest;
        bool wrapped = true;
        std::vector<typeset::ContentSize> sizes;
        for (Label& label : labels) {
            sizes.push_back(measure(canvas, label.blocks, room, true));
            if (sizes.back().height > line * max_label_lines || sizes.back().width > room * 1.01) wrapped = false;
        }
        if (wrapped) {
            for (std::size_t i = 0; i < labels.size(); ++i) labels[i].size = sizes[i];
        } else {
            thin = static_cast<std::size_t>(std::ceil(widest * 1.1 / room));
        }
    }
    if (thin > 1) {
        std::vector<Label> kept;
        for (std::size_t i = 0; i < labels.size(); i += thin) kept.push_back(std::move(labels[i]));
        labels = std::move(kept);
    }
    return labels;
}

std::vector<typeset::ParagraphBlock> axis_title_blocks(Canvas& canvas, const model::Axis& axis) {
    TextLook look = axis_look(canvas, axis);
    look.bold = true;
    look = look_with(canvas, axis.title->text_props, look);
    if (axis.title->rich) return rich_blocks(canvas, *axis.title->rich, look);
    return plain_blocks(canvas, axis.title->ref_text.value_or("Axis Title"), look);
}

// The room an axis takes beside the plot: its labels' depth and its title's.
double axis_depth(Canvas& canvas, const AxisGroup& group, const AxisView& view, const PlacedBox& area) {
    double depth = 0.0;
    const double length = view.vertical ? area.height() : area.width();
    for (const Label& label : axis_labels(canvas, group, view, length)) {
        depth = std::max(depth, view.vertical ? label.size.width : label.size.height);
    }
    if (view.vertical) depth = std::min(depth, area.width() * max_label_share);
    if (depth > 0.0) depth += label_gap * canvas.scale;
    if (view.axis->title && !view.axis->deleted) {
        const auto size = measure(canvas, axis_title_blocks(canvas, *view.axis), view.vertical ? area.height() : area.width(), true);
        depth += size.height + label_gap * canvas.scale;
    }
    return depth;
}

// The data's extent with the axis's own scaling, when it has an axis.
ScaleRequest scale_request(const model::Axis* axis, const Extent& data) {
    ScaleRequest request{data.min, data.max};
    if (axis != nullptr) {
        request.min = axis->min;
        request.max = axis->max;
        request.major_unit = axis->major_unit;
        request.log_base = axis->log_base;
    }
    return request;
}

// Short strokes across the axis line at its major ticks: out of the plot,
// into it, or across the line.
void draw_tick_marks(Canvas& canvas, const AxisView& view, const PlotFrame& frame, const ValueMap* values,
                     double line, const typeset::PathStroke& stroke) {
    const std::string mark = view.axis->major_tick_mark.value_or("none");
    if (mark != "out" && mark != "in" && mark != "cross") return;
    std::vector<double> at;
    if (values != nullptr) {
        for (const double tick : values->scale.ticks()) at.push_back(values->at(tick));
    } else {
        const std::size_t count = frame.categories.count;
        const std::size_t marks = frame.categories.between ? count + 1 : count;
        const std::size_t step = marks / max_axis_ticks + 1;
        for (std::size_t i = 0; i < marks; i += step) {
            at.push_back(frame.categories.center(static_cast<double>(i) - (frame.categories.between ? 0.5 : 0.0)));
        }
    }
    // Outward is away from the plot: left or up for axes on those sides.
    const double outward = view.side == Side::Left || view.side == Side::Top ? -1.0 : 1.0;
    const double length = tick_length * canvas.scale;
    const double from = mark == "in" ? 0.0 : outward * length;
    const double to = mark == "out" ? 0.0 : -outward * length;
    std::vector<typeset::PathSegment> path;
    for (const double position : at) {
        if (view.vertical) {
            path.emplace_back(typeset::seg::MoveTo{line + from, position});
            path.emplace_back(typeset::seg::LineTo{line + to, position});
        } else {
            path.emplace_back(typeset::seg::MoveTo{position, line + from});
            path.emplace_back(typeset::seg::LineTo{position, line + to});
        }
    }
    add_path(*canvas.items, std::move(path), std::nullopt, stroke);
}

}  // namespace

std::vector<AxisGroup> axis_groups(Canvas& canvas) {
    std::vector<AxisGroup> groups;
    const model::ChartSpace& chart = canvas.chart;
    for (const model::Plot& plot : chart.plots) {
        if (plot.kind == model::PlotKind::Pie || plot.kind == model::PlotKind::Doughnut ||
            plot.kind == model::PlotKind::Radar) {
            continue;
        }
        const model::Axis* first = plot.axis_ids.size() > 0 ? find_axis(chart, plot.axis_ids[0]) : nullptr;
        const model::Axis* second = plot.axis_ids.size() > 1 ? find_axis(chart, plot.axis_ids[1]) : nullptr;
        auto same = std::find_if(groups.begin(), groups.end(), [&](const AxisGroup& group) {
            return group.category == first && group.value == second;
        });
        if (same == groups.end() || first == nullptr) {
            AxisGroup group;
            group.category = first;
            group.value = second;
            groups.push_back(std::move(group));
            same = std::prev(groups.end());
        }
        same->plots.push_back(&plot);
    }
    for (AxisGroup& group : groups) {
        Extent values, xs;
        bool percent = false;
        for (const model::Plot* plot : group.plots) {
            const Extent extent = value_extent(*plot);
            if (extent.min) values.add(*extent.min);
            if (extent.max) values.add(*extent.max);
            percent = percent || plot->grouping == model::Grouping::PercentStacked;
            group.horizontal = group.horizontal || (plot->kind == model::PlotKind::Bar && plot->horizontal);
            if (plot->kind == model::PlotKind::Scatter || plot->kind == model::PlotKind::Bubble) {
                group.xy = true;
                const Extent x = x_extent(*plot);
                if (x.min) xs.add(*x.min);
                if (x.max) xs.add(*x.max);
            }
            group.count = std::max(group.count, category_count(*plot));
            for (const model::Series& series : plot->series) {
                if (group.value_format == "General" && !series.values.format_code.empty()) {
                    group.value_format = series.values.format_code;
                }
                if (group.x_format == "General" && series.numeric_categories) {
                    group.x_format = series.numeric_categories->format_code;
                }
                // Numbers and dates as the axis formats them, unless it
                // follows the data.
                const model::NumberFormat* own = group.category != nullptr && !group.category->format.source_linked &&
                                                         group.category->format.code != "General"
                                                     ? &group.category->format
                                                     : nullptr;
                const std::size_t known = std::max(series.categories.values.size(),
                                                   series.numeric_categories ? series.numeric_categories->values.size() : 0);
                for (std::size_t i = group.labels.size(); i < std::min(known, group.count); ++i) {
                    const auto& number = series.numeric_categories && i < series.numeric_categories->values.size()
                                             ? series.numeric_categories->values[i]
                                             : std::optional<double>();
                    group.labels.push_back(own != nullptr && number ? format_number(*number, own->code)
                                                                    : category_text(series, i));
                }
            }
        }
        while (group.labels.size() < group.count) group.labels.push_back(std::to_string(group.labels.size() + 1));
        ScaleRequest request = scale_request(group.value, values);
        if (percent) {
            if (!request.min) request.min = values.min && *values.min < 0.0 ? -1.0 : 0.0;
            if (!request.max) request.max = values.max && *values.max <= 0.0 ? 0.0 : 1.0;
            group.value_format = "0%";
        }
        group.value_scale = choose_scale(request);
        if (group.xy) {
            group.x_scale = choose_scale(scale_request(group.category, xs));
        }
        if (group.value_scale.adjusted || (group.xy && group.x_scale.adjusted)) canvas.partial = true;
    }
    return groups;
}

PlacedBox plan_axes(Canvas& canvas, const std::vector<AxisGroup>& groups, const PlacedBox& area, bool inner) {
    if (inner) return area;
    double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
    for (const AxisGroup& group : groups) {
        for (const AxisView& view : views_of(group)) {
            if (view.axis->deleted) continue;
            const double depth = axis_depth(canvas, group, view, area);
            switch (view.side) {
            case Side::Left: left = std::max(left, depth); break;
            case Side::Right: right = std::max(right, depth); break;
            case Side::Top: top = std::max(top, depth); break;
            case Side::Bottom: bottom = std::max(bottom, depth); break;
            }
        }
    }
    PlacedBox plot{area.x0 + left, area.y0 + top, area.x1 - right, area.y1 - bottom};
    // Labels that would leave no plot give way to it.
    if (plot.width() < area.width() * 0.2) plot.x0 = area.x0, plot.x1 = area.x1;
    if (plot.height() < area.height() * 0.2) plot.y0 = area.y0, plot.y1 = area.y1;
    return plot;
}

PlotFrame frame_of(const AxisGroup& group, const PlacedBox& plot) {
    PlotFrame frame;
    frame.area = plot;
    frame.horizontal = group.horizontal;
    const bool category_reversed = group.category != nullptr && group.category->reversed;
    const bool value_reversed = group.value != nullptr && group.value->reversed;
    const bool between = group.value == nullptr || group.value->between;
    frame.categories.count = std::max<std::size_t>(group.count, 1);
    frame.categories.between = between;
    if (group.horizontal) {
        // Bars along x list their categories from the bottom up.
        frame.categories.start = category_reversed ? plot.y0 : plot.y1;
        frame.categories.end = category_reversed ? plot.y1 : plot.y0;
        frame.values = {value_reversed ? plot.x1 : plot.x0, value_reversed ? plot.x0 : plot.x1, group.value_scale};
    } else {
        frame.categories.start = category_reversed ? plot.x1 : plot.x0;
        frame.categories.end = category_reversed ? plot.x0 : plot.x1;
        frame.values = {value_reversed ? plot.y0 : plot.y1, value_reversed ? plot.y1 : plot.y0, group.value_scale};
    }
    if (group.xy) {
        frame.x_values = ValueMap{category_reversed ? plot.x1 : plot.x0, category_reversed ? plot.x0 : plot.x1, group.x_scale};
    }
    return frame;
}

void draw_gridlines(Canvas& canvas, const AxisGroup& group, const PlotFrame& frame) {
    const PlacedBox& p = frame.area;
    for (const AxisView& view : views_of(group)) {
        if (!view.axis->major_gridlines) continue;
        const auto stroke = element_stroke(canvas, view.axis->gridline_style, default_grid_color(), 0.75);
        std::vector<double> at;
        if (view.category) {
            const std::size_t count = frame.categories.count;
            const std::size_t lines = frame.categories.between ? count + 1 : count;
            const std::size_t step = std::max<std::size_t>(1, lines / max_axis_ticks + 1);
            for (std::size_t i = 0; i < lines; i += step) {
                at.push_back(frame.categories.center(static_cast<double>(i) - (frame.categories.between ? 0.5 : 0.0)));
            }
        } else {
            const ValueMap* map = view.axis == group.value ? &frame.values
                                  : frame.x_values           ? &*frame.x_values
                                                             : nullptr;
            if (map == nullptr) continue;
            for (const double tick : map->scale.ticks()) at.push_back(map->at(tick));
        }
        for (const double position : at) {
            if (view.vertical) {
                add_path(*canvas.items, polyline({{p.x0, position}, {p.x1, position}}, false), std::nullopt, stroke);
            } else {
                add_path(*canvas.items, polyline({{position, p.y0}, {position, p.y1}}, false), std::nullopt, stroke);
            }
        }
    }
}

void draw_axes(Canvas& canvas, const AxisGroup& group, const PlotFrame& frame) {
    const PlacedBox& p = frame.area;
    const double gap = label_gap * canvas.scale;
    for (const AxisView& view : views_of(group)) {
        if (view.axis->deleted) continue;
        const ValueMap* values = view.category             ? nullptr
                                 : view.axis == group.value ? &frame.values
                                 : frame.x_values           ? &*frame.x_values
                                                            : nullptr;
        if (!view.category && values == nullptr) continue;
        // The line where the other axis crosses this one.
        const auto stroke = element_stroke(canvas, view.axis->style, default_axis_color(), 0.75);
        double line = view.side == Side::Left ? p.x0 : view.side == Side::Right ? p.x1 : view.side == Side::Top ? p.y0 : p.y1;
        if (view.category || view.axis == group.category) {
            const ValueMap& across = frame.values;
            const std::string crosses = view.axis->crosses.value_or("autoZero");
            if (view.axis->crosses_at) {
                line = across.at(std::clamp(*view.axis->crosses_at, across.scale.min, across.scale.max));
            } else if (crosses == "max") {
                line = across.end;
            } else if (crosses == "min") {
                line = across.start;
            } else {
                line = across.origin();
            }
        }
        if (stroke) {
            if (view.vertical) {
                add_path(*canvas.items, polyline({{line, p.y0}, {line, p.y1}}, false), std::nullopt, stroke);
            } else {
                add_path(*canvas.items, polyline({{p.x0, line}, {p.x1, line}}, false), std::nullopt, stroke);
            }
            draw_tick_marks(canvas, view, frame, values, line, *stroke);
        }
        const double length = view.vertical ? p.height() : p.width();
        double depth = 0.0;
        for (Label& label : axis_labels(canvas, group, view, length)) {
            const double at = values != nullptr ? values->at(label.at) : frame.categories.center(label.at);
            const double w = label.size.width + 2.0, h = label.size.height;
            PlacedBox box;
            switch (view.side) {
            case Side::Left: box = {p.x0 - gap - w, at - h / 2, p.x0 - gap, at + h / 2}; break;
            case Side::Right: box = {p.x1 + gap, at - h / 2, p.x1 + gap + w, at + h / 2}; break;
            case Side::Top: box = {at - w / 2, p.y0 - gap - h, at + w / 2, p.y0 - gap}; break;
            case Side::Bottom: box = {at - w / 2, p.y1 + gap, at + w / 2, p.y1 + gap + h}; break;
            }
            depth = std::max(depth, view.vertical ? w : h);
            draw_blocks(canvas, std::move(label.blocks), box, 0.0, typeset::Anchor::Top);
        }
        if (!view.axis->title) continue;
        auto blocks = axis_title_blocks(canvas, *view.axis);
        const double span = view.vertical ? p.height() : p.width();
        const auto size = measure(canvas, blocks, span, true);
        const double offset = (depth > 0.0 ? depth + gap : 0.0) + gap;
        PlacedBox box;
        double rotation = 0.0;
        switch (view.side) {
        case Side::Left:
            box = {p.x0 - offset - size.height, p.y0, p.x0 - offset, p.y1};
            rotation = 270.0;
            break;
        case Side::Right:
            box = {p.x1 + offset, p.y0, p.x1 + offset + size.height, p.y1};
            rotation = 90.0;
            break;
        case Side::Top: box = {p.x0, p.y0 - offset - size.height, p.x1, p.y0 - offset}; break;
        case Side::Bottom: box = {p.x0, p.y1 + offset, p.x1, p.y1 + offset + size.height}; break;
        }
        draw_blocks(canvas, std::move(blocks), box, rotation);
    }
}

}  // namespace deckforge::render::chart
