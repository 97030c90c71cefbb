#include "fill.hpp"

#include <variant>

namespace deckforge::render {

typeset::PathFill solid_fill(const ResolvedColor& color) {
    return {page_rgb(color.r, color.g, color.b), color.alpha.value_or(1.0f), typeset::FillRule::NonZero};
}

std::optional<typeset::PathFill> path_fill(RenderState& state, const ResolvedFill& fill) {
    if (const auto* solid = std::get_if<SolidColor>(&fill)) return solid_fill(solid->color);
    if (const auto* gradient = std::get_if<GradientColor>(&fill)) {
        state.degradations.push_back({typeset::degrade::GradientDegraded{"gradFill"}});
        return solid_fill(gradient->color);
    }
    return std::nullopt;
}

}  // namespace deckforge::render
