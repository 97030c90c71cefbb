// Shape effects as written: a:effectLst, of which the outer shadow is read.
#pragma once

#include "ppt-core/model.hpp"
#include "xml_reader.hpp"

namespace deckforge {

// Reads the current a:effectLst through its end.
EffectList parse_effect_list(XmlReader& reader);

}  // namespace deckforge
