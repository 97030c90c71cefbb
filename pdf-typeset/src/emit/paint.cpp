#include "emit/paint.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <span>

#include "pdf-typeset/emit.hpp"

namespace deckforge::typeset {
namespace {

// A placement whose unit square covers less than this is a collapsed one.
constexpr double kSmallestArea = 1e-9;

// The value as written: four decimals, so equal text means equal value.
double written(double x) {
    if (!std::isfinite(x)) return 0.0;
    const double rounded = std::round(x * 10000.0) / 10000.0;
    return rounded == 0.0 ? 0.0 : rounded;  // no "-0"
}

double unit(double x) { return std::isnan(x) ? 0.0 : written(std::clamp(x, 0.0, 1.0)); }

void append_numbers(std::string& out, const std::vector<double>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ' ';
        append_number(out, values[i]);
    }
}

// The stitching function's pieces: a constant piece before the first stop
// and after the last, then a ramp between each pair of stops that are
// apart. Stops at one offset make a hard edge: the pieces on either side
// meet there.
ShadingRecipe recipe_of(ShadingKind kind, const std::vector<ShadingStop>& stops, bool grey) {
    struct Point {
        double offset;
        std::vector<double> components;
    };
    std::vector<Point> points;
    const std::size_t count = std::min(stops.size(), kMaxShadingStops);
    double last = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const ShadingStop& stop = stops[i];
        last = std::max(last, unit(stop.offset));
        if (grey) {
            points.push_back({last, {unit(stop.opacity)}});
        } else {
            points.push_back({last, {unit(stop.color.r), unit(stop.color.g), unit(stop.color.b)}});
        }
    }
    if (points.front().offset > 0.0) points.insert(points.begin(), Point{0.0, points.front().components});
    if (points.back().offset < 1.0) points.push_back(Point{1.0, points.back().components});

    ShadingRecipe recipe;
    recipe.kind = kind;
    recipe.grey = grey;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (!(points[i + 1].offset > points[i].offset)) continue;
        if (!recipe.from.empty()) recipe.bounds.push_back(points[i].offset);
        recipe.from.push_back(points[i].components);
        recipe.to.push_back(points[i + 1].components);
    }
    return recipe;
}

// The path's extent in PDF space, control points included.
std::optional<std::array<double, 4>> bounds_of(const std::vector<PathSegment>& segments, double page_height) {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    const auto add = [&](double x, double y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, page_height - y);
        y1 = std::max(y1, page_height - y);
    };
    for (const auto& segment : segments) {
        if (const auto* m = std::get_if<seg::MoveTo>(&segment)) {
            add(m->x, m->y);
        } else if (const auto* l = std::get_if<seg::LineTo>(&segment)) {
            add(l->x, l->y);
        } else if (const auto* c = std::get_if<seg::CurveTo>(&segment)) {
            add(c->x1, c->y1);
            add(c->x2, c->y2);
            add(c->x3, c->y3);
        }
    }
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))) return std::nullopt;
    // A point of margin keeps anti-aliased edges inside the mask.
    return std::array<double, 4>{std::floor(x0) - 1.0, std::floor(y0) - 1.0, std::ceil(x1) + 1.0, std::ceil(y1) + 1.0};
}

std::optional<PaintUse> shading_use(const Shading& shading, const std::vector<PathSegment>& segments,
                                    double page_height) {
    if (shading.stops.empty()) return std::nullopt;
    const Affine& m = shading.place;
    // Unit space to item space, then the page's y flip.
    const std::array<double, 6> place{written(m.a), written(-m.b),           written(m.c),
                                      written(-m.d), written(m.e), written(page_height - m.f)};
    const double area = place[0] * place[3] - place[1] * place[2];
    if (!std::isfinite(m.a + m.b + m.c + m.d + m.e + m.f) || !(std::fabs(area) > kSmallestArea)) return std::nullopt;
    PaintUse use;
    use.place = place;
    use.shading = recipe_of(shading.kind, shading.stops, false);
    const bool translucent = std::ranges::any_of(
        std::span(shading.stops).first(std::min(shading.stops.size(), kMaxShadingStops)),
        [](const ShadingStop& stop) { return unit(stop.opacity) < 1.0; });
    if (translucent) {
        const auto box = bounds_of(segments, page_height);
        if (!box) return std::nullopt;
        use.mask = MaskRecipe{*box, place, recipe_of(shading.kind, shading.stops, true)};
    }
    return use;
}

