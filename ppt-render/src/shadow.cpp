#include "shadow.hpp"

#include <array>
#include <cmath>

#include "transform.hpp"

namespace deckforge::render {
namespace {

// The shape's copy behind it, in the shadow's colour: its filled paths
// filled, its other paths stroked. A blur is approximated by filling a
// little lighter and fading the edge out with wider, fainter strokes.
Items shadow_items(const ShapeOutline& outline, bool filled, const std::optional<typeset::PathStroke>& stroke,
                   const ResolvedShadow& shadow, const Placement& placement) {
    const typeset::PageRgb color = page_rgb(shadow.color.r, shadow.color.g, shadow.color.b);
    const double opacity = shadow.color.alpha.value_or(1.0f);
    const double blur = placement.length(shadow.blur);
    constexpr double fills_kept = 0.7;
    constexpr std::array<double, 2> edge_widths{1.0, 0.5};  // of the blur
    constexpr double edge_opacity = 0.15;
    Items out;
    for (const OutlinePath& part : outline.paths) {
        if (part.segments.empty()) continue;
        const bool fills = filled && part.fill != geometry::PathFill::None;
        if (!fills && !(stroke && part.stroke)) continue;
        typeset::draw::Path copy{part.segments, std::nullopt, std::nullopt};
        if (fills) {
            copy.fill = typeset::PathFill{color, blur > 0 ? opacity * fills_kept : opacity, typeset::FillRule::NonZero};
        } else {
            copy.stroke = *stroke;
            copy.stroke->color = color;
            copy.stroke->opacity = opacity;
            copy.stroke->paint.reset();  // a shadow is one colour
        }
        out.emplace_back(std::move(copy));
        if (!(blur > 0) || !fills) continue;
        for (const double share : edge_widths) {
            typeset::PathStroke edge{color, blur * share, opacity * edge_opacity, 0, 1, {}, {}, std::nullopt};
            out.emplace_back(typeset::draw::Path{part.segments, edge, std::nullopt});
        }
    }
    return out;
}

}  // namespace

void append_shadow(Items& items, const ShapeOutline& outline, bool filled,
                   const std::optional<typeset::PathStroke>& stroke, const ResolvedShadow& shadow,
                   const Transform& transform, const Placement& placement) {
    Items copies = shadow_items(outline, filled, stroke, shadow, placement);
    if (copies.empty() || !transform.frame) return;
    const PlacedBox box = placed_box(*transform.frame, placement);
    Items turned;
    append_rotated(turned, std::move(copies), (box.x0 + box.x1) / 2.0, (box.y0 + box.y1) / 2.0, transform);
    typeset::draw::Group moved;
    moved.transform = typeset::Affine{1, 0, 0, 1, placement.length(shadow.dx), placement.length(shadow.dy)};
    moved.children = std::move(turned);
    if (std::isfinite(moved.transform->e) && std::isfinite(moved.transform->f)) items.emplace_back(std::move(moved));
}

}  // namespace deckforge::render
