#include "effects.hpp"

#include "attribute_values.hpp"
#include "colors.hpp"

namespace deckforge {

EffectList parse_effect_list(XmlReader& reader) {
    EffectList effects;
    if (reader.event() != XmlReader::Event::StartElement) return effects;
    while (next_child(reader)) {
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

}  // namespace deckforge