// PDF's default miter limit lets a join reach this many widths past the
// path; other joins and caps stay within one.
constexpr double kMiterReach = 5.0;

// Curves are cut into this many straight pieces where a band's side is
// traced.
constexpr int kCurvePieces = 16;

struct Point {
    double x = 0.0, y = 0.0;
};

// The pairs of rising fractions in 0..1 that make a stroke's bands;
// anything else is no bands.
bool valid_bands(const std::vector<double>& bands) {
    if (bands.empty() || bands.size() % 2 != 0) return false;
    double last = 0.0;
    for (const double edge : bands) {
        if (!(edge >= last && edge <= 1.0)) return false;
        last = edge;
    }
    return true;
}

bool symmetric_bands(const std::vector<double>& bands) {
    for (std::size_t i = 0; i < bands.size(); ++i) {
        if (std::fabs(bands[i] + bands[bands.size() - 1 - i] - 1.0) > 1e-9) return false;
    }
    return true;
}

bool inked(const std::vector<double>& bands, double fraction) {
    for (std::size_t i = 0; i + 1 < bands.size(); i += 2) {
        if (fraction >= bands[i] && fraction <= bands[i + 1]) return true;
    }
    return false;
}

// Strokes centred on the path, widest first, white where the side's half of
// the width inks and black where it does not: `outer` is the half counted
// from the first edge of the bands (outside, or left of travel).
void nested_strokes(std::string& out, const std::vector<PathSegment>& segments, double page_height,
                    const std::vector<double>& bands, double width, bool outer) {
    // Distances from the path where the ink changes, outermost first.
    std::vector<double> reach{width / 2.0};
    for (const double edge : bands) {
        const double distance = (outer ? 0.5 - edge : edge - 0.5) * width;
        if (distance > 0.0 && distance < width / 2.0) reach.push_back(distance);
    }
    std::ranges::sort(reach, std::greater<>());
    reach.erase(std::unique(reach.begin(), reach.end()), reach.end());
    reach.push_back(0.0);
    bool white = false;  // the group's backdrop is black
    for (std::size_t i = 0; i + 1 < reach.size(); ++i) {
        // A width of 0 would be the thinnest line a device draws, not none.
        const double stroke_width = written(2.0 * reach[i]);
        if (!(stroke_width > 0.0)) break;
        const double middle = (reach[i] + reach[i + 1]) / 2.0 / width;
        const bool ink = inked(bands, outer ? 0.5 - middle : 0.5 + middle);
        if (ink == white) continue;
        white = ink;
        out += white ? "1 G\n" : "0 G\n";
        append_number(out, stroke_width);
        out += " w\n";
        append_segments(out, segments, page_height);
        out += "S\n";
    }
}

// A straight piece of a subpath, or a piece of a curve with its own
// control points, in page space.
struct Piece {
    Point from, to;
    std::optional<std::array<Point, 2>> control;
};

struct Subpath {
    std::vector<Piece> pieces;
    bool closed = false;
};

Point cubic_at(const std::array<Point, 4>& p, double t) {
    const double u = 1.0 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
}

Point cubic_slope(const std::array<Point, 4>& p, double t) {
    const double u = 1.0 - t;
    const double a = 3 * u * u, b = 6 * u * t, c = 3 * t * t;
    return {a * (p[1].x - p[0].x) + b * (p[2].x - p[1].x) + c * (p[3].x - p[2].x),
            a * (p[1].y - p[0].y) + b * (p[2].y - p[1].y) + c * (p[3].y - p[2].y)};
}

// The path's subpaths as pieces, each curve cut into kCurvePieces exact
// smaller curves, so that a side traced along them follows the path itself.
std::vector<Subpath> subpaths(const std::vector<PathSegment>& segments) {
    std::vector<Subpath> out;
    Point at;
    const auto start = [&](Point p) {
        at = p;
        out.emplace_back();
    };
    for (const auto& segment : segments) {
        if (const auto* m = std::get_if<seg::MoveTo>(&segment)) {
            start({m->x, m->y});
            continue;
        }
        if (out.empty()) start(at);
        std::vector<Piece>& pieces = out.back().pieces;
        if (const auto* l = std::get_if<seg::LineTo>(&segment)) {
            pieces.push_back({at, {l->x, l->y}, std::nullopt});
            at = {l->x, l->y};
        } else if (const auto* c = std::get_if<seg::CurveTo>(&segment)) {
            const std::array<Point, 4> curve{at, Point{c->x1, c->y1}, Point{c->x2, c->y2}, Point{c->x3, c->y3}};
            constexpr double step = 1.0 / kCurvePieces;
            for (int i = 0; i < kCurvePieces; ++i) {
                const double t0 = i * step, t1 = (i + 1) * step;
                const Point p0 = cubic_at(curve, t0), p1 = cubic_at(curve, t1);
                const Point s0 = cubic_slope(curve, t0), s1 = cubic_slope(curve, t1);
                pieces.push_back({p0, p1,
                                  std::array<Point, 2>{Point{p0.x + s0.x * step / 3, p0.y + s0.y * step / 3},
                                                       Point{p1.x - s1.x * step / 3, p1.y - s1.y * step / 3}}});
            }
            at = curve[3];
        } else {
            const Point first = pieces.empty() ? at : pieces.front().from;
            pieces.push_back({at, first, std::nullopt});
            out.back().closed = true;
            start(first);  // drawing on after a close starts from its start
        }
    }
    return out;
}

