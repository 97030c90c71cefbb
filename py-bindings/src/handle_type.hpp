// What the handle types share: a Python object whose payload is a C++ value,
// built in place after allocation and destroyed before the memory is freed.
#pragma once

#include <new>
#include <utility>

#include "python.hpp"

namespace deckforge::py {

template <class Payload>
struct HandleObject {
    PyObject_HEAD
    Payload payload;
};

template <class Payload>
Payload& payload_of(PyObject* self) {
    return reinterpret_cast<HandleObject<Payload>*>(self)->payload;
}

template <class Payload>
void handle_dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    payload_of<Payload>(self).~Payload();
    auto free_slot = reinterpret_cast<freefunc>(PyType_GetSlot(type, Py_tp_free));
    free_slot(self);
    Py_DECREF(type);  // instances of heap types own a reference to their type
}

// The type description of an immutable type that Python code cannot instantiate.
template <class Payload>
PyType_Spec handle_spec(const char* qualified_name, PyType_Slot* slots) {
    return {qualified_name, static_cast<int>(sizeof(HandleObject<Payload>)), 0,
            Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION | Py_TPFLAGS_IMMUTABLETYPE, slots};
}

// Allocates an instance and moves the payload into it; null with an
// exception set on failure.
template <class Payload>
PyObject* new_handle(PyTypeObject* type, Payload payload) {
    if (type == nullptr) return nullptr;
    PyObject* object = PyType_GenericAlloc(type, 0);
    if (object == nullptr) return nullptr;
    new (&payload_of<Payload>(object)) Payload(std::move(payload));
    return object;
}

}  // namespace deckforge::py
