// What placeholder matching needs to know about a shape of any kind.
#pragma once

#include <optional>
#include <vector>

#include "ppt-core/model.hpp"

namespace deckforge {

// The placeholder of a text, auto or picture shape; null for other kinds and
// for shapes that are not placeholders.
const Placeholder* shape_placeholder(const Shape& shape);

// A part's top-level placeholder shapes in document order. Shapes inside
// groups are never counterparts.
std::vector<const Shape*> placeholder_candidates(const std::vector<Shape>& shapes);

// The frame of a shape's own transform; nothing for a null shape.
std::optional<Rect> shape_frame(const Shape* shape);

// The text body of a text or auto shape; null for a null shape, other kinds
// and auto shapes without text.
const TextBody* shape_text_body(const Shape* shape);

}  // namespace deckforge
