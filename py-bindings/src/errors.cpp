/*
 * Creates the module's exception classes and turns native errors and bad arguments into raised
 * Python exceptions. ensure_exception_types must succeed first; until then the exports table holds
 * null types, and raise_core_error falls back to RuntimeError for the module's own kinds. The
 * PyObject* raising helpers set the Python error indicator and return nullptr, so a binding can
 * return their result directly.
 */
#include "errors.hpp"

#include <array>

#include "error_slots.hpp"
#include "pyref.hpp"

namespace deckforge::py {

namespace {

// Index order matches ExceptionSlot's first five values.
std::array<ExceptionExport, 5> exports{{
    {"PptError", nullptr},
    {"PptZipError", nullptr},
    {"PptXmlError", nullptr},
    {"PptUnsupportedError", nullptr},
    {"PptOcrError", nullptr},
}};

// The base's qualified name carries a trailing underscore; callers that
// compare class names rely on it.
constexpr std::array<const char*, 5> kQualifiedNames{
    "_core.PptError_", "_core.PptZipError", "_core.PptXmlError", "_core.PptUnsupportedError", "_core.PptOcrError",
};

}  // namespace

// Falls back to the word object when the type name can't be read or encoded, and clears that error
// so it doesn't mask the caller's.
std::string type_name_of(PyObject* object) {
    Ref name = Ref::steal(PyType_GetName(Py_TYPE(object)));
    if (!name) {
        PyErr_Clear();
        return "object";
    }
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(name.get(), &size);
    if (text == nullptr) {
        PyErr_Clear();
        return "object";
    }
    return std::string(text, static_cast<std::size_t>(size));
}

// Sets a TypeError such as "f() argument 'data' must be bytes, not str" and always returns
// nullptr.
PyObject* argument_type_error(const char* function, const char* argument, const char* expected, PyObject* got) {
    const std::string message = std::string(function) + "() argument '" + argument + "' must be " + expected +
                                ", not " + type_name_of(got);
    PyErr_SetString(PyExc_TypeError, message.c_str());
    return nullptr;
}

// Only bytes and its subclasses pass. The view points into the bytes object's own buffer and is
// valid only while that object lives. On nullopt a Python error is already set.
std::optional<std::string_view> bytes_argument(const char* function, PyObject* argument) {
    if (!PyBytes_Check(argument)) {
        argument_type_error(function, "data", "bytes", argument);
        return std::nullopt;
    }
    char* data = nullptr;
    Py_ssize_t size = 0;
    if (PyBytes_AsStringAndSize(argument, &data, &size) != 0) return std::nullopt;
    return std::string_view(data, static_cast<std::size_t>(size));
}

// Runs its loop once per success: a set first slot means all five classes exist. PptError derives
// from Exception and the other four derive from PptError, so index 0 must be created first.
bool ensure_exception_types() {
    if (exports[0].type != nullptr) return true;
    for (std::size_t i = 0; i < exports.size(); ++i) {
        PyObject* base = i == 0 ? PyExc_Exception : exports[0].type;
        PyObject* type = PyErr_NewExceptionWithDoc(kQualifiedNames[i], nullptr, base, nullptr);
        if (type == nullptr) {
            // Dropping the classes already made also clears the first slot, so a later call
            // retries from the start.
            for (std::size_t j = 0; j < i; ++j) Py_CLEAR(exports[j].type);
            PyErr_Clear();
            PyErr_SetString(PyExc_ImportError, "Failed to initialize new exception type.");
            return false;
        }
        exports[i].type = type;
    }
    return true;
}

// Gives the caller the whole table and its size; its types stay null until ensure_exception_types
// succeeds.
const ExceptionExport* exception_exports(std::size_t& count) {
    count = exports.size();
    return exports.data();
}

PyObject* raise_core_error(const CoreError& error) {
    PyObject* type = nullptr;
    switch (exception_slot(error)) {
    case ExceptionSlot::PptError: type = exports[0].type; break;
    case ExceptionSlot::PptZipError: type = exports[1].type; break;
    case ExceptionSlot::PptXmlError: type = exports[2].type; break;
    case ExceptionSlot::PptUnsupportedError: type = exports[3].type; break;
    case ExceptionSlot::PptOcrError: type = exports[4].type; break;
    case ExceptionSlot::ValueError: type = PyExc_ValueError; break;
    case ExceptionSlot::FileNotFoundError: type = PyExc_FileNotFoundError; break;
    case ExceptionSlot::OSError: type = PyExc_OSError; break;
    }
    if (type == nullptr) type = PyExc_RuntimeError;  // the module never finished initialising
    const std::string message = error.display();
    Ref text = Ref::steal(new_str(message));
    // The exception is set here only when the message string was built.
    if (text) PyErr_SetObject(type, text.get());
    return nullptr;
}

// Only FileNotFoundError and OSError use the path; every other slot goes through the plain
// overload and ignores it.
PyObject* raise_core_error(const CoreError& error, const std::string& path) {
    const ExceptionSlot slot = exception_slot(error);
    if (slot != ExceptionSlot::FileNotFoundError && slot != ExceptionSlot::OSError) return raise_core_error(error);
    // Called with (errno, message, path), OSError picks the subclass for the
    // errno (PermissionError, IsADirectoryError, ...) as the built-in open does.
    PyObject* type = slot == ExceptionSlot::FileNotFoundError ? PyExc_FileNotFoundError : PyExc_OSError;
    // An error number of 0 is passed as None.
    Ref number = error.os_error() != 0 ? Ref::steal(PyLong_FromLong(error.os_error())) : Ref::borrow(Py_None);
    Ref message = Ref::steal(new_str(error.display()));
    Ref filename = Ref::steal(PyUnicode_DecodeFSDefaultAndSize(path.data(), static_cast<Py_ssize_t>(path.size())));
    // Returns without raising the OSError when any of the three arguments failed to convert.
    if (!number || !message || !filename) return nullptr;
    Ref exception =
        Ref::steal(PyObject_CallFunctionObjArgs(type, number.get(), message.get(), filename.get(), nullptr));
    // Raises the instance under its own type, which is the subclass OSError chose for the errno
    // rather than the class that was called.
    if (exception) PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.get())), exception.get());
    return nullptr;
}

}  // namespace deckforge::py
