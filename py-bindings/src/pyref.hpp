// Small RAII helpers over the C API: owned references, the interpreter lock,
// and the barrier that keeps C++ exceptions from reaching the interpreter.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "python.hpp"

namespace deckforge::py {

// Owns one strong reference.
class Ref {
public:
    Ref() = default;
    // Takes over a new reference (may be null).
    static Ref steal(PyObject* object) { return Ref(object); }
    static Ref borrow(PyObject* object) {
        Py_XINCREF(object);
        return Ref(object);
    }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            Py_XDECREF(object_);
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { Py_XDECREF(object_); }

    PyObject* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // Hands the reference to the caller.
    PyObject* release() { return std::exchange(object_, nullptr); }

private:
    explicit Ref(PyObject* object) : object_(object) {}
    PyObject* object_ = nullptr;
};

// Releases the interpreter lock for the lifetime of the object.
class GilRelease {
public:
    GilRelease() : state_(PyEval_SaveThread()) {}
    ~GilRelease() { PyEval_RestoreThread(state_); }
    GilRelease(const GilRelease&) = delete;
    GilRelease& operator=(const GilRelease&) = delete;

private:
    PyThreadState* state_;
};

inline PyObject* new_str(std::string_view text) {
    return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

// Name of an object's type, for conversion error messages.
std::string type_name_of(PyObject* object);

// Raises TypeError for an argument of the wrong type, naming the function
// and the argument as CPython's own conversions do.
PyObject* argument_type_error(const char* function, const char* argument, const char* expected, PyObject* got);

// The bytes of a `data` argument that must be bytes (or a subclass), not
// copied: bytes objects never change, and the caller's reference keeps this
// one alive for the whole call, with or without the interpreter lock (a
// large deck is not held twice). Nothing, with TypeError set, for anything
// else.
std::optional<std::string_view> bytes_argument(const char* function, PyObject* argument);

// A `path` argument with os.fspath semantics, encoded with the file-system
// encoding; only str paths. False with TypeError or ValueError set otherwise.
bool convert_path(const char* function, PyObject* argument, std::string& path);

// Runs body, turning a C++ exception into a Python one. No exception may
// cross into the interpreter: allocation failure becomes MemoryError.
template <class Body>
auto guarded(Body&& body) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& error) {
        PyErr_SetString(PyExc_SystemError, error.what());
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unexpected native exception");
    }
    if constexpr (std::is_same_v<decltype(body()), int>) {
        return -1;
    } else {
        return nullptr;
    }
}

}  // namespace deckforge::py
