// Effective body properties of a text body: master, layout and own bodyPr
// merged, then the defaults applied.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ppt-core/model.hpp"
#include "ppt-core/resolve_slide.hpp"

namespace deckforge {

// `sources` lowest precedence first; null entries contribute nothing. The
// result has no paragraphs yet.
ResolvedBody effective_body(const std::vector<const BodyProperties*>& sources);

}  // namespace deckforge
