// The one place that includes Python.h: the module is built on the limited
// API of CPython 3.11 so that a single abi3 wheel serves every later version.
#pragma once

#ifndef Py_LIMITED_API
#define Py_LIMITED_API 0x030B0000
#endif
#define PY_SSIZE_T_CLEAN
#include <Python.h>
