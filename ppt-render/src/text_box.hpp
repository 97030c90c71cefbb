// The inner rectangle of a text frame: a placed box less its insets, and the
// frame anchor of a resolved body or cell.
#pragma once

#include <cstdint>

#include "pdf-typeset/flow.hpp"
#include "ppt-core/resolve_slide.hpp"
#include "render_state.hpp"

namespace deckforge::render {

struct Insets {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
};

// Insets are points on the page whatever the placement's scale. On an axis
// where they leave no room, they are ignored and the text takes the whole
// span of the box.
PlacedBox inset_box(const PlacedBox& box, const Insets& insets);

typeset::Anchor frame_anchor(TextAnchor anchor);

}  // namespace deckforge::render
