// Effects of shapes and text: a:effectLst, of which the outer shadow is
// read and drawn.
#pragma once

#include <optional>

#include "ppt-core/model.hpp"
#include "ppt-core/resolve_slide.hpp"
#include "xml_reader.hpp"

namespace deckforge {

// Reads the current a:effectLst through its end.
EffectList parse_effect_list(XmlReader& reader);

// The list's outer shadow on the page, if it has one; phClr in its colour
// is `placeholder`.
std::optional<ResolvedShadow> resolve_shadow(const EffectList& effects, const ColorMap& color_map,
                                             const Theme* theme,
                                             const std::optional<ResolvedColor>& placeholder = std::nullopt);

}  // namespace deckforge
