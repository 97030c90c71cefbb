#include "outline.hpp"

#include <algorithm>
#include <cmath>

#include "angles.hpp"

namespace deckforge::render {
namespace {

// The ellipse's own parameter (in degrees) for a direction seen from its
// centre: the two agree on circles and at quarter turns.
double parameter_degrees(double wr, double hr, double degrees) {
    if (std::abs(wr) == std::abs(hr) || degrees / 90.0 == std::floor(degrees / 90.0)) return degrees;
    const SinCos d = sin_cos_degrees(degrees);
    return std::atan2(std::abs(wr) * d.sin, std::abs(hr) * d.cos) * 180.0 / std::numbers::pi;
}

}  // namespace

EllipsePoint ellipse_point(double cx, double cy, double wr, double hr, double angle) {
    const SinCos t = sin_cos_degrees(parameter_degrees(wr, hr, angle / angle_units_per_degree));
    return {cx + wr * t.cos, cy + hr * t.sin};
}

void Outline::move(double x, double y) {
    x_ = start_x_ = x;
    y_ = start_y_ = y;
    segments_.emplace_back(typeset::seg::MoveTo{x0_ + x, y0_ + y});
}

void Outline::start_if_needed() {
    if (segments_.empty()) segments_.emplace_back(typeset::seg::MoveTo{x0_ + x_, y0_ + y_});
}

void Outline::line(double x, double y) {
    start_if_needed();
    x_ = x;
    y_ = y;
    segments_.emplace_back(typeset::seg::LineTo{x0_ + x, y0_ + y});
}

void Outline::curve(double x1, double y1, double x2, double y2, double x3, double y3) {
    start_if_needed();
    segments_.emplace_back(typeset::seg::CurveTo{x0_ + x1, y0_ + y1, x0_ + x2, y0_ + y2, x0_ + x3, y0_ + y3});
    x_ = x3;
    y_ = y3;
}

void Outline::quad(double x1, double y1, double x2, double y2) {
    constexpr double two_thirds = 2.0 / 3.0;
    curve(x_ + two_thirds * (x1 - x_), y_ + two_thirds * (y1 - y_), x2 + two_thirds * (x1 - x2),
          y2 + two_thirds * (y1 - y2), x2, y2);
}

// A close returns the current point to the start of its subpath.
void Outline::close() {
    if (segments_.empty()) return;
    segments_.emplace_back(typeset::seg::Close{});
    x_ = start_x_;
    y_ = start_y_;
}

ArcSweep parametric_sweep(double wr, double hr, double start, double sweep) {
    const double start_deg = start / angle_units_per_degree;
    const double end_deg = (start + sweep) / angle_units_per_degree;
    const double first = parameter_degrees(wr, hr, start_deg);
    double total = sweep / angle_units_per_degree;
    if (first != start_deg || parameter_degrees(wr, hr, end_deg) != end_deg) {
        // Keep the direction and the turn of the requested sweep after
        // mapping both ends onto the ellipse's parameter.
        total = std::fmod(parameter_degrees(wr, hr, end_deg) - first, 360.0);
        if (sweep > 0 && total <= 0) total += 360.0;
        if (sweep < 0 && total >= 0) total -= 360.0;
    }
    return {first, total};
}

void Outline::arc(double wr, double hr, double start, double sweep) {
    if (sweep == 0.0) return;
    const ArcSweep arc = parametric_sweep(wr, hr, start, sweep);
    arc_parametric(wr, hr, arc.first, arc.total);
}

void Outline::arc_parametric(double wr, double hr, double first, double total) {
    if (total == 0.0 || !std::isfinite(total) || !std::isfinite(first)) return;
    start_if_needed();
    const SinCos s0 = sin_cos_degrees(first);
    const double cx = x_ - wr * s0.cos;
    const double cy = y_ - hr * s0.sin;
    // The small allowance keeps an exact quarter turn from splitting in two.
    const int pieces = std::clamp(static_cast<int>(std::ceil(std::abs(total) / 90.0 - 1e-9)), 1, 8);
    const double step = total / pieces;
    const double k = 4.0 / 3.0 * std::tan(step * std::numbers::pi / 180.0 / 4.0);
    SinCos a = s0;
    for (int i = 1; i <= pieces; ++i) {
        const SinCos b = sin_cos_degrees(first + step * i);
        const double x1 = cx + wr * (a.cos - k * a.sin);
        const double y1 = cy + hr * (a.sin + k * a.cos);
        const double x3 = cx + wr * b.cos;
        const double y3 = cy + hr * b.sin;
        const double x2 = x3 + wr * k * b.sin;
        const double y2 = y3 - hr * k * b.cos;
        segments_.emplace_back(
            typeset::seg::CurveTo{x0_ + x1, y0_ + y1, x0_ + x2, y0_ + y2, x0_ + x3, y0_ + y3});
        x_ = x3;
        y_ = y3;
        a = b;
    }
}

}  // namespace deckforge::render
