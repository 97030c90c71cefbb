/*
 * Gathers what the plots share: page positions along category and value axes, the extents their
 * scales are chosen from, series order and per-point overrides, markers, and data label text and
 * placement. draw_label places its box in canvas.label_items by swapping canvas.items for the call
 * and restoring it afterwards, so labels sit over the plots. Markers and labels use the
 * placement's scale for sizes and gaps.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "number_format.hpp"
#include "plots.hpp"

namespace deckforge::render::chart {
namespace {

// Automatic markers by colour slot, as the application assigns them.
constexpr std::array<const char*, 9> auto_symbols = {"diamond", "square", "triangle", "x",   "star",
                                                     "circle",  "plus",   "dash",     "dot"};
// Markers are 2 to 72 points; 5 when the file gives none.
constexpr double default_marker_size = 5.0;
// A file size outside this range is clamped, not refused.
constexpr double min_marker_size = 2.0;
constexpr double max_marker_size = 72.0;
// Points between a data label and what it labels.
constexpr double label_gap = 3.0;
// The quarter-circle Bezier control distance, as a share of the radius.
constexpr double circle_kappa = 0.5522847498307936;

}  // namespace

// Four cubic quarters, starting at the rightmost point, approximate the circle; each quarter's
// controls lie kappa × r along its tangents.
std::vector<typeset::PathSegment> circle_path(double cx, double cy, double r) {
    const double k = r * circle_kappa;
    return {typeset::seg::MoveTo{cx + r, cy},
            typeset::seg::CurveTo{cx + r, cy + k, cx + k, cy + r, cx, cy + r},
            typeset::seg::CurveTo{cx - k, cy + r, cx - r, cy + k, cx - r, cy},
            typeset::seg::CurveTo{cx - r, cy - k, cx - k, cy - r, cx, cy - r},
            typeset::seg::CurveTo{cx + k, cy - r, cx + r, cy - k, cx + r, cy},
            typeset::seg::Close{}};
}

double CategoryMap::center(double index) const {
    // Categories in slots centre each in its share: 0 to 100 with 4 categories gives 12.5, 37.5,
    // 62.5 and 87.5. Otherwise they sit on ticks, 0, 25, ... 100 for 5, and a single one (or none)
    // at the midpoint.
    if (between) return start + (index + 0.5) * (end - start) / static_cast<double>(std::max<std::size_t>(count, 1));
    if (count <= 1) return (start + end) / 2.0;
    return start + index * (end - start) / static_cast<double>(count - 1);
}

double CategoryMap::step() const {
    // Distance between adjacent centres, never negative: 100 / 4 = 25 in slots, 100 / (5 - 1) = 25
    // on ticks; one or no category counts a single part.
    const std::size_t parts = between ? std::max<std::size_t>(count, 1) : std::max<std::size_t>(count, 2) - 1;
    return std::fabs(end - start) / static_cast<double>(parts);
}

double ValueMap::origin() const {
    // A log axis has no zero, so its origin is its minimum; a linear one clamps zero into the
    // scale, so 50 to 100 puts the origin at 50.
    if (scale.log_base) return at(scale.min);
    return at(std::clamp(0.0, scale.min, scale.max));
}

void Extent::add(double value) {
    // Non-finite values are ignored; the first finite value sets both ends.
    if (!std::isfinite(value)) return;
    min = min ? std::min(*min, value) : value;
    max = max ? std::max(*max, value) : value;
}

std::vector<const model::Series*> ordered_series(const model::Plot& plot) {
    std::vector<const model::Series*> out;
    for (const model::Series& series : plot.series) out.push_back(&series);
    // stable_sort keeps file order among series with equal order.
    std::stable_sort(out.begin(), out.end(),
                     [](const model::Series* a, const model::Series* b) { return a->order < b->order; });
    return out;
}

const model::DataLabels* labels_of(const model::Plot& plot, const model::Series& series) {
    // The series' labels replace the plot's whole, not field by field; deleted ones, or ones
    // showing nothing, give null, so no label is drawn.
    const model::DataLabels* labels = series.labels ? &*series.labels : plot.labels ? &*plot.labels : nullptr;
    if (labels == nullptr || labels->deleted) return nullptr;
    if (!labels->show_value && !labels->show_percent && !labels->show_category && !labels->show_series) {
        return nullptr;
    }
    return labels;
}

std::size_t category_count(const model::Plot& plot) {
    std::size_t count = 0;
    for (const model::Series& series : plot.series) {
        // The count is the longest values or categories list of any series.
        count = std::max({count, series.values.values.size(), series.categories.values.size()});
    }
    return count;
}

Extent value_extent(const model::Plot& plot) {
    Extent extent;
    const bool stacked = plot.grouping == model::Grouping::Stacked || plot.grouping == model::Grouping::PercentStacked;
    // Scatter, bubble and radar plots ignore stacking and take each raw value.
    if (!stacked || plot.kind == model::PlotKind::Scatter || plot.kind == model::PlotKind::Bubble ||
        plot.kind == model::PlotKind::Radar) {
        for (const model::Series& series : plot.series) {
            for (const auto& value : series.values.values) {
                if (value) extent.add(*value);
            }
        }
        return extent;
    }
    const std::size_t count = category_count(plot);
    for (std::size_t i = 0; i < count; ++i) {
        double positive = 0.0, negative = 0.0, total = 0.0;
        for (const model::Series& series : plot.series) {
            if (i >= series.values.values.size() || !series.values.values[i]) continue;
            const double value = *series.values.values[i];
            (value >= 0.0 ? positive : negative) += value;
            total += std::fabs(value);
        }
        if (plot.grouping == model::Grouping::PercentStacked) {
            if (total > 0.0) {
                extent.add(positive / total);
                extent.add(negative / total);
            }
        } else {
            extent.add(positive);
            extent.add(negative);
        }
    }
    return extent;
}

Extent x_extent(const model::Plot& plot) {
    Extent extent;
    for (const model::Series& series : plot.series) {
        // Numeric categories are the x values themselves.
        if (series.numeric_categories) {
            for (const auto& value : series.numeric_categories->values) {
                if (value) extent.add(*value);
            }
        } else {
            // Text x values count the points 1, 2, 3, ...
            extent.add(1.0);
            // Example: 4 values on text categories span 1 to 4; a series with no values still adds
            // 1.
            extent.add(static_cast<double>(std::max<std::size_t>(series.values.values.size(), 1)));
        }
    }
    return extent;
}

// The first override with a matching index wins.
const model::DataPoint* point_override(const model::Series& series, std::size_t index) {
    for (const model::DataPoint& point : series.points) {
        if (point.index == index) return &point;
    }
    return nullptr;
}

std::string category_text(const model::Series& series, std::size_t index) {
    // A numeric category, in its own format code, comes before the text one; with neither the
    // result is empty.
    if (series.numeric_categories && index < series.numeric_categories->values.size() &&
        series.numeric_categories->values[index]) {
        return format_number(*series.numeric_categories->values[index], series.numeric_categories->format_code);
    }
    if (index < series.categories.values.size() && series.categories.values[index]) {
        return *series.categories.values[index];
    }
    return {};
}

std::string marker_symbol(const std::optional<model::Marker>& marker, std::size_t slot) {
    // An absent or "auto" symbol takes the slot's automatic one, cycling every 9 slots.
    if (marker && marker->symbol && *marker->symbol != "auto") return *marker->symbol;
    return auto_symbols[slot % auto_symbols.size()];
}

void draw_marker(Canvas& canvas, std::string_view symbol, double x, double y, double size,
                 std::optional<typeset::PathFill> fill, std::optional<typeset::PathStroke> stroke) {
    // "none", or a non-finite position, draws nothing.
    if (symbol == "none" || !std::isfinite(x) || !std::isfinite(y)) return;
    const double r = size / 2.0;
    using typeset::seg::Close;
    using typeset::seg::LineTo;
    using typeset::seg::MoveTo;
    std::vector<typeset::PathSegment> path;
    if (symbol == "circle" || symbol == "dot") {
        // A dot is a circle of half the radius.
        path = circle_path(x, y, symbol == "dot" ? r / 2.0 : r);
    } else if (symbol == "diamond") {
        path = {MoveTo{x, y - r}, LineTo{x + r, y}, LineTo{x, y + r}, LineTo{x - r, y}, Close{}};
    } else if (symbol == "triangle") {
        path = {MoveTo{x, y - r}, LineTo{x + r, y + r}, LineTo{x - r, y + r}, Close{}};
    } else if (symbol == "dash") {
        // A dash spans the full width and half the radius in height.
        path = rect_path(x - r, y - r / 4.0, x + r, y + r / 4.0);
    } else if (symbol == "x" || symbol == "star" || symbol == "plus") {
        // Line-only symbols: drawn in the marker's line, or its fill colour.
        if (!stroke && fill) {
            stroke = typeset::PathStroke{};
            stroke->color = fill->color;
            stroke->width = 0.75 * canvas.scale;
            stroke->opacity = fill->opacity;
        }
        // x and star take the diagonals, star and plus the vertical, and plus alone the
        // horizontal.
        if (symbol != "plus") {
            path.insert(path.end(), {MoveTo{x - r, y - r}, LineTo{x + r, y + r}, MoveTo{x - r, y + r}, LineTo{x + r, y - r}});
        }
        if (symbol != "x") path.insert(path.end(), {MoveTo{x, y - r}, LineTo{x, y + r}});
        if (symbol == "plus") path.insert(path.end(), {MoveTo{x - r, y}, LineTo{x + r, y}});
        // These symbols are open lines, so their fill is dropped.
        fill.reset();
    } else {
        // Square, and any symbol not named above, draw as a square.
        path = rect_path(x - r, y - r, x + r, y + r);
    }
    add_path(*canvas.items, std::move(path), std::move(fill), std::move(stroke));
}

void draw_series_marker(Canvas& canvas, const model::Series& series, const model::DataPoint* point, double x,
                        double y, const ResolvedColor& color) {
    // The point's marker replaces the series' whole; the series index picks the automatic symbol.
    const std::optional<model::Marker>& marker = point != nullptr && point->marker ? point->marker : series.marker;
    const std::string symbol = marker_symbol(marker, series.index);
    if (symbol == "none") return;
    // Example: a file size of 100 becomes 72, then times the placement's scale.
    double size = marker && marker->size ? static_cast<double>(*marker->size) : default_marker_size;
    size = std::clamp(size, min_marker_size, max_marker_size) * canvas.scale;
    const model::ShapeStyle style = marker ? marker->style : model::ShapeStyle{};
    const PlacedBox box{x - size / 2, y - size / 2, x + size / 2, y + size / 2};
    // Fill and line fall back to the series colour; the line is 0.75 points wide.
    draw_marker(canvas, symbol, x, y, size, element_fill(canvas, style, color, box),
                element_stroke(canvas, style, color, 0.75));
}

std::string label_text(const model::DataLabels& labels, const model::Series& series, std::size_t index, double value,
                       std::optional<double> percent) {
    const auto& gone = labels.deleted_points;
    // A deleted point's label is empty, which draw_label skips.
    if (std::find(gone.begin(), gone.end(), index) != gone.end()) return {};
    std::vector<std::string> parts;
    if (labels.show_series && series.name) parts.push_back(*series.name);
    if (labels.show_category) {
        std::string category = category_text(series, index);
        // An empty category is shown as its 1-based position.
        if (category.empty()) category = std::to_string(index + 1);
        parts.push_back(std::move(category));
    }
    if (labels.show_value) parts.push_back(value_text(value, labels.format, series.values.format_code));
    if (labels.show_percent && percent) {
        // The percentage takes the label's own format only when it isn't source-linked and the
        // value isn't shown as well; otherwise it uses "0%".
        const bool own = labels.format && !labels.format->source_linked && !labels.show_value;
        parts.push_back(format_number(*percent, own ? labels.format->code : "0%"));
    }
    std::string text;
    // Parts join in the order series, category, value and percentage: for example "Q1, 42".
    const std::string separator = labels.separator.value_or(", ");
    for (const std::string& part : parts) {
        if (!text.empty()) text += separator;
        text += part;
    }
    return text;
}

void draw_label(Canvas& canvas, const model::DataLabels& labels, const std::string& text, double x, double y,
                LabelSide side) {
    // Empty text, a non-finite position or a spent label budget draws nothing.
    if (text.empty() || !std::isfinite(x) || !std::isfinite(y) || !canvas.take_label()) return;
    const TextLook look = look_with(canvas, labels.text_props, base_look(canvas));
    auto blocks = plain_blocks(canvas, text, look);
    // Measured without wrapping, so lines break only at '\n'; the width gains 2 points of padding.
    const typeset::ContentSize size = measure(canvas, blocks, 1e6, false);
    const double w = size.width + 2.0, h = size.height;
    const double gap = label_gap * canvas.scale;
    double cx = x, cy = y;
    switch (side) {
    case LabelSide::Center: break;
    // The box's near edge stands the scaled gap from the point, on the chosen side.
    case LabelSide::Above: cy = y - gap - h / 2; break;
    case LabelSide::Below: cy = y + gap + h / 2; break;
    case LabelSide::Left: cx = x - gap - w / 2; break;
    case LabelSide::Right: cx = x + gap + w / 2; break;
    }
    const PlacedBox box{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
    // Swaps canvas.items for the label layer, so the box and its text go over the plots; it is
    // restored after drawing.
    Items* const plot_items = canvas.items;
    canvas.items = canvas.label_items;
    add_path(*canvas.items, rect_path(box.x0, box.y0, box.x1, box.y1),
             element_fill(canvas, labels.style, std::nullopt, box), element_stroke(canvas, labels.style, std::nullopt, 0.75));
    draw_blocks(canvas, std::move(blocks), box);
    canvas.items = plot_items;
}

}  // namespace deckforge::render::chart
