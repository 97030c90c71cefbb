/*
 * Builds the colours, fills, strokes and path shapes that the chart drawers share. Series colours
 * come from the chart style's column and the series index, as theme accent or text colour
 * references with luminance modifiers, and are resolved through the canvas's colour map and theme.
 * Element fills and strokes use the element's own shape style and fall back to a colour the caller
 * passes. The canvas's point and label budgets mark the chart as partial once they run out, and
 * the renderer reports that afterwards.
 */
#include <algorithm>
#include <array>
#include <variant>

#include "chart_canvas.hpp"
#include "fill.hpp"
#include "stroke.hpp"

namespace deckforge::render::chart {
namespace {

// The rounds of accent colours after the first six: each a luminance
// modulation and offset (100000 = 100 %), darker and lighter in turn.
struct Round {
    std::int32_t lum_mod;
    std::int32_t lum_off;
};
constexpr std::array<Round, 9> accent_rounds = {{
    {100000, 0},
    {60000, 0},
    {80000, 20000},
    {80000, 0},
    {60000, 40000},
    {50000, 0},
    {70000, 30000},
    {70000, 0},
    {50000, 50000},
}};
constexpr std::size_t accent_count = 6;

Color accent(std::size_t slot, const Round& round) {
    Color color{std::string("accent") + std::to_string(slot + 1), {}};
    // Only modifiers that change the colour are added, so the first round yields a bare accent
    // reference.
    if (round.lum_mod != 100000) color.modifiers.push_back({ColorModifierKind::LumMod, round.lum_mod});
    if (round.lum_off != 0) color.modifiers.push_back({ColorModifierKind::LumOff, round.lum_off});
    return color;
}

// Chart styles come in rows of eight: the first of a row is grey, the
// second the accents in turn, the other six the shades of one accent.
Color styled_series_color(std::int32_t style, std::size_t index) {
    // Out-of-range styles are clamped into 1..48. Style 2 gives column 1, the accents, and so does
    // style 10. Style 0 is clamped to 1 and gives column 0, the grey.
    const std::int32_t column = (std::clamp(style, 1, 48) - 1) % 8;
    // Each six series move to the next round. Index 7 uses round 1, {60000, 0}, so it becomes
    // accent2 at 60 % luminance.
    const Round& round = accent_rounds[(index / accent_count) % accent_rounds.size()];
    if (column == 1) return accent(index % accent_count, round);
    // One colour in shades: from dark to light across the series.
    constexpr std::array<Round, 6> shades = {{{50000, 0}, {75000, 0}, {100000, 0}, {60000, 40000}, {40000, 60000},
                                              {25000, 75000}}};
    // The grey and the single-accent columns repeat every six series.
    const Round shade = shades[index % shades.size()];
    if (column == 0) {
        Color grey{std::string("tx1"), {}};
        grey.modifiers.push_back({ColorModifierKind::LumMod, 50000});
        // The grey keeps a fixed 50 % modulation and only takes the shade's offset, raised by 25 %
        // and capped at 75 %. Index 0 gives 25000; index 4 gives 40000 + 25000 = 65000.
        grey.modifiers.push_back({ColorModifierKind::LumOff, std::clamp(shade.lum_off + 25000, 0, 75000)});
        return grey;
    }
    // Columns 2 to 7 map to accent1 to accent6.
    return accent(static_cast<std::size_t>(column - 2), shade);
}

}  // namespace

// Returns false, and marks the chart as partial, once the point budget is spent. Callers must skip
// the point when it returns false.
bool Canvas::take_point() {
    if (points_left == 0) {
        partial = true;
        return false;
    }
    --points_left;
    return true;
}

bool Canvas::take_label() {
    if (labels_left == 0) {
        partial = true;
        return false;
    }
    --labels_left;
    return true;
}

ResolvedColor resolve_in(const Canvas& canvas, const Color& color) {
    return resolve_color(color, canvas.color_map, canvas.theme);
}

ResolvedColor series_color(const Canvas& canvas, std::size_t index) {
    return resolve_in(canvas, styled_series_color(canvas.chart.style.value_or(2), index));
}

// A fill written in the element's style wins over the fallback. When there is no fill and no
// fallback, the result is empty.
std::optional<typeset::PathFill> element_fill(Canvas& canvas, const model::ShapeStyle& style,
                                              const std::optional<ResolvedColor>& fallback, const PlacedBox& box) {
    if (style.fill) {
        // A picture fill is not drawn in charts; its place keeps the default.
        if (!std::holds_alternative<BlipFill>(*style.fill) && !std::holds_alternative<GroupFill>(*style.fill)) {
            const ResolvedFill resolved = resolve_fill(style.fill, std::nullopt, canvas.color_map, canvas.theme);
            return path_fill(canvas.state, resolved, box);
        }
        // This is reached only for picture and group fills, which then fall through to the
        // fallback below.
        report_feature_once(canvas.state, "chart-fill", "chart picture fill drawn in the series colour");
    }
    if (!fallback) return std::nullopt;
    return solid_fill(*fallback);
}

std::optional<typeset::PathStroke> element_stroke(Canvas& canvas, const model::ShapeStyle& style,
                                                  const std::optional<ResolvedColor>& fallback, double width) {
    ResolvedLine line;
    // Converts the caller's width from points to EMU, as the resolved line expects.
    line.width = static_cast<std::int64_t>(width * emu_per_point);
    line.color = fallback;
    if (style.line) {
        // An explicit no-line in the style suppresses the stroke even when a fallback colour is
        // given.
        if (style.line->no_fill) return std::nullopt;
        if (auto own = resolve_line(style.line, std::nullopt, canvas.color_map, canvas.theme)) {
            // The element's own line keeps its own settings but takes the default width and
            // fallback colour for anything it leaves unset.
            if (!own->width) own->width = line.width;
            if (!own->color && !own->gradient) own->color = fallback;
            line = std::move(*own);
        }
    }
    // A stroke with neither a colour nor a gradient is dropped. With a null fallback, this means
    // only elements that give their own line colour get an outline.
    if (!line.color && !line.gradient) return std::nullopt;
    return build_stroke(line, canvas.scale);
}

void add_path(Items& items, std::vector<typeset::PathSegment> segments, std::optional<typeset::PathFill> fill,
              std::optional<typeset::PathStroke> stroke) {
    // Paths with no segments, or with nothing to paint, are dropped here, so callers can pass
    // empty geometry or empty styles unchecked.
    if (segments.empty() || (!fill && !stroke)) return;
    typeset::draw::Path path;
    path.segments = std::move(segments);
    path.fill = std::move(fill);
    path.stroke = std::move(stroke);
    items.emplace_back(std::move(path));
}

std::vector<typeset::PathSegment> rect_path(double x0, double y0, double x1, double y1) {
    return {typeset::seg::MoveTo{x0, y0}, typeset::seg::LineTo{x1, y0}, typeset::seg::LineTo{x1, y1},
            typeset::seg::LineTo{x0, y1}, typeset::seg::Close{}};
}

// The first point starts the path and each later point draws a line to it. An empty list gives no
// segments, and add_path then drops the path.
std::vector<typeset::PathSegment> polyline(const std::vector<std::pair<double, double>>& points, bool closed) {
    std::vector<typeset::PathSegment> out;
    out.reserve(points.size() + 1);
    for (const auto& [x, y] : points) {
        if (out.empty()) {
            out.emplace_back(typeset::seg::MoveTo{x, y});
        } else {
            out.emplace_back(typeset::seg::LineTo{x, y});
        }
    }
    if (closed && !out.empty()) out.emplace_back(typeset::seg::Close{});
    return out;
}

// The grid grey is lighter than the axis grey.
ResolvedColor default_grid_color() { return {217, 217, 217, std::nullopt}; }
ResolvedColor default_axis_color() { return {191, 191, 191, std::nullopt}; }

}  // namespace deckforge::render::chart
