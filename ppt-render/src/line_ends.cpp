// Sizes follow the widely shared reading of the format: a mark is 2, 3 or 5
// times the line's width wide and long (2.5, 3.5, 5.5 for the open arrow),
// the width being at least 0.7 mm so that hairlines still carry a visible
// mark. Triangles, stealths and arrows end at their point on the line's end;
// diamonds and ovals are centred on it.
#include "line_ends.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <variant>

namespace deckforge::render {
namespace {

namespace seg = typeset::seg;

constexpr double least_base_pt = 0.7 / 25.4 * 72.0;

struct Point {
    double x = 0.0, y = 0.0;
};

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
double length(Point a) { return std::hypot(a.x, a.y); }

double factor(LineEndSize size, bool open_arrow) {
    switch (size) {
        case LineEndSize::Small: return open_arrow ? 2.5 : 2.0;
        case LineEndSize::Large: return open_arrow ? 5.5 : 5.0;
        case LineEndSize::Medium: break;
    }
    return open_arrow ? 3.5 : 3.0;
}

// An end of the path: the end point, the point it is approached from, and
// where both sit in the segment list so the end can be drawn short.
struct End {
    Point tip;
    Point from;
    std::size_t tip_index = 0;
    std::optional<std::size_t> control_index;  // the curve whose control point leads into the tip
};

Point end_point(const typeset::PathSegment& segment) {
    if (const auto* m = std::get_if<seg::MoveTo>(&segment)) return {m->x, m->y};
    if (const auto* l = std::get_if<seg::LineTo>(&segment)) return {l->x, l->y};
    if (const auto* c = std::get_if<seg::CurveTo>(&segment)) return {c->x3, c->y3};
    return {};
}

bool distinct(Point a, Point b) { return length(a - b) > 1e-9; }

std::optional<End> start_of(const std::vector<typeset::PathSegment>& segments) {
    if (segments.size() < 2 || !std::holds_alternative<seg::MoveTo>(segments[0])) return std::nullopt;
    // A subpath that closes has no start to mark.
    for (std::size_t i = 1; i < segments.size() && !std::holds_alternative<seg::MoveTo>(segments[i]); ++i) {
        if (std::holds_alternative<seg::Close>(segments[i])) return std::nullopt;
    }
    const Point tip = end_point(segments[0]);
    for (std::size_t i = 1; i < segments.size(); ++i) {
        if (std::holds_alternative<seg::Close>(segments[i]) || std::holds_alternative<seg::MoveTo>(segments[i])) break;
        if (const auto* c = std::get_if<seg::CurveTo>(&segments[i])) {
            for (const Point p : {Point{c->x1, c->y1}, Point{c->x2, c->y2}, Point{c->x3, c->y3}}) {
                if (distinct(p, tip)) return End{tip, p, 0, i};
            }
            continue;
        }
        if (const Point p = end_point(segments[i]); distinct(p, tip)) return End{tip, p, 0, std::nullopt};
    }
    return std::nullopt;
}

std::optional<End> finish_of(const std::vector<typeset::PathSegment>& segments) {
    if (segments.size() < 2 || std::holds_alternative<seg::Close>(segments.back())) return std::nullopt;
    const std::size_t last = segments.size() - 1;
    const Point tip = end_point(segments[last]);
    if (const auto* c = std::get_if<seg::CurveTo>(&segments[last])) {
        for (const Point p : {Point{c->x2, c->y2}, Point{c->x1, c->y1}}) {
            if (distinct(p, tip)) return End{tip, p, last, last};
        }
    }
    for (std::size_t i = last; i-- > 0;) {
        if (std::holds_alternative<seg::Close>(segments[i])) break;
        if (const Point p = end_point(segments[i]); distinct(p, tip)) return End{tip, p, last, std::nullopt};
        if (std::holds_alternative<seg::MoveTo>(segments[i])) break;
    }
    return std::nullopt;
}

void move_point(typeset::PathSegment& segment, Point by) {
    std::visit(
        [&](auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, seg::CurveTo>) {
                s.x3 += by.x;
                s.y3 += by.y;
            } else if constexpr (!std::is_same_v<S, seg::Close>) {
                s.x += by.x;
                s.y += by.y;
            }
        },
        segment);
}

// Draws the line short of the tip by `distance`, no further than the point
// it comes from.
void shorten(std::vector<typeset::PathSegment>& segments, const End& end, double distance) {
    const Point along = end.from - end.tip;
    const double span = length(along);
    const Point by = along * (std::min(distance, span) / span);
    move_point(segments[end.tip_index], by);
    if (end.control_index) {
        auto& curve = std::get<seg::CurveTo>(segments[*end.control_index]);
        if (end.tip_index == 0) {
            curve.x1 += by.x;
            curve.y1 += by.y;
        } else {
            curve.x2 += by.x;
            curve.y2 += by.y;
        }
    }
}

// The mark at one end: `at(x, y)` maps the mark's unit square (x across the
// line, 0..100; y from the point back along the line, 0..100) to the page.
std::optional<typeset::draw::Path> mark(const End& end, const LineEndStyle& style, const typeset::PathStroke& stroke,
                                        double base) {
    const bool open_arrow = style.kind == LineEndKind::Arrow;
    const double width = factor(style.width, open_arrow) * base;
    const double length_pt = factor(style.length, open_arrow) * base;
    const Point out = (end.tip - end.from) * (1.0 / length(end.tip - end.from));
    const Point across{-out.y, out.x};
    const bool centred = style.kind == LineEndKind::Diamond || style.kind == LineEndKind::Oval;
    const auto at = [&](double x, double y) {
        const double back = (centred ? y - 50.0 : y) / 100.0 * length_pt;
        const Point p = end.tip + across * ((x - 50.0) / 100.0 * width) - out * back;
        return p;
    };
    typeset::draw::Path path;
    const auto polygon = [&](std::initializer_list<std::pair<double, double>> points) {
        bool first = true;
        for (const auto& [x, y] : points) {
            const Point p = at(x, y);
            if (first) {
                path.segments.emplace_back(seg::MoveTo{p.x, p.y});
            } else {
                path.segments.emplace_back(seg::LineTo{p.x, p.y});
            }
            first = false;
        }
    };
    switch (style.kind) {
        case LineEndKind::None: return std::nullopt;
        case LineEndKind::Triangle: polygon({{50, 0}, {100, 100}, {0, 100}}); break;
        case LineEndKind::Stealth: polygon({{50, 0}, {100, 100}, {50, 60}, {0, 100}}); break;
        case LineEndKind::Diamond: polygon({{50, 0}, {100, 50}, {50, 100}, {0, 50}}); break;
        case LineEndKind::Arrow: polygon({{0, 100}, {50, 0}, {100, 100}}); break;
        case LineEndKind::Oval: {
            // Four quarter arcs through the extremes of the ellipse.
            const double k = 4.0 / 3.0 * std::tan(std::numbers::pi / 8.0) * 50.0;
            const Point start = at(50, 0);
            path.segments.emplace_back(seg::MoveTo{start.x, start.y});
            const std::pair<double, double> quarters[4][3] = {
                {{50 + k, 0}, {100, 50 - k}, {100, 50}},
                {{100, 50 + k}, {50 + k, 100}, {50, 100}},
                {{50 - k, 100}, {0, 50 + k}, {0, 50}},
                {{0, 50 - k}, {50 - k, 0}, {50, 0}},
            };
            for (const auto& q : quarters) {
                const Point a = at(q[0].first, q[0].second), b = at(q[1].first, q[1].second);
                const Point c = at(q[2].first, q[2].second);
                path.segments.emplace_back(seg::CurveTo{a.x, a.y, b.x, b.y, c.x, c.y});
            }
            break;
        }
    }
    if (open_arrow) {
        typeset::PathStroke pen = stroke;
        // Heads are drawn as one line whatever the line's bands, in its
        // gradient where it has one.
        pen.dash.clear();
        pen.bands.clear();
        pen.join = 0;
        path.stroke = pen;
    } else {
        path.segments.emplace_back(seg::Close{});
        path.fill = typeset::PathFill{stroke.color, stroke.opacity, typeset::FillRule::NonZero, std::nullopt};
        if (stroke.paint) path.fill->paint = *stroke.paint;
    }
    return path;
}

}  // namespace

Items line_end_marks(std::vector<typeset::PathSegment>& segments, const ResolvedLine& line,
                     const typeset::PathStroke& stroke, double scale) {
    Items marks;
    const double base = std::max(stroke.width, least_base_pt * scale);
    if (!(base > 0.0) || !std::isfinite(base)) return marks;
    const std::optional<End> head = line.head.kind != LineEndKind::None ? start_of(segments) : std::nullopt;
    const std::optional<End> tail = line.tail.kind != LineEndKind::None ? finish_of(segments) : std::nullopt;
    for (const auto& [end, style] : {std::pair{head, line.head}, std::pair{tail, line.tail}}) {
        if (!end) continue;
        if (auto drawn = mark(*end, style, stroke, base)) marks.emplace_back(std::move(*drawn));
    }
    // Shorten after both marks are placed: the head's direction must not
    // move when a short line's tail is drawn back.
    for (const auto& [end, style] : {std::pair{head, line.head}, std::pair{tail, line.tail}}) {
        if (!end || (style.kind != LineEndKind::Triangle && style.kind != LineEndKind::Stealth)) continue;
        shorten(segments, *end, factor(style.length, false) * base / 2.0);
    }
    return marks;
}

}  // namespace deckforge::render
