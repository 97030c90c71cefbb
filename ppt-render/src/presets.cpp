// The preset outlines follow the guide formulas of the DrawingML preset shape
// definitions, evaluated in doubles on the placed box. Guides that the
// definitions compute with integer arithmetic are kept as real numbers; a
// division by zero (a zero-sized box) gives 0 so that nothing turns into NaN.
#include "presets.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>

#include "angles.hpp"
#include "outline.hpp"

namespace deckforge::render {
namespace {

// The other turn constants are multiples of this one: cd2 is two quarters (10800000), cd34 three
// quarters (16200000) and full_turn four (21600000).
constexpr double cd4 = 5400000.0;   // a quarter turn in 60000ths of a degree
constexpr double cd2 = 10800000.0;
constexpr double cd34 = 16200000.0;
constexpr double full_turn = 21600000.0;
// One unit short of a full turn, so a pinned angle adjust never equals full_turn and always stays
// a distinct angle from 0.
constexpr double max_angle_adjust = 21599999.0;

// "*/ x y z"
double muldiv(double x, double y, double z) { return z == 0.0 ? 0.0 : x * y / z; }
// "pin lo v hi"
double pin(double lo, double v, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
// "cos r a" and "sin r a" with a in 60000ths of a degree.
double cos_of(double r, double angle) { return r * sin_cos_degrees(angle / angle_units_per_degree).cos; }
// For example, sin_of(100, 5400000) is 100 times the sine of 90 degrees, which is 100.
double sin_of(double r, double angle) { return r * sin_cos_degrees(angle / angle_units_per_degree).sin; }

// "val N" with an integer N; anything else is not a plain value.
std::optional<double> plain_value(std::string_view formula) {
    // Only spaces and tabs are stripped; a newline or other whitespace is left in place, and the
    // formula then fails to parse.
    const auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        return s;
    };
    formula = trim(formula);
    // "val" must be followed by a space or tab and at least one more character: "val 5" is the
    // shortest accepted form, and "val5" or "value 5" give nothing.
    if (!formula.starts_with("val") || formula.size() < 5 || (formula[3] != ' ' && formula[3] != '\t')) {
        return std::nullopt;
    }
    // std::from_chars takes an optional leading minus but no plus sign and no fraction. So "val
    // -20833" parses, while "val +5" and "val 1.5" give nothing and the caller's fallback is used.
    const std::string_view number = trim(formula.substr(3));
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The whole number must be consumed, so "val 12 34" is rejected rather than read as 12.
    if (ec != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    return static_cast<double>(value);
}

// The box and the adjust values of one shape, and the outline being built.
struct Frame {
    // w and h are the box size, ss its shorter side, and hc, vc, wd2 and hd2 its centre and half
    // sizes. The shape functions draw within 0..w and 0..h, which is why hc equals wd2 and vc
    // equals hd2.
    double w, h, ss, hc, vc, wd2, hd2;
    // adjust and out are references: a Frame must not outlive the adjust list or the outline.
    // preset_path keeps both alive for the single draw call.
    const std::vector<AdjustValue>& adjust;
    Outline& out;

    // The first adjust with a matching name decides. If its formula is not a plain value, the
    // fallback is returned even when a later entry with the same name would parse.
    double adj(std::string_view name, double fallback) const {
        for (const auto& value : adjust) {
            if (value.name == name) return plain_value(value.formula).value_or(fallback);
        }
        return fallback;
    }
    // An angle adjust, kept within one turn.
    double angle_adj(std::string_view name, double fallback) const {
        // A negative angle becomes 0, and anything at or past a full turn becomes
        // max_angle_adjust.
        return pin(0.0, adj(name, fallback), max_angle_adjust);
    }
};

// The four corners of the box, then closed.
void rect(Frame& f) {
    f.out.move(0, 0);
    f.out.line(f.w, 0);
    f.out.line(f.w, f.h);
    f.out.line(0, f.h);
    f.out.close();
}

// Left open, with no close: a single diagonal from the top-left corner to the opposite corner.
void line(Frame& f) {
    f.out.move(0, 0);
    f.out.line(f.w, f.h);
}

void bent_connector2(Frame& f) {
    f.out.move(0, 0);
    f.out.line(f.w, 0);
    f.out.line(f.w, f.h);
}

// adj1 is not pinned. The default 50000 on a 200-wide box puts the bend at x1 = 100, while 150000
// puts it at 300, outside the box.
void bent_connector3(Frame& f) {
    const double x1 = muldiv(f.w, f.adj("adj1", 50000), 100000);
    f.out.move(0, 0);
    f.out.line(x1, 0);
    f.out.line(x1, f.h);
    f.out.line(f.w, f.h);
}

// The corner radius is ss times the pinned adjust over 100000. A 200 x 100 box with the default
// 16667 gets a radius of about 16.7. The cap 50000 gives ss/2, so the short sides become full
// half-circles. Each straight edge is followed by a quarter arc starting where the previous one
// ended.
void round_rect(Frame& f) {
    const double a = pin(0, f.adj("adj", 16667), 50000);
    const double x1 = muldiv(f.ss, a, 100000);
    f.out.move(0, x1);
    f.out.arc(x1, x1, cd2, cd4);
    f.out.line(f.w - x1, 0);
    f.out.arc(x1, x1, cd34, cd4);
    f.out.line(f.w, f.h - x1);
    f.out.arc(x1, x1, 0, cd4);
    f.out.line(x1, f.h);
    f.out.arc(x1, x1, cd4, cd4);
    f.out.close();
}

// Starts at the ellipse's point at cd2, (left, vc), and sweeps four arcs of `quarter` each. A
// negative quarter traces the same ellipse in the opposite direction.
void full_ellipse(Outline& out, double left, double vc, double wr, double hr, double quarter) {
    out.move(left, vc);
    for (int i = 0; i < 4; ++i) out.arc(wr, hr, cd2 + quarter * i, quarter);
    out.close();
}

void ellipse(Frame& f) { full_ellipse(f.out, 0, f.vc, f.wd2, f.hd2, cd4); }

// The hole inset dr comes from the shorter side. On a 100 x 80 box with the default 25000, dr =
// 20, so the hole has radii 30 and 20 and starts at x = 20. At the cap 50000, dr = 40 and the
// hole's half-height falls to 0.
void donut(Frame& f) {
    const double dr = muldiv(f.ss, pin(0, f.adj("adj", 25000), 50000), 100000);
    full_ellipse(f.out, 0, f.vc, f.wd2, f.hd2, cd4);
    // The hole runs the other way so that the non-zero rule leaves it empty.
    full_ellipse(f.out, dr, f.vc, f.wd2 - dr, f.hd2 - dr, -cd4);
}

// The start of an arc between two angle adjusts and its clockwise sweep;
// equal angles sweep a full turn.
struct ArcSpan {
    // start and sweep are both in 60000ths of a degree; sweep is always positive.
    double start, sweep;
};
// Defaults of 16200000 and 0 give a sweep of -16200000, which is then raised by a full turn to
// 5400000, a quarter turn. Equal angles give a sweep of 0, which is not above zero, so the arc
// becomes a full turn.
ArcSpan arc_span(const Frame& f, double start_default, double end_default) {
    const double start = f.angle_adj("adj1", start_default);
    const double end = f.angle_adj("adj2", end_default);
    const double sweep = end - start;
    return {start, sweep > 0 ? sweep : sweep + full_turn};
}

// The path moves to the ellipse point at the start angle first, so that the arc continues from a
// point on its own ellipse.
void move_to_arc_start(Frame& f, const ArcSpan& span) {
    const EllipsePoint p = ellipse_point(f.hc, f.vc, f.wd2, f.hd2, span.start);
    f.out.move(p.x, p.y);
    f.out.arc(f.wd2, f.hd2, span.start, span.sweep);
}

// The arc is left open; pie closes through the centre, and chord closes straight back across its
// ends.
void arc(Frame& f) { move_to_arc_start(f, arc_span(f, 16200000, 0)); }

void pie(Frame& f) {
    move_to_arc_start(f, arc_span(f, 0, 16200000));
    f.out.line(f.hc, f.vc);
    f.out.close();
}

void chord(Frame& f) {
    move_to_arc_start(f, arc_span(f, 2700000, 16200000));
    f.out.close();
}

// The apex x is the width times the adjust pinned to 0..100000, so the apex stays over the base.
// The default puts it at the centre.
void triangle(Frame& f) {
    const double x2 = muldiv(f.w, pin(0, f.adj("adj", 50000), 100000), 100000);
    f.out.move(0, f.h);
    f.out.line(x2, 0);
    f.out.line(f.w, f.h);
    f.out.close();
}

// The right angle sits at (0, h), under the vertical edge.
void rt_triangle(Frame& f) {
    f.out.move(0, f.h);
    f.out.line(0, 0);
    f.out.line(f.w, f.h);
    f.out.close();
}

void diamond(Frame& f) {
    f.out.move(0, f.vc);
    f.out.line(f.hc, 0);
    f.out.line(f.w, f.vc);
    f.out.line(f.hc, f.h);
    f.out.close();
}

// The cap 100000*w/ss keeps the slant x2 within the width. On a 300 x 100 box the cap is 300000,
// and the default 25000 gives x2 = 25.
void parallelogram(Frame& f) {
    const double a = pin(0, f.adj("adj", 25000), muldiv(100000, f.w, f.ss));
    const double x2 = muldiv(f.ss, a, 100000);
    f.out.move(0, f.h);
    f.out.line(x2, 0);
    f.out.line(f.w, 0);
    f.out.line(f.w - x2, f.h);
    f.out.close();
}

// The cap is half that of the parallelogram, so x2 stays within w/2 and the two top corners never
// pass each other.
void trapezoid(Frame& f) {
    const double a = pin(0, f.adj("adj", 25000), muldiv(50000, f.w, f.ss));
    const double x2 = muldiv(f.ss, a, 100000);
    f.out.move(0, f.h);
    f.out.line(x2, 0);
    f.out.line(f.w - x2, 0);
    f.out.line(f.w, f.h);
    f.out.close();
}

// hf and vf are read like any adjust and scale the half-width, the half-height and the centre
// height. The points lie at 1080000 and 18360000, which are 18 and 306 degrees.
void pentagon(Frame& f) {
    const double swd2 = muldiv(f.wd2, f.adj("hf", 105146), 100000);
    const double shd2 = muldiv(f.hd2, f.adj("vf", 110557), 100000);
    const double svc = muldiv(f.vc, f.adj("vf", 110557), 100000);
    const double dx1 = cos_of(swd2, 1080000), dx2 = cos_of(swd2, 18360000);
    const double y1 = svc - sin_of(shd2, 1080000), y2 = svc - sin_of(shd2, 18360000);
    f.out.move(f.hc - dx1, y1);
    f.out.line(f.hc, 0);
    f.out.line(f.hc + dx1, y1);
    f.out.line(f.hc + dx2, y2);
    f.out.line(f.hc - dx2, y2);
    f.out.close();
}

// The slanted edges meet the middle row at x1 from each side. Their vertical reach is the scaled
// half-height times the sine of 3600000, which is 60 degrees.
void hexagon(Frame& f) {
    const double a = pin(0, f.adj("adj", 25000), muldiv(50000, f.w, f.ss));
    const double shd2 = muldiv(f.hd2, f.adj("vf", 115470), 100000);
    const double x1 = muldiv(f.ss, a, 100000), x2 = f.w - x1;
    const double dy1 = sin_of(shd2, 3600000);
    f.out.move(0, f.vc);
    f.out.line(x1, f.vc - dy1);
    f.out.line(x2, f.vc - dy1);
    f.out.line(f.w, f.vc);
    f.out.line(x2, f.vc + dy1);
    f.out.line(x1, f.vc + dy1);
    f.out.close();
}

// The cut x1 comes from the shorter side and is used on both axes, so every corner is cut equally
// along x and y.
void octagon(Frame& f) {
    const double x1 = muldiv(f.ss, pin(0, f.adj("adj", 29289), 50000), 100000);
    const double x2 = f.w - x1, y2 = f.h - x1;
    f.out.move(0, x1);
    f.out.line(x1, 0);
    f.out.line(x2, 0);
    f.out.line(f.w, x1);
    f.out.line(f.w, y2);
    f.out.line(x2, f.h);
    f.out.line(x1, f.h);
    f.out.line(0, y2);
    f.out.close();
}

// x1 is the inset of the arms from each edge; the arms are w - 2*x1 wide across and h - 2*x1 tall.
void plus(Frame& f) {
    const double x1 = muldiv(f.ss, pin(0, f.adj("adj", 25000), 50000), 100000);
    const double x2 = f.w - x1, y2 = f.h - x1;
    f.out.move(0, x1);
    f.out.line(x1, x1);
    f.out.line(x1, 0);
    f.out.line(x2, 0);
    f.out.line(x2, x1);
    f.out.line(f.w, x1);
    f.out.line(f.w, y2);
    f.out.line(x2, y2);
    f.out.line(x2, f.h);
    f.out.line(x1, f.h);
    f.out.line(x1, y2);
    f.out.line(0, y2);
    f.out.close();
}

// The inner corners lie at 45 degrees on an ellipse whose radii are the half sizes scaled by
// a/50000. At the cap 50000 they reach the half sizes times cos 45.
void star4(Frame& f) {
    const double a = pin(0, f.adj("adj", 12500), 50000);
    const double sdx = cos_of(muldiv(f.wd2, a, 50000), 2700000);
    const double sdy = sin_of(muldiv(f.hd2, a, 50000), 2700000);
    f.out.move(0, f.vc);
    f.out.line(f.hc - sdx, f.vc - sdy);
    f.out.line(f.hc, 0);
    f.out.line(f.hc + sdx, f.vc - sdy);
    f.out.line(f.w, f.vc);
    f.out.line(f.hc + sdx, f.vc + sdy);
    f.out.line(f.hc, f.h);
    f.out.line(f.hc - sdx, f.vc + sdy);
    f.out.close();
}

// Ten points alternate outer and inner, starting at the lower-left outer point. The inner radii
// are the outer ones times a/50000, and the bottom inner point lies straight below the centre at
// svc + ihd2.
void star5(Frame& f) {
    const double a = pin(0, f.adj("adj", 19098), 50000);
    const double vf = f.adj("vf", 110557);
    const double swd2 = muldiv(f.wd2, f.adj("hf", 105146), 100000);
    const double shd2 = muldiv(f.hd2, vf, 100000);
    const double svc = muldiv(f.vc, vf, 100000);
    const double dx1 = cos_of(swd2, 1080000), dx2 = cos_of(swd2, 18360000);
    const double y1 = svc - sin_of(shd2, 1080000), y2 = svc - sin_of(shd2, 18360000);
    const double iwd2 = muldiv(swd2, a, 50000), ihd2 = muldiv(shd2, a, 50000);
    const double sdx1 = cos_of(iwd2, 20520000), sdx2 = cos_of(iwd2, 3240000);
    const double sy1 = svc - sin_of(ihd2, 3240000), sy2 = svc - sin_of(ihd2, 20520000);
    f.out.move(f.hc - dx1, y1);
    f.out.line(f.hc - sdx2, sy1);
    f.out.line(f.hc, 0);
    f.out.line(f.hc + sdx2, sy1);
    f.out.line(f.hc + dx1, y1);
    f.out.line(f.hc + sdx1, sy2);
    f.out.line(f.hc + dx2, y2);
    f.out.line(f.hc, svc + ihd2);
    f.out.line(f.hc - dx2, y2);
    f.out.line(f.hc - sdx1, sy2);
    f.out.close();
}

// The outer points sit a quarter and three quarters down the height, with the top and bottom
// points at the centre line. The inner points left and right of centre lie on vc at iwd2.
void star6(Frame& f) {
    const double a = pin(0, f.adj("adj", 28868), 50000);
    const double swd2 = muldiv(f.wd2, f.adj("hf", 115470), 100000);
    const double dx1 = cos_of(swd2, 1800000);
    const double hd4 = f.h / 4.0, y2 = f.vc + hd4;
    const double iwd2 = muldiv(swd2, a, 50000), ihd2 = muldiv(f.hd2, a, 50000);
    const double sdx2 = iwd2 / 2.0;
    const double sdy1 = sin_of(ihd2, 3600000);
    f.out.move(f.hc - dx1, hd4);
    f.out.line(f.hc - sdx2, f.vc - sdy1);
    f.out.line(f.hc, 0);
    f.out.line(f.hc + sdx2, f.vc - sdy1);
    f.out.line(f.hc + dx1, hd4);
    f.out.line(f.hc + iwd2, f.vc);
    f.out.line(f.hc + dx1, y2);
    f.out.line(f.hc + sdx2, f.vc + sdy1);
    f.out.line(f.hc, f.h);
    f.out.line(f.hc - sdx2, f.vc + sdy1);
    f.out.line(f.hc - dx1, y2);
    f.out.line(f.hc - iwd2, f.vc);
    f.out.close();
}

// The notch at x1 and the tip at x2 = w - x1 are set back by the same amount, so their edges run
// parallel.
void chevron(Frame& f) {
    const double a = pin(0, f.adj("adj", 50000), muldiv(100000, f.w, f.ss));
    const double x1 = muldiv(f.ss, a, 100000), x2 = f.w - x1;
    f.out.move(0, 0);
    f.out.line(x2, 0);
    f.out.line(f.w, f.vc);
    f.out.line(x2, f.h);
    f.out.line(0, f.h);
    f.out.line(x1, f.vc);
    f.out.close();
}

// Only the right end has the point; the left edge is straight.
void home_plate(Frame& f) {
    const double a = pin(0, f.adj("adj", 50000), muldiv(100000, f.w, f.ss));
    const double x1 = f.w - muldiv(f.ss, a, 100000);
    f.out.move(0, 0);
    f.out.line(x1, 0);
    f.out.line(f.w, f.vc);
    f.out.line(x1, f.h);
    f.out.line(0, f.h);
    f.out.close();
}

// Shaft half-thickness (adj1, of the cross extent) and head length (adj2,
// of the shorter side) shared by the four single arrows.
struct ArrowGuides {
    // Both values are lengths in the box's units, not adjust fractions.
    double half_shaft, head;
};
// along is the arrow's length and across its thickness. On a 200 x 100 right arrow with the
// defaults, ss = 100, half_shaft = 100*50000/200000 = 25 and head = 50. The head adjust is capped
// at max_head_scale*along/ss, so head never exceeds along*max_head_scale/100000.
ArrowGuides arrow_guides(const Frame& f, double along, double across, double max_head_scale) {
    const double a1 = pin(0, f.adj("adj1", 50000), 100000);
    const double a2 = pin(0, f.adj("adj2", 50000), muldiv(max_head_scale, along, f.ss));
    return {muldiv(across, a1, 200000), muldiv(f.ss, a2, 100000)};
}

void right_arrow(Frame& f) {
    // The head length counts back from the tip at w; in the example above, x1 = 150.
    const auto [dy1, dx1] = arrow_guides(f, f.w, f.h, 100000);
    const double x1 = f.w - dx1;
    f.out.move(0, f.vc - dy1);
    f.out.line(x1, f.vc - dy1);
    f.out.line(x1, 0);
    f.out.line(f.w, f.vc);
    f.out.line(x1, f.h);
    f.out.line(x1, f.vc + dy1);
    f.out.line(0, f.vc + dy1);
    f.out.close();
}

void left_arrow(Frame& f) {
    // The head starts at x = 0, so its length is itself the shaft's start, x2.
    const auto [dy1, x2] = arrow_guides(f, f.w, f.h, 100000);
    f.out.move(0, f.vc);
    f.out.line(x2, 0);
    f.out.line(x2, f.vc - dy1);
    f.out.line(f.w, f.vc - dy1);
    f.out.line(f.w, f.vc + dy1);
    f.out.line(x2, f.vc + dy1);
    f.out.line(x2, f.h);
    f.out.close();
}

void up_arrow(Frame& f) {
    const auto [dx1, y2] = arrow_guides(f, f.h, f.w, 100000);
    f.out.move(0, y2);
    f.out.line(f.hc, 0);
    f.out.line(f.w, y2);
    f.out.line(f.hc + dx1, y2);
    f.out.line(f.hc + dx1, f.h);
    f.out.line(f.hc - dx1, f.h);
    f.out.line(f.hc - dx1, y2);
    f.out.close();
}

void down_arrow(Frame& f) {
    // The arrow points down, so the head ends at h and begins at h - dy1.
    const auto [dx1, dy1] = arrow_guides(f, f.h, f.w, 100000);
    const double y1 = f.h - dy1;
    f.out.move(0, y1);
    f.out.line(f.hc - dx1, y1);
    f.out.line(f.hc - dx1, 0);
    f.out.line(f.hc + dx1, 0);
    f.out.line(f.hc + dx1, y1);
    f.out.line(f.w, y1);
    f.out.line(f.hc, f.h);
    f.out.close();
}

// With a head scale of 50000 the two heads together fit within the width, so x2 never passes x3.
void left_right_arrow(Frame& f) {
    const auto [dy, x2] = arrow_guides(f, f.w, f.h, 50000);
    const double x3 = f.w - x2;
    f.out.move(0, f.vc);
    f.out.line(x2, 0);
    f.out.line(x2, f.vc - dy);
    f.out.line(x3, f.vc - dy);
    f.out.line(x3, 0);
    f.out.line(f.w, f.vc);
    f.out.line(x3, f.h);
    f.out.line(x3, f.vc + dy);
    f.out.line(x2, f.vc + dy);
    f.out.line(x2, f.h);
    f.out.close();
}

// The straight edges run from 3475 to 18125, which is 21600 - 3475. Each end is a half-ellipse of
// radius 3475 grid units across and half the height down.
void flow_chart_terminator(Frame& f) {
    // Drawn on a 21600 x 21600 grid scaled to the box.
    const double sx = f.w / 21600.0, sy = f.h / 21600.0;
    const double wr = 3475 * sx, hr = 10800 * sy;
    f.out.move(3475 * sx, 0);
    f.out.line(18125 * sx, 0);
    f.out.arc(wr, hr, cd34, cd2);
    f.out.line(3475 * sx, f.h);
    f.out.arc(wr, hr, cd4, cd2);
    f.out.close();
}

// Both slanted sides shift by a fifth of the width.
void flow_chart_data(Frame& f) {
    f.out.move(0, f.h);
    f.out.line(f.w / 5.0, 0);
    f.out.line(f.w, 0);
    f.out.line(f.w * 4.0 / 5.0, f.h);
    f.out.close();
}

// The adjusts place the tip relative to the centre as fractions of w and h. On a 120 x 60 box the
// defaults give dx_pos = -25 and dy_pos = 37.5, so the tip is at (35, 67.5). dz = 37.5 - 12.5 = 25
// is positive and dy_pos is positive, so the bottom side leaves its edge for the tip. The top,
// left and right points fall back onto their edges, flattening those wedges into the outline.
void wedge_rect_callout(Frame& f) {
    const double dx_pos = muldiv(f.w, f.adj("adj1", -20833), 100000);
    const double dy_pos = muldiv(f.h, f.adj("adj2", 62500), 100000);
    const double x_pos = f.hc + dx_pos, y_pos = f.vc + dy_pos;
    // dz > 0: the tip lies more above or below than beside the box.
    const double dz = std::abs(dy_pos) - std::abs(muldiv(dx_pos, f.h, f.w));
    // The wedge's base spans the 7th to 10th twelfths when the tip lies past the centre, and
    // otherwise the 2nd to 5th. On the 120-wide example that is x1 = 20 and x2 = 50.
    const double x1 = muldiv(f.w, dx_pos > 0 ? 7 : 2, 12), x2 = muldiv(f.w, dx_pos > 0 ? 10 : 5, 12);
    const double y1 = muldiv(f.h, dy_pos > 0 ? 7 : 2, 12), y2 = muldiv(f.h, dy_pos > 0 ? 10 : 5, 12);
    const double xl = dz > 0 ? 0 : (dx_pos > 0 ? 0 : x_pos);
    const double yl = dz > 0 ? y1 : (dx_pos > 0 ? y1 : y_pos);
    const double xt = dz > 0 ? (dy_pos > 0 ? x1 : x_pos) : x1;
    const double yt = dz > 0 ? (dy_pos > 0 ? 0 : y_pos) : 0;
    const double xr = dz > 0 ? f.w : (dx_pos > 0 ? x_pos : f.w);
    const double yr = dz > 0 ? y1 : (dx_pos > 0 ? y_pos : y1);
    const double xb = dz > 0 ? (dy_pos > 0 ? x_pos : x1) : x1;
    const double yb = dz > 0 ? (dy_pos > 0 ? y_pos : f.h) : f.h;
    f.out.move(0, 0);
    f.out.line(x1, 0);
    f.out.line(xt, yt);
    f.out.line(x2, 0);
    f.out.line(f.w, 0);
    f.out.line(f.w, y1);
    f.out.line(xr, yr);
    f.out.line(f.w, y2);
    f.out.line(f.w, f.h);
    f.out.line(x2, f.h);
    f.out.line(xb, yb);
    f.out.line(x1, f.h);
    f.out.line(0, f.h);
    f.out.line(0, y2);
    f.out.line(xl, yl);
    f.out.line(0, y1);
    f.out.close();
}

using PresetFn = void (*)(Frame&);

struct Preset {
    std::string_view name;
    PresetFn draw;
};

// Lookup is a linear, case-sensitive search by exact name. Some names share one drawing:
// straightConnector1 uses line, flowChartProcess uses rect and flowChartDecision uses diamond.
constexpr std::array presets{
    Preset{"rect", rect},
    Preset{"roundRect", round_rect},
    Preset{"line", line},
    Preset{"straightConnector1", line},
    Preset{"bentConnector2", bent_connector2},
    Preset{"bentConnector3", bent_connector3},
    Preset{"ellipse", ellipse},
    Preset{"arc", arc},
    Preset{"pie", pie},
    Preset{"chord", chord},
    Preset{"donut", donut},
    Preset{"triangle", triangle},
    Preset{"rtTriangle", rt_triangle},
    Preset{"diamond", diamond},
    Preset{"parallelogram", parallelogram},
    Preset{"trapezoid", trapezoid},
    Preset{"pentagon", pentagon},
    Preset{"hexagon", hexagon},
    Preset{"octagon", octagon},
    Preset{"plus", plus},
    Preset{"star4", star4},
    Preset{"star5", star5},
    Preset{"star6", star6},
    Preset{"chevron", chevron},
    Preset{"homePlate", home_plate},
    Preset{"rightArrow", right_arrow},
    Preset{"leftArrow", left_arrow},
    Preset{"upArrow", up_arrow},
    Preset{"downArrow", down_arrow},
    Preset{"leftRightArrow", left_right_arrow},
    Preset{"flowChartProcess", rect},
    Preset{"flowChartDecision", diamond},
    Preset{"flowChartTerminator", flow_chart_terminator},
    Preset{"flowChartData", flow_chart_data},
    Preset{"wedgeRectCallout", wedge_rect_callout},
};

}  // namespace

// Four corners from (x0, y0), closed. This is both the fallback for unknown presets and a clip for
// cropped pictures.
std::vector<typeset::PathSegment> box_outline(const PlacedBox& box) {
    return {typeset::seg::MoveTo{box.x0, box.y0}, typeset::seg::LineTo{box.x1, box.y0},
            typeset::seg::LineTo{box.x1, box.y1}, typeset::seg::LineTo{box.x0, box.y1}, typeset::seg::Close{}};
}

// For an unknown name, the box's rectangle is returned with the flag false, and no adjusts are
// read.
PresetPath preset_path(std::string_view name, const PlacedBox& box, const std::vector<AdjustValue>& adjust) {
    const auto found = std::ranges::find(presets, name, &Preset::name);
    if (found == presets.end()) return {box_outline(box), false};
    Outline out(box.x0, box.y0);
    const double w = box.width(), h = box.height();
    // hc and wd2 are both w/2 because the shape functions measure from the box's own corner at 0.
    Frame frame{w, h, std::min(w, h), w / 2.0, h / 2.0, w / 2.0, h / 2.0, adjust, out};
    found->draw(frame);
    // The flag is true only when a preset from the table drew the outline.
    return {out.take(), true};
}

}  // namespace deckforge::render
