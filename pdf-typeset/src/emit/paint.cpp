#include "emit/paint.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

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

}  // namespace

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
