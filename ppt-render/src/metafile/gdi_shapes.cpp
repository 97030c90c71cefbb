/*
 * Builds the path segments for the metafile rectangle, rounded rectangle, ellipse, arc, chord, pie
 * and angle-arc records. Boxes may arrive with their corners in either order and are put in order
 * first. Arc endpoints are reduced to angles on the ellipse's own parameter, and arc_about then
 * traces the figure through Outline and also returns the two points where the curve begins and
 * ends.
 */
#include "metafile/gdi_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "angles.hpp"
#include "outline.hpp"

namespace deckforge::render::metafile {
namespace {

// atan2 puts the result in [-180, 180].
double degrees_of(double y, double x) { return std::atan2(y, x) * 180.0 / std::numbers::pi; }

// The turn from `from` to `to` in the given direction, in (0, 360] or
// [-360, 0): equal ends make a whole turn.
double sweep_between(double from, double to, bool rising) {
    // From 350 to 10 rising, fmod gives -340 and the step below makes it 20; falling, the same
    // ends give -20.
    double turn = std::fmod(rising ? to - from : from - to, 360.0);
    if (turn <= 0.0) turn += 360.0;
    return rising ? turn : -turn;
}

// The arc of the ellipse about `centre` from parameter `first` through
// `total` degrees, as the kind of figure asked for.
ArcFigure arc_about(Point centre, double rx, double ry, double first, double total, ArcKind kind) {
    const SinCos a = sin_cos_degrees(first);
    const SinCos b = sin_cos_degrees(first + total);
    ArcFigure out;
    out.first = {centre.x + rx * a.cos, centre.y + ry * a.sin};
    out.last = {centre.x + rx * b.cos, centre.y + ry * b.sin};
    Outline path(0.0, 0.0);
    // A pie starts at the centre and runs a line out to the arc's start, so that closing the path
    // returns along the other radius; arc and chord start on the curve itself.
    if (kind == ArcKind::Pie) {
        path.move(centre.x, centre.y);
        path.line(out.first.x, out.first.y);
    } else {
        path.move(out.first.x, out.first.y);
    }
    path.arc_parametric(rx, ry, first, total);
    if (kind != ArcKind::Arc) path.close();
    out.segments = path.take();
    return out;
}

}  // namespace

Box ordered(const Box& box) {
    return {std::min(box.left, box.right), std::min(box.top, box.bottom), std::max(box.left, box.right),
            std::max(box.top, box.bottom)};
}

Segments rectangle_figure(const Box& box) {
    return {typeset::seg::MoveTo{box.left, box.top}, typeset::seg::LineTo{box.right, box.top},
            typeset::seg::LineTo{box.right, box.bottom}, typeset::seg::LineTo{box.left, box.bottom},
            typeset::seg::Close{}};
}

Segments round_rect_figure(const Box& unordered, Point corner) {
    const Box box = ordered(unordered);
    // The corner values give the width and height of the corner ellipse, so they are halved and
    // then limited to half the box: a corner of 40 on a box 30 wide gives a radius of 15.
    const double rx = std::min(std::abs(corner.x) / 2.0, (box.right - box.left) / 2.0);
    const double ry = std::min(std::abs(corner.y) / 2.0, (box.bottom - box.top) / 2.0);
    // The negated tests also send NaN radii to the plain rectangle.
    if (!(rx > 0.0) || !(ry > 0.0)) return rectangle_figure(box);
    Outline out(0.0, 0.0);
    out.move(box.left + rx, box.top);
    out.line(box.right - rx, box.top);
    // Each corner is a quarter turn; with y down, the top-right corner runs from parameter 270 to
    // 360, and the others follow clockwise on the page.
    out.arc_parametric(rx, ry, 270.0, 90.0);
    out.line(box.right, box.bottom - ry);
    out.arc_parametric(rx, ry, 0.0, 90.0);
    out.line(box.left + rx, box.bottom);
    out.arc_parametric(rx, ry, 90.0, 90.0);
    out.line(box.left, box.top + ry);
    out.arc_parametric(rx, ry, 180.0, 90.0);
    out.close();
    return out.take();
}

Segments ellipse_figure(const Box& unordered) {
    const Box box = ordered(unordered);
    const double rx = (box.right - box.left) / 2.0;
    const double ry = (box.bottom - box.top) / 2.0;
    Outline out(0.0, 0.0);
    // The ellipse starts at its rightmost point, parameter 0, and goes once around.
    out.move(box.right, box.top + ry);
    out.arc_parametric(rx, ry, 0.0, 360.0);
    out.close();
    return out.take();
}

ArcFigure arc_figure(const Box& unordered, Point start, Point end, bool rising, ArcKind kind) {
    const Box box = ordered(unordered);
    const double rx = (box.right - box.left) / 2.0;
    const double ry = (box.bottom - box.top) / 2.0;
    const Point centre{box.left + rx, box.top + ry};
    // An empty result for a flat box or NaN radii, since the division below would be meaningless.
    if (!(rx > 0.0) || !(ry > 0.0)) return {};
    // Dividing by the radii gives the ellipse parameter and not the angle seen on the page: in a
    // box from (0,0) to (200,100), a start at (200,100) gives parameter 45 where the drawn angle
    // is about 26.6.
    const double first = degrees_of((start.y - centre.y) / ry, (start.x - centre.x) / rx);
    const double last = degrees_of((end.y - centre.y) / ry, (end.x - centre.x) / rx);
    return arc_about(centre, rx, ry, first, sweep_between(first, last, rising), kind);
}

ArcFigure angle_arc_figure(Point centre, double radius, double start_degrees, double sweep_degrees) {
    if (!(radius > 0.0) || !std::isfinite(start_degrees) || !std::isfinite(sweep_degrees)) return {};
    // y down: the format's anticlockwise angles run the other way here.
    return arc_about(centre, radius, radius, -start_degrees, std::clamp(-sweep_degrees, -360.0, 360.0), ArcKind::Arc);
}

}  // namespace deckforge::render::metafile
