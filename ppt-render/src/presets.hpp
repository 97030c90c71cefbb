// Outlines of the preset geometries we draw, evaluated on a placed box.
#pragma once

#include <string_view>
#include <vector>

#include "pdf-typeset/page.hpp"
#include "ppt-core/model.hpp"
#include "render_state.hpp"

namespace deckforge::render {

struct PresetPath {
    std::vector<typeset::PathSegment> segments;
    // False for a preset we do not draw: the segments are then the box.
    bool supported = true;
};

// `adjust` holds the shape's (guide name, "val N") pairs; a guide that is
// missing or not a plain value takes the preset's default.
PresetPath preset_path(std::string_view name, const PlacedBox& box, const std::vector<AdjustValue>& adjust);

// The closed outline of the box: the fallback for presets we do not draw.
std::vector<typeset::PathSegment> box_outline(const PlacedBox& box);

}  // namespace deckforge::render
