"""The package's errors survive pickling, so they cross process boundaries:
a process pool's worker that meets a broken deck hands the error back."""

from __future__ import annotations

import concurrent.futures
import copy
import errno
import multiprocessing
import pickle

import pytest

import deckforge

EXCEPTION_CLASSES = [
    deckforge.PptError,
    deckforge.PptZipError,
    deckforge.PptXmlError,
    deckforge.PptUnsupportedError,
    deckforge.PptOcrError,
]


def _same_error(a: BaseException, b: BaseException) -> bool:
    return type(a) is type(b) and a.args == b.args and str(a) == str(b) and a.__dict__ == b.__dict__


@pytest.mark.parametrize("cls", EXCEPTION_CLASSES, ids=lambda cls: cls.__name__)
@pytest.mark.parametrize(
    "args",
    [(), ("zip error: open archive: Not a zip archive",), ("two", 2)],
    ids=["no-args", "message", "several-args"],
)
def test_round_trip_gives_an_equal_error(cls, args):
    error = cls(*args)
    error.add_note("raised while reading talk.pptx")
    for protocol in range(pickle.HIGHEST_PROTOCOL + 1):
        assert _same_error(pickle.loads(pickle.dumps(error, protocol)), error), protocol
    assert _same_error(copy.deepcopy(error), error)
    # Pickling leaves the classes as the module made them.
    assert cls.__module__ == "_core"


def test_raised_error_round_trips():
    with pytest.raises(deckforge.PptZipError) as excinfo:
        deckforge.open_bytes(b"not a deck")
    assert _same_error(pickle.loads(pickle.dumps(excinfo.value)), excinfo.value)


def test_missing_file_error_round_trips_with_errno_and_filename(tmp_path):
    path = tmp_path / "missing.pptx"
    with pytest.raises(FileNotFoundError) as excinfo:
        deckforge.open(path)
    back = pickle.loads(pickle.dumps(excinfo.value))
    assert type(back) is FileNotFoundError
    assert (back.errno, back.strerror, back.filename) == (errno.ENOENT, excinfo.value.strerror, str(path))


def test_error_crosses_a_process_pool():
    # A spawned worker imports the package afresh, so this also checks that
    # importing it is enough to make its errors picklable.
    context = multiprocessing.get_context("spawn")
    with concurrent.futures.ProcessPoolExecutor(max_workers=1, mp_context=context) as pool:
        broken = pool.submit(deckforge.open_bytes, b"these bytes are not a ZIP archive")
        with pytest.raises(deckforge.PptZipError) as excinfo:
            broken.result(timeout=120)
        with pytest.raises(deckforge.PptZipError) as local:
            deckforge.open_bytes(b"these bytes are not a ZIP archive")
        assert excinfo.value.args == local.value.args
        # The pool is not broken: the next job still runs.
        assert pool.submit(deckforge.version).result(timeout=120) == deckforge.__version__
