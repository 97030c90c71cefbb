/*
 * Turns GDI drawing calls given in logical units into vector path items on the canvas. Every
 * figure goes through to_device, which maps it with the device context's current transform and
 * rejects any non-finite point as a damaged record. draw and continue_figure then either paint the
 * figure at once with the state's pen and brush, or append it to path_ while begin_path is in
 * force; fill_path, stroke_path, stroke_and_fill_path and select_clip_path consume that path.
 * Clips form a chain of ClipNode, each nested inside the one before. Every pushed clip and painted
 * item is charged to the canvas's budget.
 */
#include "metafile/painter.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <variant>

#include "pattern_presets.hpp"

namespace deckforge::render::metafile {
namespace {

// Clips nest no deeper than this; further intersections are left out,
// which shows more of the drawing rather than less.
constexpr std::size_t most_clip_depth = 64;
// A picture's bitmaps together: 64 megapixels, far more than any slide
// shows, yet a bound on what a hostile file makes the export decode.
constexpr std::uint64_t most_bitmap_pixels = std::uint64_t{1} << 26;

// Point types of a PolyDraw record.
enum PointType : std::uint8_t { PtCloseFigure = 0x01, PtLineTo = 0x02, PtBezierTo = 0x04, PtMoveTo = 0x06 };

// GDI's dashes: for a cosmetic pen in pixels, for a geometric one in
// multiples of its width.
struct DashPattern {
    std::array<double, 6> lengths;
    std::size_t count;
};
DashPattern cosmetic_dash(DashStyle style) {
    switch (style) {
    case DashStyle::Dash: return {{18, 6}, 2};
    case DashStyle::Dot: return {{3, 3}, 2};
    case DashStyle::DashDot: return {{9, 6, 3, 6}, 4};
    case DashStyle::DashDotDot: return {{9, 3, 3, 3, 3, 3}, 6};
    default: return {{}, 0};
    }
}
// Geometric lengths are later multiplied by the stroke width: a pen 2 wide with DashDot gives 6,
// 2, 2, 2.
DashPattern geometric_dash(DashStyle style) {
    switch (style) {
    case DashStyle::Dash: return {{3, 1}, 2};
    case DashStyle::Dot: return {{1, 1}, 2};
    case DashStyle::DashDot: return {{3, 1, 1, 1}, 4};
    case DashStyle::DashDotDot: return {{3, 1, 1, 1, 1, 1}, 6};
    default: return {{}, 0};
    }
}

// The preset cell each hatch style draws.
const char* hatch_preset(std::uint32_t hatch) {
    // Every value above 4 falls to the crossed diagonals, not only 5.
    switch (hatch) {
    case 0: return "horz";
    case 1: return "vert";
    case 2: return "dnDiag";
    case 3: return "upDiag";
    case 4: return "cross";
    default: return "diagCross";
    }
}

// Hands each coordinate pair to `visit` by reference, so callers can read it or rewrite it in
// place. A curve gives three pairs with its end point last, which lets callers keep the last pair
// as the segment's end. Close gives none.
template <class Visit>
void for_each_point(typeset::PathSegment& segment, Visit&& visit) {
    std::visit(
        [&](auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, typeset::seg::CurveTo>) {
                visit(s.x1, s.y1);
                visit(s.x2, s.y2);
                visit(s.x3, s.y3);
            } else if constexpr (!std::is_same_v<T, typeset::seg::Close>) {
                visit(s.x, s.y);
            }
        },
        segment);
}

// The rectangles stay separate figures in one list. select_clip_region reads this list back in
// steps of five segments.
Segments box_segments(std::span<const Box> rects) {
    Segments out;
    for (const Box& rect : rects) {
        const Segments one = rectangle_figure(ordered(rect));
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// Twice the signed area of the polygon through the figures' end points.
double winding_area(const Segments& segments) {
    // This is the shoelace sum over end points only; curve control points are ignored. For the
    // square (0,0),(1,0),(1,1),(0,1) the terms are 0, 1, 1, 0, giving 2. A MoveTo first closes the
    // figure before it.
    double area = 0.0;
    std::optional<Point> start, last;
    const auto edge = [&](Point to) {
        if (last) area += last->x * to.y - to.x * last->y;
        last = to;
    };
    for (typeset::PathSegment segment : segments) {
        if (std::holds_alternative<typeset::seg::Close>(segment)) {
            if (start) edge(*start);
            continue;
        }
        Point end;
        for_each_point(segment, [&](double& x, double& y) { end = {x, y}; });
        if (std::holds_alternative<typeset::seg::MoveTo>(segment)) {
            if (start && last) edge(*start);
            start = end;
            last = end;
        } else {
            edge(end);
        }
    }
    // The last figure counts as closed even without a Close segment.
    if (start && last) edge(*start);
    return area;
}

// The figures through their end points, each run backwards and closed.
Segments reversed_figures(const Segments& segments) {
    // Curves collapse to their end points. Figures with fewer than two points are dropped. For
    // example (0,0),(1,0),(1,1) becomes a move to (1,1), lines to (1,0) and (0,0), then a close.
    Segments out;
    std::vector<Point> figure;
    const auto emit = [&] {
        if (figure.size() >= 2) {
            out.emplace_back(typeset::seg::MoveTo{figure.back().x, figure.back().y});
            for (auto p = figure.rbegin() + 1; p != figure.rend(); ++p) {
                out.emplace_back(typeset::seg::LineTo{p->x, p->y});
            }
            out.emplace_back(typeset::seg::Close{});
        }
        figure.clear();
    };
    for (typeset::PathSegment segment : segments) {
        // Close segments are skipped because emit adds its own.
        if (std::holds_alternative<typeset::seg::Close>(segment)) continue;
        if (std::holds_alternative<typeset::seg::MoveTo>(segment)) emit();
        Point end;
        for_each_point(segment, [&](double& x, double& y) { end = {x, y}; });
        figure.push_back(end);
    }
    emit();
    return out;
}

// Figures of `counts` points each, taken in turn; nothing when the counts
// ask for more points than there are.
std::optional<Segments> figures_of(std::span<const Point> points, std::span<const std::uint32_t> counts, bool closed) {
    Segments figures;
    std::size_t at = 0;
    for (const std::uint32_t count : counts) {
        // `at` never passes points.size(), since each count is checked against what remains, so
        // the subtraction cannot wrap. Counts of 0 or 1 use up points but draw nothing. For
        // example, 5 points with counts {3, 2} give a triangle and then one segment.
        if (count > points.size() - at) return std::nullopt;
        if (count >= 2) {
            figures.emplace_back(typeset::seg::MoveTo{points[at].x, points[at].y});
            for (std::size_t i = at + 1; i < at + count; ++i) {
                figures.emplace_back(typeset::seg::LineTo{points[i].x, points[i].y});
            }
            if (closed) figures.emplace_back(typeset::seg::Close{});
        }
        at += count;
    }
    return figures;
}

}  // namespace

Painter::Painter(DeviceContext& dc, Canvas& canvas, typeset::DocumentContext& document, Findings& findings)
    : dc_(dc), canvas_(canvas), document_(document), findings_(findings), pixels_left_(most_bitmap_pixels) {}

// Works on a copy, so the caller's logical figure is left unchanged.
std::optional<Segments> Painter::to_device(const Segments& logical) {
    const typeset::Affine m = dc_.to_device();
    Segments out = logical;
    bool finite_points = true;
    for (typeset::PathSegment& segment : out) {
        for_each_point(segment, [&](double& x, double& y) {
            const Point p = apply(m, {x, y});
            x = p.x;
            y = p.y;
            finite_points = finite_points && std::isfinite(x) && std::isfinite(y);
        });
    }
    if (!finite_points) return std::nullopt;
    return out;
}

// The item is tagged with the clip in force at this moment, so later clip changes do not affect
// it.
void Painter::add(typeset::DrawItem item, std::size_t segments) {
    if (!canvas_.add(std::move(item), segments, dc_.state().clip)) findings_.budget_spent = true;
}

// With pen width 0.5, scale 2 and pixel_ 0.75, the width is max(1, 0.75) = 1. A cosmetic pen is
// always exactly one pixel.
std::optional<typeset::PathStroke> Painter::stroke() const {
    const Pen& pen = dc_.state().pen;
    if (!pen.visible) return std::nullopt;
    const double scale = linear_scale(dc_.to_device());
    // GDI never draws a line thinner than a pixel.
    const double width = pen.cosmetic ? pixel_ : std::max(pen.width * scale, pixel_);
    if (!std::isfinite(width)) return std::nullopt;
    typeset::PathStroke out;
    out.color = pen.color;
    out.width = width;
    out.cap = pen.cap;
    out.join = pen.join;
    // User dash entries scale by the mapping's scale, not by the pen width the way the standard
    // patterns do.
    if (pen.dash == DashStyle::User) {
        for (const double entry : pen.user_dash) out.dash.push_back(entry * (pen.cosmetic ? pixel_ : scale));
    } else {
        const DashPattern pattern = pen.cosmetic ? cosmetic_dash(pen.dash) : geometric_dash(pen.dash);
        const double unit = pen.cosmetic ? pixel_ : width;
        for (std::size_t i = 0; i < pattern.count; ++i) out.dash.push_back(pattern.lengths[i] * unit);
    }
    double total = 0.0;
    for (const double length : out.dash) total += length;
    // A dash whose lengths add up to nothing or to infinity is dropped, and the line is drawn
    // solid.
    if (!(total > 0.0) || !std::isfinite(total)) out.dash.clear();
    return out;
}

// Any kind of brush other than Null and Hatch fills solid in its colour. A hatch whose preset is
// not found also falls back to solid.
std::optional<typeset::PathFill> Painter::fill(const Brush& brush) const {
    if (brush.kind == BrushKind::Null) return std::nullopt;
    typeset::PathFill out;
    out.color = brush.color;
    out.rule = dc_.state().fill_rule;
    if (brush.kind == BrushKind::Hatch) {
        if (const auto cell = pattern_cell(hatch_preset(brush.hatch))) {
            typeset::HatchPattern hatch;
            hatch.rows = *cell;
            hatch.foreground = brush.color;
            hatch.background = dc_.state().bk_color;
            out.paint = hatch;
        }
    }
    return out;
}

void Painter::paint(Segments device, bool with_fill, bool with_stroke) {
    std::optional<typeset::PathFill> filled = with_fill ? fill(dc_.state().brush) : std::nullopt;
    std::optional<typeset::PathStroke> stroked = with_stroke ? stroke() : std::nullopt;
    // Every point widens the area the canvas records as covered.
    if ((!filled && !stroked) || device.empty()) return;
    for (typeset::PathSegment& segment : device) {
        for_each_point(segment, [&](double& x, double& y) { canvas_.cover({x, y}); });
    }
    const std::size_t size = device.size();
    add(typeset::draw::Path{std::move(device), std::move(stroked), std::move(filled)}, size);
}

// Inside a path, the fill and stroke flags are ignored; the path's closing call decides how it is
// painted.
void Painter::draw(const Segments& logical, bool with_fill, bool with_stroke) {
    if (logical.empty()) return;
    auto device = to_device(logical);
    if (!device) return damaged();
    if (in_path_) {
        if (path_.size() + device->size() > most_segments) {
            findings_.budget_spent = true;
            return;
        }
        path_.insert(path_.end(), device->begin(), device->end());
        // A shape drawn into a path leaves no open figure, so a following line_to starts with its
        // own move.
        figure_open_ = false;
        return;
    }
    paint(std::move(*device), with_fill, with_stroke);
}

void Painter::continue_figure(Segments logical, Point end) {
    DcState& state = dc_.state();
    // Outside a path, and after any move, the figure starts with a move from the current position.
    // Inside an open figure it joins on with no gap.
    const bool joins = in_path_ && figure_open_;
    if (!joins) logical.insert(logical.begin(), typeset::seg::MoveTo{state.position.x, state.position.y});
    // The position is updated before mapping, so even a figure rejected as damaged still moves the
    // pen.
    state.position = end;
    auto device = to_device(logical);
    if (!device) return damaged();
    if (!in_path_) return paint(std::move(*device), false, true);
    if (path_.size() + device->size() > most_segments) {
        findings_.budget_spent = true;
        return;
    }
    path_.insert(path_.end(), device->begin(), device->end());
    figure_open_ = true;
}

// No segment is written here; the next continue_figure supplies the move to this point.
void Painter::move_to(Point p) {
    dc_.state().position = p;
    figure_open_ = false;
}

void Painter::line_to(Point p) { continue_figure({typeset::seg::LineTo{p.x, p.y}}, p); }

void Painter::polygon(std::span<const Point> points) {
    if (points.size() < 2) return;
    Segments figure{typeset::seg::MoveTo{points[0].x, points[0].y}};
    for (const Point& p : points.subspan(1)) figure.emplace_back(typeset::seg::LineTo{p.x, p.y});
    figure.emplace_back(typeset::seg::Close{});
    draw(figure, true, true);
}

void Painter::polyline(std::span<const Point> points) {
    if (points.size() < 2) return;
    Segments figure{typeset::seg::MoveTo{points[0].x, points[0].y}};
    for (const Point& p : points.subspan(1)) figure.emplace_back(typeset::seg::LineTo{p.x, p.y});
    draw(figure, false, true);
}

void Painter::polyline_to(std::span<const Point> points) {
    if (points.empty()) return;
    Segments figure;
    for (const Point& p : points) figure.emplace_back(typeset::seg::LineTo{p.x, p.y});
    continue_figure(std::move(figure), points.back());
}

void Painter::polybezier(std::span<const Point> points) {
    if (points.size() < 4) return;
    Segments figure{typeset::seg::MoveTo{points[0].x, points[0].y}};
    // Points after the last full triple are ignored; 6 points give one curve.
    for (std::size_t i = 1; i + 2 < points.size(); i += 3) {
        figure.emplace_back(typeset::seg::CurveTo{points[i].x, points[i].y, points[i + 1].x, points[i + 1].y,
                                                  points[i + 2].x, points[i + 2].y});
    }
    draw(figure, false, true);
}

void Painter::polybezier_to(std::span<const Point> points) {
    if (points.size() < 3) return;
    Segments figure;
    std::size_t i = 0;
    for (; i + 2 < points.size(); i += 3) {
        figure.emplace_back(typeset::seg::CurveTo{points[i].x, points[i].y, points[i + 1].x, points[i + 1].y,
                                                  points[i + 2].x, points[i + 2].y});
    }
    // With 7 points, the loop makes two curves and stops at i = 6, so the pen ends at points[5],
    // the end of the last curve.
    continue_figure(std::move(figure), points[i - 1]);
}

void Painter::poly_polygon(std::span<const Point> points, std::span<const std::uint32_t> counts) {
    if (auto figures = figures_of(points, counts, true)) return draw(*figures, true, true);
    damaged();
}

void Painter::poly_polyline(std::span<const Point> points, std::span<const std::uint32_t> counts) {
    if (auto figures = figures_of(points, counts, false)) return draw(*figures, false, true);
    damaged();
}

void Painter::poly_draw(std::span<const Point> points, std::span<const std::uint8_t> types) {
    if (types.size() < points.size()) return damaged();
    DcState& state = dc_.state();
    Segments figures;
    Point current = state.position;
    Point start = current;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // The close bit is masked off before the type is matched, then tested separately at the
        // end of each step.
        const std::uint8_t type = types[i] & static_cast<std::uint8_t>(~PtCloseFigure);
        if (type == PtMoveTo) {
            figures.emplace_back(typeset::seg::MoveTo{points[i].x, points[i].y});
            start = points[i];
        } else if (figures.empty()) {
            figures.emplace_back(typeset::seg::MoveTo{current.x, current.y});
            start = current;
        }
        if (type == PtLineTo) {
            figures.emplace_back(typeset::seg::LineTo{points[i].x, points[i].y});
        } else if (type == PtBezierTo) {
            if (i + 2 >= points.size()) break;
            figures.emplace_back(typeset::seg::CurveTo{points[i].x, points[i].y, points[i + 1].x, points[i + 1].y,
                                                       points[i + 2].x, points[i + 2].y});
            // A Bezier uses three points, so the close bit tested below is that of its third
            // point.
            i += 2;
        } else if (type != PtMoveTo) {
            damaged();
            break;
        }
        current = points[i];
        if ((types[i] & PtCloseFigure) != 0) {
            figures.emplace_back(typeset::seg::Close{});
            // Closing returns the current position to the figure's start. For example, types
            // {MoveTo, LineTo|Close} leave the pen at points[0].
            current = start;
        }
    }
    // After an unknown type, what was gathered so far is still drawn and the position is still
    // updated.
    state.position = current;
    draw(figures, false, true);
}

void Painter::rectangle(const Box& box) { draw(rectangle_figure(ordered(box)), true, true); }

void Painter::round_rect(const Box& box, Point corner) { draw(round_rect_figure(box, corner), true, true); }

void Painter::ellipse(const Box& box) { draw(ellipse_figure(box), true, true); }

// Arcs run anticlockwise on the device unless the file says otherwise; a
// mapping that mirrors turns the logical direction round.
void Painter::arc(const Box& box, Point start, Point end, ArcKind kind) {
    const typeset::Affine m = dc_.to_device();
    // A negative determinant means the mapping mirrors. For example, arc_clockwise false with a
    // mapping that flips y gives rising true.
    const bool rising = dc_.state().arc_clockwise != (m.a * m.d - m.b * m.c < 0.0);
    const ArcFigure figure = arc_figure(box, start, end, rising, kind);
    // Only chords and pies are filled.
    draw(figure.segments, kind != ArcKind::Arc, true);
}

void Painter::arc_to(const Box& box, Point start, Point end) {
    const typeset::Affine m = dc_.to_device();
    const bool rising = dc_.state().arc_clockwise != (m.a * m.d - m.b * m.c < 0.0);
    ArcFigure figure = arc_figure(box, start, end, rising, ArcKind::Arc);
    if (figure.segments.empty()) return;
    // The arc's leading move becomes a line to its first point, so the current position is joined
    // to the arc's start.
    figure.segments.front() = typeset::seg::LineTo{figure.first.x, figure.first.y};
    continue_figure(std::move(figure.segments), figure.last);
}

void Painter::angle_arc(Point centre, double radius, double start_degrees, double sweep_degrees) {
    // Unlike arc and arc_to, this passes no direction derived from arc_clockwise or the mapping to
    // the shape function.
    ArcFigure figure = angle_arc_figure(centre, radius, start_degrees, sweep_degrees);
    if (figure.segments.empty()) return;
    figure.segments.front() = typeset::seg::LineTo{figure.first.x, figure.first.y};
    continue_figure(std::move(figure.segments), figure.last);
}

// Uses the brush it is given rather than the state's brush, and never strokes.
void Painter::fill_box(const Box& box, const Brush& brush) {
    auto device = to_device(rectangle_figure(ordered(box)));
    if (!device) return damaged();
    const std::optional<typeset::PathFill> filled = fill(brush);
    if (!filled) return;
    for (typeset::PathSegment& segment : *device) {
        for_each_point(segment, [&](double& x, double& y) { canvas_.cover({x, y}); });
    }
    const std::size_t size = device->size();
    add(typeset::draw::Path{std::move(*device), std::nullopt, filled}, size);
}

void Painter::fill_region(const Region& region, const Brush& brush) {
    auto device = to_device(box_segments(region.rects));
    if (!device) return damaged();
    std::optional<typeset::PathFill> filled = fill(brush);
    if (!filled || device->empty()) return;
    // The rectangles of a region never overlap.
    filled->rule = typeset::FillRule::NonZero;
    const std::size_t size = device->size();
    add(typeset::draw::Path{std::move(*device), std::nullopt, filled}, size);
}

void Painter::frame_region(const Region& region, const Brush& brush, Point thickness) {
    if (brush.kind == BrushKind::Null) return;
    auto device = to_device(box_segments(region.rects));
    if (!device) return damaged();
    const typeset::Affine m = dc_.to_device();
    typeset::PathStroke stroked;
    stroked.color = brush.color;
    // The width is the length of the horizontal thickness after mapping, and at least a pixel. For
    // example, thickness.x 2 with a 1.5 and b 0 gives 3.
    stroked.width = std::max(std::hypot(m.a * thickness.x, m.b * thickness.x), pixel_);
    if (!std::isfinite(stroked.width) || device->empty()) return;
    const std::size_t size = device->size();
    add(typeset::draw::Path{std::move(*device), stroked, std::nullopt}, size);
}

void Painter::begin_path() {
    in_path_ = true;
    figure_open_ = false;
    // Any earlier unconsumed path is discarded.
    path_.clear();
}

// path_ is kept for the fill, stroke or clip call that follows.
void Painter::end_path() {
    in_path_ = false;
    figure_open_ = false;
}

void Painter::close_figure() {
    if (in_path_ && !path_.empty()) path_.emplace_back(typeset::seg::Close{});
    figure_open_ = false;
}

void Painter::abort_path() {
    in_path_ = false;
    figure_open_ = false;
    path_.clear();
}

void Painter::fill_path() {
    end_path();
    // std::exchange leaves path_ empty, so a second fill without a new path paints nothing.
    paint(std::exchange(path_, {}), true, false);
}

void Painter::stroke_path() {
    end_path();
    paint(std::exchange(path_, {}), false, true);
}

void Painter::stroke_and_fill_path() {
    end_path();
    paint(std::exchange(path_, {}), true, true);
}

void Painter::set_clip(Clip clip) { dc_.state().clip = std::move(clip); }

void Painter::push_clip(Segments device) {
    const Clip& outer = dc_.state().clip;
    // Depth counts nodes from the outermost. With 64 nodes already in place, a 65th is dropped and
    // the result is marked approximate.
    const std::size_t depth = outer ? outer->depth + 1 : 1;
    if (depth > most_clip_depth) {
        findings_.approximated = true;
        return;
    }
    if (!canvas_.charge(device.size())) {
        findings_.budget_spent = true;
        return;
    }
    // The new node keeps the old clip as its outer node, so each push narrows the clip to the
    // intersection.
    set_clip(std::make_shared<const ClipNode>(ClipNode{std::move(device), outer, depth}));
}

// The whole frame, grown well past itself, with the figures cut out of it:
// an outline winding the other way is a hole under the nonzero rule.
Segments Painter::inverted(const Segments& device) const {
    // Without a frame, a box of ±1e7 stands in for everything. A frame of 0..100 by 0..50 grows to
    // -400..500 by -200..250.
    Box outer{-1.0e7, -1.0e7, 1.0e7, 1.0e7};
    if (frame_) {
        const double w = std::abs(frame_->right - frame_->left), h = std::abs(frame_->bottom - frame_->top);
        const Box frame = ordered(*frame_);
        outer = {frame.left - 4 * w, frame.top - 4 * h, frame.right + 4 * w, frame.bottom + 4 * h};
    }
    Segments out = rectangle_figure(outer);
    Segments holes = reversed_figures(device);
    // The holes are reversed a second time whenever they still wind the same way as the outer box.
    if ((winding_area(holes) > 0.0) == (winding_area(out) > 0.0)) holes = reversed_figures(holes);
    out.insert(out.end(), holes.begin(), holes.end());
    return out;
}

void Painter::intersect_clip(const Box& box) {
    auto device = to_device(rectangle_figure(ordered(box)));
    if (!device) return damaged();
    push_clip(std::move(*device));
}

void Painter::exclude_clip(const Box& box) {
    auto device = to_device(rectangle_figure(ordered(box)));
    if (!device) return damaged();
    push_clip(inverted(*device));
}

namespace {

bool has_curves(const Segments& segments) {
    return std::any_of(segments.begin(), segments.end(),
                       [](const auto& s) { return std::holds_alternative<typeset::seg::CurveTo>(s); });
}

}  // namespace

void Painter::select_clip_path(ClipMode mode) {
    end_path();
    Segments device = std::exchange(path_, {});
    switch (mode) {
    case ClipMode::Copy:
        set_clip(nullptr);
        // An empty path under Copy leaves no clip at all.
        if (!device.empty()) push_clip(std::move(device));
        break;
    case ClipMode::And: push_clip(std::move(device)); break;
    case ClipMode::Diff:
        // Curves in the cut-out are flattened to straight edges by reversed_figures, so the result
        // is marked approximate.
        if (has_curves(device)) findings_.approximated = true;
        push_clip(inverted(device));
        break;
    case ClipMode::Or:
        // A union grows the clip: showing everything errs on the side of
        // drawing, not hiding.
        if (dc_.state().clip) findings_.approximated = true;
        set_clip(nullptr);
        break;
    // Xor, and any other mode, leaves the clip as it was.
    default: findings_.approximated = true; break;
    }
}

void Painter::select_clip_rects(std::span<const Box> device_rects, ClipMode mode) {
    // Only the output mapping applies, and just the two corners are mapped, so each rectangle
    // keeps its sides axis-aligned.
    const typeset::Affine& output = dc_.device().output;
    std::vector<Box> rects;
    rects.reserve(device_rects.size());
    for (const Box& rect : device_rects) {
        const Point a = apply(output, {rect.left, rect.top}), b = apply(output, {rect.right, rect.bottom});
        rects.push_back({a.x, a.y, b.x, b.y});
    }
    clip_to_rects(rects, mode);
}

void Painter::clip_to_rects(std::span<const Box> rects, ClipMode mode) {
    if (rects.empty()) {
        // An empty set resets the clip only under Copy; every other mode leaves it unchanged.
        if (mode == ClipMode::Copy) set_clip(nullptr);
        return;
    }
    Segments device = box_segments(rects);
    switch (mode) {
    case ClipMode::Copy:
        set_clip(nullptr);
        push_clip(std::move(device));
        break;
    case ClipMode::And: push_clip(std::move(device)); break;
    case ClipMode::Diff: push_clip(inverted(device)); break;
    case ClipMode::Or:
        if (dc_.state().clip) findings_.approximated = true;
        set_clip(nullptr);
        break;
    default: findings_.approximated = true; break;
    }
}

void Painter::select_clip_region(const Region& region, ClipMode mode) {
    if (region.rects.empty()) return clip_to_rects({}, mode);
    auto device = to_device(box_segments(region.rects));
    if (!device) return damaged();
    // Mapped rectangles stay rectangles unless the mapping turns; the
    // bounds of each are what GDI would keep.
    std::vector<Box> rects;
    // Segments 0 and 2 of each five are opposite corners of one rectangle.
    for (std::size_t i = 0; i + 4 < device->size(); i += 5) {
        const auto& a = std::get<typeset::seg::MoveTo>((*device)[i]);
        const auto& c = std::get<typeset::seg::LineTo>((*device)[i + 2]);
        rects.push_back({a.x, a.y, c.x, c.y});
    }
    clip_to_rects(rects, mode);
}

void Painter::offset_clip(Point logical_offset) {
    const typeset::Affine m = dc_.to_device();
    // Only the linear part of the mapping applies, since an offset is a displacement. For example,
    // a 0.5 turns x 10 into dx 5.
    const double dx = m.a * logical_offset.x + m.c * logical_offset.y;
    const double dy = m.b * logical_offset.x + m.d * logical_offset.y;
    if (!std::isfinite(dx) || !std::isfinite(dy)) return damaged();
    const Clip old = dc_.state().clip;
    std::vector<const ClipNode*> chain;
    for (const ClipNode* node = old.get(); node != nullptr; node = node->outer.get()) chain.push_back(node);
    set_clip(nullptr);
    // The chain is rebuilt from the outermost node inwards to keep the nesting order. Each node is
    // charged and depth-checked again as it is pushed.
    for (auto node = chain.rbegin(); node != chain.rend(); ++node) {
        Segments moved = (*node)->path;
        for (typeset::PathSegment& segment : moved) {
            for_each_point(segment, [&](double& x, double& y) {
                x += dx;
                y += dy;
            });
        }
        push_clip(std::move(moved));
    }
}

}  // namespace deckforge::render::metafile
