/*
 * Reads the outer shadow of an effect list and resolves it for the page. The shadow's distance and
 * direction become x and y offsets, its blur is clamped to be non-negative, and its colour goes
 * through the shared colour resolver.
 */
#include "effects.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "attribute_values.hpp"
#include "colors.hpp"

namespace deckforge {

EffectList parse_effect_list(XmlReader& reader) {
    EffectList effects;
    // An empty a:effectLst has no children to read.
    if (reader.event() != XmlReader::Event::StartElement) return effects;
    while (next_child(reader)) {
        // Only outer shadows are kept, and a later one replaces an earlier one.
        if (reader.local_name() != "outerShdw") {
            reader.skip_element();
            continue;
        }
        OuterShadow shadow;
        shadow.blur = parse_i64(reader.attribute_local("blurRad").value_or("")).value_or(0);
        shadow.distance = parse_i64(reader.attribute_local("dist").value_or("")).value_or(0);
        shadow.direction = parse_i32(reader.attribute_local("dir").value_or("")).value_or(0);
        if (auto color = parse_color(reader)) shadow.color = std::move(*color);
        effects.outer_shadow = std::move(shadow);
    }
    return effects;
}

std::optional<ResolvedShadow> resolve_shadow(const EffectList& effects, const ColorMap& color_map, const Theme* theme,
                                             const std::optional<ResolvedColor>& placeholder) {
    if (!effects.outer_shadow) return std::nullopt;
    const OuterShadow& shadow = *effects.outer_shadow;
    // dir is in 60000ths of a degree. 5400000 is 90 degrees, so a dist of 38100 gives x 0 and y
    // 38100.
    const double turn = shadow.direction / 60000.0 * std::numbers::pi / 180.0;
    const double distance = static_cast<double>(shadow.distance);
    return ResolvedShadow{static_cast<std::int64_t>(std::llround(distance * std::cos(turn))),
                          static_cast<std::int64_t>(std::llround(distance * std::sin(turn))),
                          std::max<std::int64_t>(shadow.blur, 0),
                          resolve_color(shadow.color, color_map, theme, placeholder)};
}

}  // namespace deckforge
