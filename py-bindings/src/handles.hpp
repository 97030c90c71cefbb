// The Presentation and Slide handle types: immutable views that hold shared
// references into the loaded model.
#pragma once

#include "ppt-core/model.hpp"
#include "python.hpp"

namespace deckforge::py {

// Creates the type on first use and keeps it for the life of the process;
// returns a borrowed reference, or null with an exception set.
PyTypeObject* presentation_type();
PyTypeObject* slide_type();

// New handles; null with an exception set on failure.
PyObject* new_presentation(SharedPresentation shared);
PyObject* new_slide(std::shared_ptr<const SlideData> slide_data, std::size_t index);

}  // namespace deckforge::py
