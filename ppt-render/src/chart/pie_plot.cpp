#include <algorithm>
#include <cmath>
#include <numbers>

#include "plots.hpp"

namespace deckforge::render::chart {
namespace {

// The pie's radius leaves this share of the area for labels outside it.
constexpr double pie_fill_share = 0.85;
// Explosions past 400 % of the radius would shrink the pie to nothing.
constexpr double max_explosion = 4.0;
// Inside labels sit this share of the way out from the centre (of the ring
// for doughnuts).
constexpr double inside_label_share = 0.65;

struct Polar {
    double cx = 0.0, cy = 0.0;
    // Clockwise degrees from 12 o'clock to a point on the page.
    std::pair<double, double> at(double degrees, double r) const {
        const double radians = degrees * std::numbers::pi / 180.0;
        return {cx + r * std::sin(radians), cy - r * std::cos(radians)};
    }
};

// Appends the arc of radius r from `from` to `to` degrees (either way) as
// curves of at most a quarter turn; the pen is at its start.
void append_arc(std::vector<typeset::PathSegment>& path, const Polar& polar, double r, double from, double to) {
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(to - from) / 90.0)));
    const double step = (to - from) / pieces;
    const double k = 4.0 / 3.0 * std::tan(step * std::numbers::pi / 180.0 / 4.0) * r;
    for (int i = 0; i < pieces; ++i) {
        const double a0 = (from + step * i) * std::numbers::pi / 180.0;
        const double a1 = (from + step * (i + 1)) * std::numbers::pi / 180.0;
        const auto [x0, y0] = polar.at(from + step * i, r);
        const auto [x3, y3] = polar.at(from + step * (i + 1), r);
        // The tangent of a clockwise turn at angle a is (cos a, sin a).
        path.emplace_back(typeset::seg::CurveTo{x0 + k * std::cos(a0), y0 + k * std::sin(a0), x3 - k * std::cos(a1),
                                                y3 - k * std::sin(a1), x3, y3});
    }
}

std::vector<typeset::PathSegment> slice_path(const Polar& polar, double inner, double outer, double from, double to) {
    std::vector<typeset::PathSegment> path;
    const auto [ox, oy] = polar.at(from, outer);
    if (inner > 0.0) {
        const auto [ix, iy] = polar.at(from, inner);
        path.emplace_back(typeset::seg::MoveTo{ix, iy});
        path.emplace_back(typeset::seg::LineTo{ox, oy});
    } else {
        path.emplace_back(typeset::seg::MoveTo{polar.cx, polar.cy});
        path.emplace_back(typeset::seg::LineTo{ox, oy});
    }
    append_arc(path, polar, outer, from, to);
    if (inner > 0.0) {
        const auto [ix, iy] = polar.at(to, inner);
        path.emplace_back(typeset::seg::LineTo{ix, iy});
        append_arc(path, polar, inner, to, from);
    }
    path.emplace_back(typeset::seg::Close{});
    return path;
}

double explosion_of(const model::Series& series, const model::DataPoint* point) {
    const auto percent = point != nullptr && point->explosion ? point->explosion : series.explosion;
    return std::clamp(static_cast<double>(percent.value_or(0)) / 100.0, 0.0, max_explosion);
}

}  // namespace

void draw_pie_plot(Canvas& canvas, const model::Plot& plot, const PlacedBox& area) {
    std::vector<const model::Series*> rings = ordered_series(plot);
    // A pie shows its first series; a doughnut every series as a ring, the
    // first innermost.
    if (plot.kind != model::PlotKind::Doughnut && rings.size() > 1) rings.resize(1);
    if (rings.empty()) return;
    double widest_explosion = 0.0;
    for (const model::Series* one : rings) {
        for (std::size_t i = 0; i < one->values.values.size(); ++i) {
            widest_explosion = std::max(widest_explosion, explosion_of(*one, point_override(*one, i)));
        }
    }
    const Polar polar{(area.x0 + area.x1) / 2.0, (area.y0 + area.y1) / 2.0};
    const double radius =
        std::min(area.width(), area.height()) / 2.0 * pie_fill_share / (1.0 + widest_explosion);
    if (!(radius > 0.0)) return;
    const double hole = plot.kind == model::PlotKind::Doughnut ? radius * plot.hole_size / 100.0 : 0.0;
    const double ring_width = (radius - hole) / static_cast<double>(rings.size());
    const bool varied = plot.vary_colors;

    for (std::size_t ring = 0; ring < rings.size(); ++ring) {
        const model::Series& one = *rings[ring];
        const double inner = hole + ring_width * static_cast<double>(ring);
        const double outer = inner + ring_width;
        double total = 0.0;
        for (const auto& value : one.values.values) {
            if (value) total += std::fabs(*value);
        }
        if (!(total > 0.0) || !std::isfinite(total)) continue;
        const model::DataLabels* labels = labels_of(plot, one);
        double angle = static_cast<double>(plot.first_slice_angle);
        for (std::size_t i = 0; i < one.values.values.size(); ++i) {
            const auto& value = one.values.values[i];
            if (!value || *value == 0.0) continue;
            if (!canvas.take_point()) return;
            const double share = std::fabs(*value) / total;
            const double sweep = share * 360.0;
            const model::DataPoint* point = point_override(one, i);
            const double middle = angle + sweep / 2.0;
            const auto [dx, dy] = polar.at(middle, explosion_of(one, point) * radius);
            const Polar moved{dx, dy};
            model::ShapeStyle style = one.style;
            if (point != nullptr) {
                if (point->style.fill) style.fill = point->style.fill;
                if (point->style.line) style.line = point->style.line;
            }
            const ResolvedColor color = series_color(canvas, varied ? i : one.index);
            const PlacedBox box{moved.cx - outer, moved.cy - outer, moved.cx + outer, moved.cy + outer};
            add_path(*canvas.items, slice_path(moved, inner, outer, angle, angle + sweep),
                     element_fill(canvas, style, color, box), element_stroke(canvas, style, std::nullopt, 0.75));
            if (labels != nullptr) {
                const std::string text = label_text(*labels, one, i, *value, share);
                const std::string position = labels->position.value_or("bestFit");
                if (position == "outEnd") {
                    const auto [lx, ly] = moved.at(middle, outer);
                    const double turn = std::fmod(middle, 360.0);
                    LabelSide side = turn < 180.0 ? LabelSide::Right : LabelSide::Left;
                    if (turn < 20.0 || turn > 340.0) side = LabelSide::Above;
                    if (turn > 160.0 && turn < 200.0) side = LabelSide::Below;
                    draw_label(canvas, *labels, text, lx, ly, side);
                } else {
                    const double share_out = position == "inEnd" ? 0.8 : position == "ctr" ? 0.5 : inside_label_share;
                    const auto [lx, ly] = moved.at(middle, inner + (outer - inner) * share_out);
                    draw_label(canvas, *labels, text, lx, ly, LabelSide::Center);
                }
            }
            angle += sweep;
        }
    }
}

}  // namespace deckforge::render::chart
