// The shape tree of a slide as plain Python dictionaries, built fresh on
// every call from the immutable model (no inheritance applied).
#pragma once

#include <vector>

#include "ppt-core/model.hpp"
#include "python.hpp"

namespace deckforge::py {

// A new list of shape dicts; null with an exception set on failure.
PyObject* shapes_to_list(const std::vector<Shape>& shapes);

}  // namespace deckforge::py
