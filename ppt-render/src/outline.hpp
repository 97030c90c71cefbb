// A path under construction in a shape's box coordinates (0..w, 0..h),
// emitted moved to the box's corner on the page. Elliptical arcs become
// cubic Beziers.
#pragma once

#include <vector>

#include "pdf-typeset/page.hpp"

namespace deckforge::render {

class Outline {
public:
    Outline(double x0, double y0) : x0_(x0), y0_(y0) {}

    void move(double x, double y);
    // Drawing before any move starts at the box's corner.
    void line(double x, double y);
    void curve(double x1, double y1, double x2, double y2, double x3, double y3);
    // A quadratic Bezier, raised to the cubic it equals.
    void quad(double x1, double y1, double x2, double y2);
    // An arc of the ellipse with radii (wr, hr) that passes through the
    // current point at `start`, sweeping `sweep` (both 60000ths of a degree,
    // clockwise on the page, measured as seen from the ellipse's centre).
    void arc(double wr, double hr, double start, double sweep);
    // The same arc given in the ellipse's own parameter: from `first`
    // through `total` degrees.
    void arc_parametric(double wr, double hr, double first, double total);
    void close();

    std::vector<typeset::PathSegment> take() { return std::move(segments_); }

private:
    void start_if_needed();

    double x0_, y0_;
    double x_ = 0.0, y_ = 0.0;  // current point, box coordinates
    double start_x_ = 0.0, start_y_ = 0.0;  // where the current subpath began
    std::vector<typeset::PathSegment> segments_;
};

// An arc's start and sweep (60000ths of a degree, seen from the centre) as
// the ellipse's own parameter, in degrees. Scaling the ellipse on either
// axis keeps the parameter, not the angle seen from the centre.
struct ArcSweep {
    double first = 0.0, total = 0.0;
};
ArcSweep parametric_sweep(double wr, double hr, double start, double sweep);

// The point of the ellipse centred at (cx, cy) with radii (wr, hr) in the
// direction `angle` (60000ths of a degree) as seen from its centre.
struct EllipsePoint {
    double x = 0.0, y = 0.0;
};
EllipsePoint ellipse_point(double cx, double cy, double wr, double hr, double angle);

}  // namespace deckforge::render
