// The outlines of GDI's shape records in logical units: rectangles, rounded
// rectangles, ellipses and the arcs, chords and pies cut from them.
#pragma once

#include <vector>

#include "metafile/gdi_objects.hpp"
#include "pdf-typeset/page.hpp"

namespace deckforge::render::metafile {

using Segments = std::vector<typeset::PathSegment>;

// The box with its sides in order.
Box ordered(const Box& box);

Segments rectangle_figure(const Box& box);
// `corner` is the width and height of the ellipse that rounds each corner.
Segments round_rect_figure(const Box& box, Point corner);
Segments ellipse_figure(const Box& box);

enum class ArcKind : std::uint8_t { Arc, Chord, Pie };

// The part of the ellipse inscribed in `box` from the ray towards `start`
// to the ray towards `end`, both from its centre; the direction is the
// ellipse's own parameter rising (`rising`) or falling. A start equal to
// the end is the whole ellipse.
struct ArcFigure {
    Segments segments;  // start with the move to the first point
    Point first;
    Point last;
};
ArcFigure arc_figure(const Box& box, Point start, Point end, bool rising, ArcKind kind);

// A circle's arc from `start_degrees` through `sweep_degrees`, both
// anticlockwise with y up as the format measures them.
ArcFigure angle_arc_figure(Point centre, double radius, double start_degrees, double sweep_degrees);

}  // namespace deckforge::render::metafile
