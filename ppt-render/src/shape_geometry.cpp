// Auto shapes and connectors: the paths of their geometry with an optional
// fill and an optional stroke, turned about the box centre when the shape
// rotates or flips.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>

#include "angles.hpp"
#include "fill.hpp"
#include "line_ends.hpp"
#include "picture_fill.hpp"
#include "shadow.hpp"
#include "shape_outline.hpp"
#include "shape_renderers.hpp"
#include "stroke.hpp"
#include "transform.hpp"

namespace deckforge::render {
namespace {

constexpr double connector_default_width_pt = 0.75;

bool finite_box(const PlacedBox& box) {
    return std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) && std::isfinite(box.y1);
}

// Absurd frames and scales can overflow the page arithmetic; such a path is
// dropped rather than handed on with infinities in it.
bool finite_path(const typeset::draw::Path& path) {
    bool finite = true;
    const auto check = [&](auto... values) { finite = finite && (std::isfinite(values) && ...); };
    for (const auto& segment : path.segments) {
        std::visit(
            [&](const auto& s) {
                using S = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<S, typeset::seg::CurveTo>) {
                    check(s.x1, s.y1, s.x2, s.y2, s.x3, s.y3);
                } else if constexpr (!std::is_same_v<S, typeset::seg::Close>) {
                    check(s.x, s.y);
                }
            },
            segment);
    }
    if (path.stroke) {
        check(path.stroke->width);
        for (const double length : path.stroke->dash) check(length);
    }
    return finite;
}

// The fill of a path that asks to be drawn lighter or darker than the
// shape's: the faces of a cube, the top of a can. Every colour of a
// gradient or a pattern changes alike.
typeset::PathFill shaded(typeset::PathFill fill, geometry::PathFill mode) {
    double factor = 1.0;  // below 1 darkens, above 1 lightens by (factor - 1)
    switch (mode) {
        case geometry::PathFill::Darken: factor = 0.6; break;
        case geometry::PathFill::DarkenLess: factor = 0.8; break;
        case geometry::PathFill::Lighten: factor = 1.4; break;
        case geometry::PathFill::LightenLess: factor = 1.2; break;
        default: return fill;
    }
    const auto change = [&](typeset::PageRgb& c) {
        if (factor < 1.0) {
            c = {c.r * factor, c.g * factor, c.b * factor};
        } else {
            const double kept = 2.0 - factor;  // of the distance to white
            c = {1.0 - (1.0 - c.r) * kept, 1.0 - (1.0 - c.g) * kept, 1.0 - (1.0 - c.b) * kept};
        }
    };
    change(fill.color);
    if (fill.paint) {
        if (auto* shading = std::get_if<typeset::Shading>(&*fill.paint)) {
            for (auto& stop : shading->stops) change(stop.color);
        } else if (auto* hatch = std::get_if<typeset::HatchPattern>(&*fill.paint)) {
            change(hatch->foreground);
            change(hatch->background);
        }
    }
    return fill;
}

void report_outline_problems(RenderState& state, const ShapeOutline& outline, std::string_view name) {
    if (!outline.known) state.degradations.push_back({typeset::degrade::UnsupportedPreset{std::string(name)}});
    if (outline.problems & geometry::UnknownOperator) {
        report_feature_once(state, "geometry-formula", "几何公式的运算符未知或参数不足;该公式按 0 计");
    }
    if (outline.problems & geometry::UndefinedGuide) {
        report_feature_once(state, "geometry-guide", "几何公式引用了未定义的参考线;按 0 计");
    }
    if (outline.problems & geometry::TooLarge) {
        report_feature_once(state, "geometry-size", "几何的参考线、路径或点数超过上限;超出部分未绘制");
    }
}

// An open path: one that ends anywhere but at a close.
bool open_path(const OutlinePath& path) {
    return !path.segments.empty() && !std::holds_alternative<typeset::seg::Close>(path.segments.back());
}