// Polygons covering the strip on one side of every piece of an open path
// out to `reach`, ends run on by `reach` for caps, convex corners filled for
// joins; each wound the same way so that a nonzero clip is their union.
// The strip's edge along the path is the path's own piece, curve or line.
// `side` +1 is the left of travel on the page (y down), -1 the right.
void side_region(std::string& out, const std::vector<PathSegment>& segments, double page_height, double reach,
                 double side) {
    const auto point = [&](Point p, const char* op) {
        append_number(out, p.x);
        out += ' ';
        append_number(out, page_height - p.y);
        out += op;
    };
    // Corners in page order, the first edge optionally the given curve; wound
    // the one way whichever way the corners run.
    const auto polygon = [&](std::vector<Point> points, std::optional<std::array<Point, 2>> control) {
        double area = 0.0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point& p = points[i];
            const Point& q = points[(i + 1) % points.size()];
            area += p.x * q.y - q.x * p.y;
        }
        if (area < 0.0) {
            // Reversed, the curve becomes the last edge, back to the start.
            std::ranges::reverse(points);
            for (std::size_t i = 0; i + 1 < points.size(); ++i) point(points[i], i == 0 ? " m\n" : " l\n");
            if (control) {
                point((*control)[1], " ");
                point((*control)[0], " ");
                point(points.back(), " c\n");
            } else {
                point(points.back(), " l\n");
            }
        } else {
            point(points[0], " m\n");
            if (control) {
                point((*control)[0], " ");
                point((*control)[1], " ");
                point(points[1], " c\n");
            } else {
                point(points[1], " l\n");
            }
            for (std::size_t i = 2; i < points.size(); ++i) point(points[i], " l\n");
        }
        out += "h\n";
    };
    for (const Subpath& subpath : subpaths(segments)) {
        // Pieces of no length have no direction; they are left out.
        std::vector<Piece> pieces;
        for (const Piece& piece : subpath.pieces) {
            if (std::hypot(piece.to.x - piece.from.x, piece.to.y - piece.from.y) > 1e-9) pieces.push_back(piece);
        }
        if (pieces.empty()) continue;
        std::vector<Point> along(pieces.size()), normal(pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const double dx = pieces[i].to.x - pieces[i].from.x, dy = pieces[i].to.y - pieces[i].from.y;
            const double length = std::hypot(dx, dy);
            along[i] = {dx / length, dy / length};
            normal[i] = {side * along[i].y, -side * along[i].x};
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            Piece piece = pieces[i];
            // The ends of an open path run on for caps: a line's in itself,
            // a curve's by a piece of its own.
            const Point run{along[i].x * reach, along[i].y * reach};
            const bool runs_back = i == 0 && !subpath.closed;
            const bool runs_on = i + 1 == pieces.size() && !subpath.closed;
            if (!piece.control && runs_back) piece.from = {piece.from.x - run.x, piece.from.y - run.y};
            if (!piece.control && runs_on) piece.to = {piece.to.x + run.x, piece.to.y + run.y};
            const Point& n = normal[i];
            const Point far_from{piece.from.x + n.x * reach, piece.from.y + n.y * reach};
            const Point far_to{piece.to.x + n.x * reach, piece.to.y + n.y * reach};
            polygon({piece.from, piece.to, far_to, far_from}, piece.control);
            if (!piece.control) continue;
            if (runs_back) {
                polygon({{piece.from.x - run.x, piece.from.y - run.y}, piece.from, far_from,
                         {far_from.x - run.x, far_from.y - run.y}},
                        std::nullopt);
            }
            if (runs_on) {
                polygon({piece.to, {piece.to.x + run.x, piece.to.y + run.y}, {far_to.x + run.x, far_to.y + run.y},
                         far_to},
                        std::nullopt);
            }
        }
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            // A corner turning away from the side leaves a wedge uncovered.
            const Point& before = normal[i - 1];
            const Point& after = normal[i];
            if (!(along[i].x * before.x + along[i].y * before.y < 0.0)) continue;
            const Point& p = pieces[i].from;
            const double far = reach * kMiterReach * 2.0;
            polygon({p,
                     {p.x + before.x * reach, p.y + before.y * reach},
                     {p.x + before.x * reach + along[i - 1].x * far, p.y + before.y * reach + along[i - 1].y * far},
                     {p.x + after.x * reach - along[i].x * far, p.y + after.y * reach - along[i].y * far},
                     {p.x + after.x * reach, p.y + after.y * reach}},
                    std::nullopt);
        }
    }
}

