// The first background that is set along slide, layout and master wins, even
// when it says "no background". A gradient is drawn in the average of its
// stops and flagged so that the renderer can report the loss. A reference
// (bgRef) takes the theme's background fill style idx - 1000, or below 1000
// the fill style idx, painted in the reference's colour.
#include "slide_background.hpp"

#include <array>
#include <cmath>
#include <string>

namespace deckforge {

namespace {

constexpr std::uint32_t kFirstBackgroundStyle = 1001;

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

ResolvedColor average(const std::vector<ResolvedColor>& colors) {
    double r = 0.0, g = 0.0, b = 0.0;
    for (const ResolvedColor& color : colors) {
        r += color.r;
        g += color.g;
        b += color.b;
    }
    const double n = static_cast<double>(colors.size());
    const auto byte = [n](double sum) { return static_cast<std::uint8_t>(std::lround(sum / n)); };
    return {byte(r), byte(g), byte(b), std::nullopt};
}

// `placeholder` is what phClr stands for inside a theme style.
ResolvedBackground from_fill(const Fill& fill, const SlideContext& context,
                             const std::optional<ResolvedColor>& placeholder = std::nullopt) {
    if (const auto* solid = std::get_if<SolidFill>(&fill)) {
        return SolidBackground{resolve_color(solid->color, context.color_map, context.theme, placeholder), false};
    }
    if (const auto* gradient = std::get_if<GradientFill>(&fill); gradient != nullptr && !gradient->stops.empty()) {
        std::vector<ResolvedColor> stops;
        stops.reserve(gradient->stops.size());
        for (const Color& stop : gradient->stops) {
            stops.push_back(resolve_color(stop, context.color_map, context.theme, placeholder));
        }
        return SolidBackground{average(stops), true};
    }
    if (const auto* blip = std::get_if<BlipFill>(&fill); blip != nullptr && blip->media_name) {
        return PictureBackgroundRef{*blip->media_name, blip->tile};
    }
    return NoResolvedBackground{};
}

ResolvedBackground from_reference(const ReferenceBackground& reference, const SlideContext& context,
                                  std::vector<ResolveNote>& notes) {
    std::optional<ResolvedColor> color;
    if (reference.color) color = resolve_color(*reference.color, context.color_map, context.theme);
    const Theme* theme = context.theme;
    if (theme != nullptr && reference.idx >= kFirstBackgroundStyle) {
        const std::size_t at = reference.idx - kFirstBackgroundStyle;
        if (at < theme->background_fills.size()) {
            const std::optional<Fill>& style = theme->background_fills[at];
            return style ? from_fill(*style, context, color) : NoResolvedBackground{};
        }
    } else if (theme != nullptr && reference.idx >= 1 && reference.idx <= theme->fill_styles.size()) {
        const std::optional<Color>& style = theme->fill_styles[reference.idx - 1];
        if (style) return SolidBackground{resolve_color(*style, context.color_map, context.theme, color), false};
        return NoResolvedBackground{};
    }
    if (theme != nullptr) {
        notes.push_back({"background-style", "background style " + std::to_string(reference.idx) +
                                                 " is not in the theme; drawn in its colour"});
    }
    if (color) return SolidBackground{*color, false};
    return NoResolvedBackground{};
}

}  // namespace

ResolvedBackground resolve_background(const SlideContext& context, const SlideRecord& slide,
                                      std::vector<ResolveNote>& notes) {
    const Background* background = chosen_background(context, slide);
    if (background == nullptr) return NoResolvedBackground{};
    if (const auto* fill = std::get_if<FillBackground>(background)) return from_fill(fill->fill, context);
    if (const auto* picture = std::get_if<PictureBackground>(background)) {
        if (!picture->media_name) return NoResolvedBackground{};
        return PictureBackgroundRef{*picture->media_name, picture->tile};
    }
    if (const auto* reference = std::get_if<ReferenceBackground>(background)) {
        return from_reference(*reference, context, notes);
    }
    return NoResolvedBackground{};
}

}  // namespace deckforge