void draw_outline(RenderState& state, const Transform& transform, const Geometry& geometry,
                  std::string_view default_preset, const std::optional<typeset::PathFill>& fill,
                  const PictureLayer* picture, const std::optional<typeset::PathStroke>& stroke,
                  const ResolvedLine* line, const std::optional<ResolvedShadow>& shadow, const Placement& placement,
                  Items& items) {
    if (!fill && !picture && !stroke) return;
    const PlacedBox box = placed_box(*transform.frame, placement);
    ShapeOutline outline = shape_outline(geometry, default_preset, box, emu_per_point / placement.scale);
    report_outline_problems(state, outline, geometry.preset ? std::string_view(*geometry.preset) : default_preset);
    const double cx = (box.x0 + box.x1) / 2.0, cy = (box.y0 + box.y1) / 2.0;
    if (shadow) append_shadow(items, outline, fill || picture, stroke, *shadow, transform, placement);

    // A line's head goes on the first open path it strokes, its tail on the
    // last.
    std::optional<std::size_t> first_open, last_open;
    if (stroke && line != nullptr) {
        for (std::size_t i = 0; i < outline.paths.size(); ++i) {
            if (!outline.paths[i].stroke || !open_path(outline.paths[i])) continue;
            if (!first_open) first_open = i;
            last_open = i;
        }
    }
    Items drawn;
    Items marks;
    if (picture != nullptr) {
        if (auto area = filled_area(outline); !area.empty()) {
            drawn.push_back(picture_layer_item(*picture, box, std::move(area), placement));
        }
    }
    for (std::size_t i = 0; i < outline.paths.size(); ++i) {
        OutlinePath& part = outline.paths[i];
        typeset::draw::Path path;
        if (fill && part.fill != geometry::PathFill::None) path.fill = shaded(*fill, part.fill);
        if (stroke && part.stroke) path.stroke = stroke;
        if ((!path.fill && !path.stroke) || part.segments.empty()) continue;
        if (i == first_open || i == last_open) {
            ResolvedLine ends = *line;
            if (i != first_open) ends.head = {};
            if (i != last_open) ends.tail = {};
            Items made = line_end_marks(part.segments, ends, *stroke, placement.scale);
            for (auto& made_mark : made) marks.push_back(std::move(made_mark));
        }
        path.segments = std::move(part.segments);
        if (finite_path(path)) drawn.emplace_back(std::move(path));
    }
    for (auto& made_mark : marks) {
        if (finite_path(std::get<typeset::draw::Path>(made_mark.value))) drawn.push_back(std::move(made_mark));
    }
    if (drawn.empty()) return;
    append_rotated(items, std::move(drawn), cx, cy, transform);
}

bool placeable(const Transform& transform, const Placement& placement) {
    return transform.frame && finite_box(placed_box(*transform.frame, placement));
}

}  // namespace

void render_auto_shape(RenderState& state, const ResolvedAutoShape& shape, const Placement& placement, Items& items,
                       const PictureLayer* picture) {
    if (!placeable(shape.transform, placement)) return;
    auto fill = path_fill(state, shape.fill, placed_box(*shape.transform.frame, placement), shape.transform.rotation);
    std::optional<typeset::PathStroke> stroke;
    if (shape.line) {
        stroke = build_stroke(*shape.line, placement.scale, placed_box(*shape.transform.frame, placement),
                              shape.transform.rotation);
    }
    draw_outline(state, shape.transform, shape.geometry, "rect", fill, picture, stroke,
                 shape.line ? &*shape.line : nullptr, shape.shadow, placement, items);
}

void render_connector(RenderState& state, const ResolvedConnector& shape, const Placement& placement, Items& items) {
    if (!placeable(shape.transform, placement)) return;
    auto fill = path_fill(state, shape.fill, placed_box(*shape.transform.frame, placement), shape.transform.rotation);
    typeset::PathStroke stroke;
    if (shape.line) {
        stroke = build_stroke(*shape.line, placement.scale, placed_box(*shape.transform.frame, placement),
                              shape.transform.rotation);
    } else {
        stroke.width = connector_default_width_pt * placement.scale;
    }
    draw_outline(state, shape.transform, shape.geometry, "line", fill, nullptr, stroke,
                 shape.line ? &*shape.line : nullptr, std::nullopt, placement, items);
}

Transform text_transform(const Transform& transform, const Geometry& geometry) {
    if (!transform.frame) return transform;
    const Rect& frame = *transform.frame;
    const double w = static_cast<double>(frame.cx), h = static_cast<double>(frame.cy);
    const PlacedBox text = shape_text_box(geometry, "rect", PlacedBox{0, 0, w, h}, 1.0);
    if (text.x0 == 0 && text.y0 == 0 && text.x1 == w && text.y1 == h) return transform;
    // The text rectangle flips and turns with the shape, about its centre;
    // the text itself is then laid out upright in it and turned by the
    // shape's rotation as before.
    double dx = (text.x0 + text.x1 - w) / 2.0, dy = (text.y0 + text.y1 - h) / 2.0;
    if (transform.flip_h) dx = -dx;
    if (transform.flip_v) dy = -dy;
    const SinCos turn = sin_cos_degrees(static_cast<double>(transform.rotation) / angle_units_per_degree);
    const double cx = static_cast<double>(frame.x) + w / 2.0 + dx * turn.cos - dy * turn.sin;
    const double cy = static_cast<double>(frame.y) + h / 2.0 + dx * turn.sin + dy * turn.cos;
    const double tw = std::max(text.width(), 0.0), th = std::max(text.height(), 0.0);
    constexpr double far = 9e15;  // beyond this EMU no longer round-trips through doubles
    if (!(std::abs(cx) < far && std::abs(cy) < far && tw < far && th < far)) return transform;
    Transform out = transform;
    out.frame = Rect{static_cast<std::int64_t>(std::llround(cx - tw / 2.0)),
                     static_cast<std::int64_t>(std::llround(cy - th / 2.0)), static_cast<std::int64_t>(std::llround(tw)),
                     static_cast<std::int64_t>(std::llround(th))};
    return out;
}

}  // namespace deckforge::render