// The mask's drawing: white where the stroke inks. Bands symmetric about
// the path are nested strokes; others are drawn a half at a time, each
// clipped to its side: the inside and outside of a closed path, the left
// and right of an open one.
std::string stroke_mask_content(const std::vector<PathSegment>& segments, const PathStroke& stroke, double width,
                                const std::array<double, 4>& bbox, double page_height) {
    std::string out;
    if (stroke.cap != 0) out += std::to_string(stroke.cap) + " J\n";
    if (stroke.join != 0) out += std::to_string(stroke.join) + " j\n";
    if (!stroke.dash.empty()) {
        out += '[';
        for (std::size_t i = 0; i < stroke.dash.size(); ++i) {
            if (i > 0) out += ' ';
            append_number(out, written(stroke.dash[i]));
        }
        out += "] 0 d\n";
    }
    std::vector<double> bands{0.0, 1.0};
    if (valid_bands(stroke.bands)) bands = stroke.bands;
    if (symmetric_bands(bands)) {
        nested_strokes(out, segments, page_height, bands, width, true);
        return out;
    }
    // Closed when every part ends with a close.
    bool all_closed = true, open = false;
    for (const auto& segment : segments) {
        if (std::holds_alternative<seg::Close>(segment)) {
            open = false;
        } else {
            if (open && std::holds_alternative<seg::MoveTo>(segment)) all_closed = false;
            open = true;
        }
    }
    if (open) all_closed = false;
    const double reach = width / 2.0 + 1.0;
    for (const bool outer : {true, false}) {
        out += "q\n";
        if (all_closed && !outer) {
            append_segments(out, segments, page_height);
            out += "W n\n";
        } else if (all_closed) {
            append_numbers(out, {bbox[0], bbox[1], bbox[2] - bbox[0], bbox[3] - bbox[1]});
            out += " re\n";
            append_segments(out, segments, page_height);
            out += "W* n\n";
        } else {
            side_region(out, segments, page_height, reach, outer ? 1.0 : -1.0);
            out += "W n\n";
        }
        nested_strokes(out, segments, page_height, bands, width, outer);
        out += "Q\n";
    }
    return out;
}

}  // namespace

void append_segments(std::string& out, const std::vector<PathSegment>& segments, double page_height) {
    const auto point = [&](double x, double y) {
        append_number(out, x);
        out += ' ';
        append_number(out, page_height - y);
        out += ' ';
    };
    for (const auto& segment : segments) {
        if (const auto* m = std::get_if<seg::MoveTo>(&segment)) {
            point(m->x, m->y);
            out += "m\n";
        } else if (const auto* l = std::get_if<seg::LineTo>(&segment)) {
            point(l->x, l->y);
            out += "l\n";
        } else if (const auto* c = std::get_if<seg::CurveTo>(&segment)) {
            point(c->x1, c->y1);
            point(c->x2, c->y2);
            point(c->x3, c->y3);
            out += "c\n";
        } else {
            out += "h\n";
        }
    }
}

