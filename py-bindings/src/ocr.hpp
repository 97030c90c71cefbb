// The module function ocr_image and the process-wide OCR engine behind it.
#pragma once

#include "python.hpp"

namespace deckforge::py {

// ocr_image(data): the recognised lines of one encoded image as dicts.
PyObject* module_ocr_image(PyObject* module, PyObject* argument);

}  // namespace deckforge::py
