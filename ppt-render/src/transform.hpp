// Rotation and flips of shapes, pictures and groups: an affine matrix about a
// centre, flip first, then a clockwise rotation on the page.
#pragma once

#include <cstdint>

#include "pdf-typeset/page.hpp"
#include "ppt-core/model.hpp"
#include "render_state.hpp"

namespace deckforge::render {

// rotation in 60000ths of a degree, reduced into [0, 360); 0, 90, 180 and
// 270 degrees use exact sines and cosines.
typeset::Affine rotation_flip_matrix(double cx, double cy, std::int32_t rotation, bool flip_h, bool flip_v);

// Appends `items` to `out`, wrapped in a Group with the rotation/flip matrix
// about (cx, cy) when the transform rotates or flips, directly otherwise.
void append_rotated(Items& out, Items items, double cx, double cy, const Transform& transform);

}  // namespace deckforge::render
