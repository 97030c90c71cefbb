// The first background that is set along slide, layout and master wins, even
// when it says "no background". A gradient is drawn in its first stop's
// colour and flagged so that the renderer can report the loss.
#include "slide_background.hpp"

#include <array>

namespace deckforge {

namespace {

const Background* chosen_background(const SlideContext& context, const SlideRecord& slide) {
    const std::array<const Background*, 3> chain{
        &slide.background,
        context.layout != nullptr ? &context.layout->background : nullptr,
        context.master != nullptr ? &context.master->background : nullptr,
    };
    for (const Background* background : chain) {
        if (background != nullptr && !std::holds_alternative<BackgroundNotSet>(*background)) return background;
    }
    return nullptr;
}

ResolvedBackground from_fill(const Fill& fill, const SlideContext& context) {
    if (const auto* solid = std::get_if<SolidFill>(&fill)) {
        return SolidBackground{resolve_color(solid->color, context.color_map, context.theme), false};
    }
    if (const auto* gradient = std::get_if<GradientFill>(&fill); gradient != nullptr && !gradient->stops.empty()) {
        return SolidBackground{resolve_color(gradient->stops.front(), context.color_map, context.theme), true};
    }
    return NoResolvedBackground{};
}

}  // namespace

ResolvedBackground resolve_background(const SlideContext& context, const SlideRecord& slide) {
    const Background* background = chosen_background(context, slide);
    if (background == nullptr) return NoResolvedBackground{};
    if (const auto* fill = std::get_if<FillBackground>(background)) return from_fill(fill->fill, context);
    if (const auto* picture = std::get_if<PictureBackground>(background)) {
        if (!picture->media_name) return NoResolvedBackground{};
        return PictureBackgroundRef{*picture->media_name};
    }
    // The theme's background fill styles are not read, so a reference is
    // drawn in the colour it carries.
    const auto* reference = std::get_if<ReferenceBackground>(background);
    if (reference != nullptr && reference->color) {
        return SolidBackground{resolve_color(*reference->color, context.color_map, context.theme), false};
    }
    return NoResolvedBackground{};
}

}  // namespace deckforge
