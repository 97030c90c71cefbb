// Whole-presentation text exports, computed from the model as stored (no
// inheritance). Deterministic; they cannot fail.
#pragma once

#include <string>
#include <vector>

#include "ppt-core/model.hpp"

namespace deckforge {

// The text of one slide's shapes, without its notes.
std::string slide_text(const SlideRecord& slide);

// Plain text: one "--- slide N ---" block per slide, notes included.
std::string presentation_text(const SlideList& slides);

// Markdown: one "## Slide N" section per slide, tables as GFM or HTML.
std::string presentation_markdown(const SlideList& slides);

}  // namespace deckforge
