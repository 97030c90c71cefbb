// The exception hierarchy and the single translator from native errors.
#pragma once

#include <string>

#include "ppt-core/core_error.hpp"
#include "python.hpp"

namespace deckforge::py {

// Creates the five exception classes on first use and keeps them for the
// life of the process. Returns false with ImportError set on failure.
bool ensure_exception_types();

// The cached classes, in export order: PptError, PptZipError, PptXmlError,
// PptUnsupportedError, PptOcrError.
struct ExceptionExport {
    const char* name;
    PyObject* type;
};
const ExceptionExport* exception_exports(std::size_t& count);

// Raises the Python exception for a native error; always returns null.
PyObject* raise_core_error(const CoreError& error);
// The same for an error met on the file `path` (file-system encoded): an I/O
// error carries its errno, message and the path as Python's own file errors
// do, which also keeps them through pickling.
PyObject* raise_core_error(const CoreError& error, const std::string& path);

}  // namespace deckforge::py
