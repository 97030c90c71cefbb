// Presentation.to_pdf, Presentation.save_pdf and the converters' private form.
#pragma once

#include "python.hpp"

namespace deckforge::py {

// Methods of the Presentation type (METH_VARARGS | METH_KEYWORDS).
PyObject* method_to_pdf(PyObject* self, PyObject* args, PyObject* kwargs);
PyObject* method_save_pdf(PyObject* self, PyObject* args, PyObject* kwargs);
// The PDF bytes with a list of (kind, message) pairs, one per degradation
// kind, instead of warnings: the warnings filters are process-wide state
// that threads converting at once cannot each catch their own of.
PyObject* method_pdf_with_degradations(PyObject* self, PyObject* args, PyObject* kwargs);

}  // namespace deckforge::py
