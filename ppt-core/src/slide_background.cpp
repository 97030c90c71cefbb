// The first background that is set along slide, layout and master wins, even
// when it says "no background". A reference
// (bgRef) takes the theme's background fill style idx - 1000, or below 1000
// the fill style idx, painted in the reference's colour.
#include "slide_background.hpp"

#include <array>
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

// `placeholder` is what phClr stands for inside a theme style.
ResolvedBackground from_fill(const Fill& fill, const SlideContext& context,
                             const std::optional<ResolvedColor>& placeholder = std::nullopt) {
    if (const auto* solid = std::get_if<SolidFill>(&fill)) {
        return SolidBackground{resolve_color(solid->color, context.color_map, context.theme, placeholder)};
    }
    if (const auto* gradient = std::get_if<GradientFill>(&fill)) {
        if (auto resolved = resolve_gradient(*gradient, context.color_map, context.theme, placeholder)) {
            return GradientBackground{std::move(*resolved)};
        }
        return NoResolvedBackground{};
    }
    if (const auto* pattern = std::get_if<PatternFill>(&fill)) {
        return PatternBackground{resolve_pattern(*pattern, context.color_map, context.theme, placeholder)};
    }
    if (const auto* blip = std::get_if<BlipFill>(&fill)) {
        if (auto picture = resolve_picture_fill(*blip, context.color_map, context.theme, placeholder)) {
            return PictureBackgroundRef{std::move(*picture)};
        }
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
        const std::optional<Fill>& style = theme->fill_styles[reference.idx - 1];
        return style ? from_fill(*style, context, color) : NoResolvedBackground{};
    }
    if (theme != nullptr) {
        notes.push_back({"background-style", "background style " + std::to_string(reference.idx) +
                                                 " is not in the theme; drawn in its colour"});
    }
    if (color) return SolidBackground{*color};
    return NoResolvedBackground{};
}

}  // namespace

ResolvedBackground resolve_background(const SlideContext& context, const SlideRecord& slide,
                                      std::vector<ResolveNote>& notes) {
    const Background* background = chosen_background(context, slide);
    if (background == nullptr) return NoResolvedBackground{};
    if (const auto* fill = std::get_if<FillBackground>(background)) return from_fill(fill->fill, context);
    if (const auto* picture = std::get_if<PictureBackground>(background)) return from_fill(picture->fill, context);
    if (const auto* reference = std::get_if<ReferenceBackground>(background)) {
        return from_reference(*reference, context, notes);
    }
    return NoResolvedBackground{};
}

}  // namespace deckforge
