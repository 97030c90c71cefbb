// Presentation.to_pdf and Presentation.save_pdf.
#pragma once

#include "python.hpp"

namespace deckforge::py {

// Methods of the Presentation type (METH_VARARGS | METH_KEYWORDS).
PyObject* method_to_pdf(PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* method_save_pdf(PyObject* self, PyObject* args, PyObject* kwargs);

}  // namespace deckforge::py
