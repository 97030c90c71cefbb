"""Pickling of the extension's exception classes.

Their module attribute is "_core", which is not importable under that name,
so pickle's default (the class looked up by module and name) fails and an
error could not leave a worker process. The base class gets a `__reduce__`
that rebuilds each class from the name this package exports it under;
names and modules stay as they are. A method rather than a copyreg entry,
because libraries that pickle exceptions their own way (tblib, which Dask's
distributed installs for every exception class) start from `__reduce__`.
"""

from __future__ import annotations

from . import _core

# Exported names by class: the base class's own name differs from the one
# it is exported under.
_EXPORTED_NAMES = {
    getattr(_core, name): name for name in ("PptError", "PptZipError", "PptXmlError", "PptUnsupportedError", "PptOcrError")
}


def _rebuild(name: str, args: tuple) -> BaseException:
    return getattr(_core, name)(*args)


def _reduce(error: BaseException) -> tuple:
    name = _EXPORTED_NAMES.get(type(error))
    if name is None:
        # A caller's own subclass lives in an importable module.
        return BaseException.__reduce__(error)
    # Attributes set on the instance (notes, for one) travel as its state.
    state = error.__dict__
    return (_rebuild, (name, error.args), state) if state else (_rebuild, (name, error.args))


def register() -> None:
    _core.PptError.__reduce__ = _reduce
