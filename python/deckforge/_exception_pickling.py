"""Pickling of the extension's exception classes.

Their module attribute is "_core", which is not importable under that name,
so pickle's default (the class looked up by module and name) fails and an
error could not leave a worker process. Each class is reduced to the name
this package exports it under instead; names and modules stay as they are.
"""

from __future__ import annotations

import copyreg

from . import _core

_EXPORTED_NAMES = ("PptError", "PptZipError", "PptXmlError", "PptUnsupportedError", "PptOcrError")


def _rebuild(name: str, args: tuple) -> BaseException:
    return getattr(_core, name)(*args)


def _reducer(name: str):
    def reduce(error: BaseException) -> tuple:
        # Attributes set on the instance (notes, for one) travel as its state.
        state = error.__dict__
        return (_rebuild, (name, error.args), state) if state else (_rebuild, (name, error.args))

    return reduce


def register() -> None:
    for name in _EXPORTED_NAMES:
        copyreg.pickle(getattr(_core, name), _reducer(name))