std::optional<StrokeUse> stroke_use(const draw::Path& path, double page_height) {
    if (!path.stroke || path.segments.empty()) return std::nullopt;
    const PathStroke& stroke = *path.stroke;
    const bool banded = valid_bands(stroke.bands);
    std::optional<PaintUse> painted;
    if (stroke.paint) painted = shading_use(*stroke.paint, path.segments, page_height);
    if (!banded && !painted) return std::nullopt;
    const double width = written(stroke.width);
    if (!(width > 0.0)) return std::nullopt;
    const auto bounds = bounds_of(path.segments, page_height);
    if (!bounds) return std::nullopt;
    const double reach = std::ceil(width * (stroke.join == 0 ? kMiterReach : 1.0));
    const std::array<double, 4> bbox{(*bounds)[0] - reach, (*bounds)[1] - reach, (*bounds)[2] + reach,
                                     (*bounds)[3] + reach};
    if (!std::ranges::all_of(bbox, [](double v) { return std::isfinite(v); })) return std::nullopt;
    StrokeUse use;
    use.mask.bbox = bbox;
    use.mask.content = stroke_mask_content(path.segments, stroke, width, bbox, page_height);
    if (painted) {
        // Stops' own opacity is not drawn along a line: the mask is the stroke's.
        use.shading = painted->shading;
        use.place = painted->place;
    }
    return use;
}

std::string StrokeMaskRecipe::key() const {
    std::string out = "stroke-mask [";
    append_numbers(out, {bbox.begin(), bbox.end()});
    out += "]\n";
    out += content;
    return out;
}

std::string ShadingRecipe::function_key() const {
    std::string out = grey ? "G" : "RGB";
    out += " [";
    append_numbers(out, bounds);
    out += ']';
    for (std::size_t i = 0; i < from.size(); ++i) {
        out += " (";
        append_numbers(out, from[i]);
        out += " > ";
        append_numbers(out, to[i]);
        out += ')';
    }
    return out;
}

std::string ShadingRecipe::key() const { return (kind == ShadingKind::Axial ? "axial " : "radial ") + function_key(); }

std::string MaskRecipe::key() const {
    std::string out = "mask [";
    append_numbers(out, {bbox.begin(), bbox.end()});
    out += "] [";
    append_numbers(out, {place.begin(), place.end()});
    out += "] ";
    out += shading.key();
    return out;
}

std::string PatternRecipe::key() const {
    std::string out = "pattern";
    static constexpr char hex[] = "0123456789ABCDEF";
    out += ' ';
    for (const std::uint8_t row : hatch.rows) {
        out += hex[row >> 4];
        out += hex[row & 0xF];
    }
    out += ' ';
    append_numbers(out, {hatch.foreground.r, hatch.foreground.g, hatch.foreground.b, hatch.background.r,
                         hatch.background.g, hatch.background.b, hatch.cell, page_height});
    return out;
}

std::optional<PaintUse> paint_use(const PathFill& fill, const std::vector<PathSegment>& segments, double page_height) {
    if (!fill.paint || segments.empty()) return std::nullopt;
    if (const auto* shading = std::get_if<Shading>(&*fill.paint)) return shading_use(*shading, segments, page_height);
    // The pattern as written, so that its key and its object agree.
    HatchPattern hatch = std::get<HatchPattern>(*fill.paint);
    hatch.cell = written(hatch.cell);
    if (!(hatch.cell > 0.0)) return std::nullopt;
    for (PageRgb* c : {&hatch.foreground, &hatch.background}) *c = {unit(c->r), unit(c->g), unit(c->b)};
    PaintUse use;
    use.pattern = PatternRecipe{hatch, written(page_height)};
    return use;
}

std::optional<PaintUse> text_paint_use(const TextPaint& paint, double page_height) {
    const std::vector<PathSegment> box{seg::MoveTo{paint.x0, paint.y0}, seg::LineTo{paint.x1, paint.y0},
                                       seg::LineTo{paint.x1, paint.y1}, seg::LineTo{paint.x0, paint.y1}, seg::Close{}};
    return shading_use(paint.shading, box, page_height);
}

std::string pattern_cell_content(const HatchPattern& hatch) {
    std::string out;
    const auto color = [&](const PageRgb& c) {
        append_numbers(out, {unit(c.r), unit(c.g), unit(c.b)});
        out += " rg\n";
    };
    color(hatch.background);
    out += "0 0 8 8 re f\n";
    color(hatch.foreground);
    bool any = false;
    // One rectangle per run of set pixels in a row.
    for (int row = 0; row < 8; ++row) {
        const std::uint8_t bits = hatch.rows[row];
        for (int x = 0; x < 8;) {
            if ((bits & (0x80 >> x)) == 0) {
                ++x;
                continue;
            }
            int end = x;
            while (end < 8 && (bits & (0x80 >> end)) != 0) ++end;
            append_numbers(out, {double(x), double(row), double(end - x), 1.0});
            out += " re\n";
            any = true;
            x = end;
        }
    }
    if (any) out += "f\n";
    return out;
}

}  // namespace deckforge::typeset
