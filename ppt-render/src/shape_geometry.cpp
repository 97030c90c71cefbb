// Auto shapes and connectors: a preset outline with an optional fill and an
// optional stroke, turned about the box centre when the shape rotates or
// flips.
#include <cmath>
#include <optional>
#include <string>
#include <variant>

#include "fill.hpp"
#include "presets.hpp"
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

void draw_outline(RenderState& state, const Transform& transform, const Geometry& geometry,
                  std::string_view default_preset, std::optional<typeset::PathFill> fill,
                  std::optional<typeset::PathStroke> stroke, const Placement& placement, Items& items) {
    if (!fill && !stroke) return;
    const PlacedBox box = placed_box(*transform.frame, placement);
    const std::string_view name = geometry.preset ? std::string_view(*geometry.preset) : default_preset;
    PresetPath outline = preset_path(name, box, geometry.adjust);
    typeset::draw::Path path{std::move(outline.segments), std::move(stroke), std::move(fill)};
    if (!finite_path(path)) return;
    if (!outline.supported) {
        state.degradations.push_back({typeset::degrade::UnsupportedPreset{std::string(name)}});
    }
    Items drawn;
    drawn.emplace_back(std::move(path));
    append_rotated(items, std::move(drawn), (box.x0 + box.x1) / 2.0, (box.y0 + box.y1) / 2.0, transform);
}

bool placeable(const Transform& transform, const Placement& placement) {
    return transform.frame && finite_box(placed_box(*transform.frame, placement));
}

}  // namespace

void render_auto_shape(RenderState& state, const ResolvedAutoShape& shape, const Placement& placement, Items& items) {
    if (!placeable(shape.transform, placement)) return;
    auto fill = path_fill(state, shape.fill);
    std::optional<typeset::PathStroke> stroke;
    if (shape.line) stroke = build_stroke(*shape.line, placement.scale);
    draw_outline(state, shape.transform, shape.geometry, "rect", std::move(fill), std::move(stroke), placement, items);
}

void render_connector(RenderState& state, const ResolvedConnector& shape, const Placement& placement, Items& items) {
    if (!placeable(shape.transform, placement)) return;
    auto fill = path_fill(state, shape.fill);
    typeset::PathStroke stroke;
    if (shape.line) {
        stroke = build_stroke(*shape.line, placement.scale);
    } else {
        stroke.width = connector_default_width_pt * placement.scale;
    }
    draw_outline(state, shape.transform, shape.geometry, "line", std::move(fill), std::move(stroke), placement, items);
}

}  // namespace deckforge::render
