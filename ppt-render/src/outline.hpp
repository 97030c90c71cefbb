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
    void line(double x, double y);
    // An arc of the ellipse with radii (wr, hr) that passes through the
    // current point at `start`, sweeping `sweep` (both 60000ths of a degree,
    // clockwise on the page, measured as seen from the ellipse's centre).
    void arc(double wr, double hr, double start, double sweep);
    void close();

    std::vector<typeset::PathSegment> take() { return std::move(segments_); }

private:
    double x0_, y0_;
    double x_ = 0.0, y_ = 0.0;  // current point, box coordinates
    std::vector<typeset::PathSegment> segments_;
};

// The point of the ellipse centred at (cx, cy) with radii (wr, hr) in the
// direction `angle` (60000ths of a degree) as seen from its centre.
struct EllipsePoint {
    double x = 0.0, y = 0.0;
};
EllipsePoint ellipse_point(double cx, double cy, double wr, double hr, double angle);

}  // namespace deckforge::render
