"""Module entry points: version, open / open_bytes argument handling, the
exception hierarchy and how load failures surface as Python exceptions."""

from __future__ import annotations

import errno
import os
import subprocess
import sys
import zipfile

import pytest

import deckforge
from deckforge import _core
from pptx_builder import build_deck, deck_parts, build_zip


def test_version():
    assert deckforge.__version__ == "0.4.0"
    assert deckforge.version() == "0.4.0"
    assert _core.__version__ == "0.4.0"


@pytest.mark.parametrize(
    "func, signature, doc",
    [
        (_core.version, "()", "包版本。"),
        (_core.open, "(path)", "从磁盘路径解析一个 `.pptx`。解析在释放 GIL 下进行。"),
        (_core.open_bytes, "(data)", "从内存字节解析一个 `.pptx`。解析在释放 GIL 下进行。"),
    ],
    ids=["version", "open", "open_bytes"],
)
def test_function_docstrings(func, signature, doc):
    # The "name(args)\n--\n\n" header is consumed by CPython into __text_signature__.
    assert func.__text_signature__ == signature
    assert func.__doc__ == doc


def test_package_reexports_core():
    for name in (
        "open", "open_bytes", "version", "Presentation", "Slide",
        "PptError", "PptZipError", "PptXmlError", "PptUnsupportedError", "PptOcrError",
    ):
        assert getattr(deckforge, name) is getattr(_core, name), name


def test_exception_hierarchy():
    base = deckforge.PptError
    assert base.__bases__ == (Exception,)
    # The base keeps its trailing underscore; the subclasses have none.
    assert base.__name__ == "PptError_"
    assert base.__module__ == "_core"
    for cls, name in [
        (deckforge.PptZipError, "PptZipError"),
        (deckforge.PptXmlError, "PptXmlError"),
        (deckforge.PptUnsupportedError, "PptUnsupportedError"),
        (deckforge.PptOcrError, "PptOcrError"),
    ]:
        assert cls.__bases__ == (base,)
        assert cls.__name__ == name
        assert cls.__module__ == "_core"
    # Distinct classes: catching one kind must not catch another.
    assert not issubclass(deckforge.PptZipError, deckforge.PptXmlError)
    assert not issubclass(deckforge.PptXmlError, deckforge.PptZipError)


def test_open_accepts_str_and_pathlike(write_pptx):
    path = write_pptx(build_deck(2))

    class FsPath:
        def __init__(self, p):
            self._p = p

        def __fspath__(self):
            return self._p

    for arg in (str(path), path, FsPath(str(path))):
        prs = deckforge.open(arg)
        assert prs.slide_count == 2


def test_open_non_ascii_path(write_pptx):
    path = write_pptx(build_deck(1), name="Präsentation 幻灯片.pptx")
    assert deckforge.open(path).slide_count == 1


def test_open_and_open_bytes_agree(write_pptx):
    data = build_deck(["a", None, "c"], slide_size=(9144000, 5143500))
    from_file = deckforge.open(write_pptx(data))
    from_bytes = deckforge.open_bytes(data)
    assert from_file.slide_count == from_bytes.slide_count == 3
    assert from_file.slide_size == from_bytes.slide_size == (9144000, 5143500)
    assert [s.notes for s in from_file.slides()] == [s.notes for s in from_bytes.slides()] == ["a", None, "c"]


class _BytesFsPath:
    def __fspath__(self):
        return b"deck.pptx"


@pytest.mark.parametrize(
    "arg",
    [b"deck.pptx", bytearray(b"deck.pptx"), 3, None, _BytesFsPath()],
    ids=["bytes", "bytearray", "int", "None", "fspath-returns-bytes"],
)
def test_open_rejects_non_str_paths(arg):
    with pytest.raises(TypeError):
        deckforge.open(arg)


@pytest.mark.parametrize(
    "arg",
    [bytearray(b"PK"), memoryview(b"PK"), "deck.pptx", None, [1, 2]],
    ids=["bytearray", "memoryview", "str", "None", "list"],
)
def test_open_bytes_rejects_non_bytes(arg):
    with pytest.raises(TypeError):
        deckforge.open_bytes(arg)


def test_open_bytes_accepts_bytes_subclass():
    class Blob(bytes):
        pass

    assert deckforge.open_bytes(Blob(build_deck(2))).slide_count == 2


# Read failures carry errno, the message and the path as Python's own file
# errors do; the class follows errno the same way.
@pytest.mark.parametrize(
    "path_of, error_class, number",
    [
        (lambda tmp: tmp / "no-such-deck.pptx", FileNotFoundError, errno.ENOENT),
        (lambda tmp: tmp, IsADirectoryError, errno.EISDIR),
    ],
    ids=["missing-file", "directory"],
)
def test_read_failures_are_os_errors_with_errno_and_filename(path_of, error_class, number, tmp_path):
    path = path_of(tmp_path)
    with pytest.raises(OSError) as excinfo:
        deckforge.open(path)
    error = excinfo.value
    assert type(error) is error_class
    assert (error.errno, error.filename) == (number, str(path))
    assert error.strerror.startswith("io error: ")
    assert error.args == (number, error.strerror)


def test_garbage_file_is_zip_error(write_pptx):
    path = write_pptx(b"this is not a zip archive at all" * 4)
    with pytest.raises(deckforge.PptZipError) as excinfo:
        deckforge.open(path)
    assert str(excinfo.value).startswith("zip error: open archive: ")
    assert isinstance(excinfo.value, deckforge.PptError)
    assert len(excinfo.value.args) == 1


def test_missing_presentation_part():
    parts = deck_parts(1)
    del parts["ppt/presentation.xml"]
    with pytest.raises(deckforge.PptZipError) as excinfo:
        deckforge.open_bytes(build_zip(parts))
    assert str(excinfo.value) == "zip error: missing ppt/presentation.xml"
    assert excinfo.value.args == ("zip error: missing ppt/presentation.xml",)


def test_no_slides_is_xml_error():
    parts = deck_parts(1)
    del parts["ppt/slides/slide1.xml"]
    with pytest.raises(deckforge.PptXmlError) as excinfo:
        deckforge.open_bytes(build_zip(parts))
    assert str(excinfo.value) == "xml error: no slides could be parsed"
    assert isinstance(excinfo.value, deckforge.PptError)


def test_failed_open_leaves_module_usable(write_pptx):
    # An error on one call must not poison later calls.
    with pytest.raises(deckforge.PptZipError):
        deckforge.open_bytes(b"")
    assert deckforge.open(write_pptx(build_deck(1))).slide_count == 1


def test_concurrent_opens_are_independent():
    from concurrent.futures import ThreadPoolExecutor

    decks = {n: build_deck([f"deck {n} slide {i}" for i in range(n)]) for n in (1, 2, 3, 5)}

    def work(n):
        prs = deckforge.open_bytes(decks[n])
        return n, prs.slide_count, [s.notes for s in prs.slides()]

    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(work, [1, 2, 3, 5] * 8))
    for n, count, notes in results:
        assert count == n
        assert notes == [f"deck {n} slide {i}" for i in range(n)]


def test_open_file_larger_than_read_chunks(write_pptx):
    # A file read whole must not stop at the first buffer's worth of data.
    big = os.urandom(3 * 1024 * 1024)
    data = build_deck(1, media={"noise.bin": big})
    prs = deckforge.open(write_pptx(data))
    assert prs.image_bytes("noise.bin") == big



def test_extension_is_built_for_the_stable_abi():
    # One wheel must serve every CPython from 3.11 on.
    assert _core.__file__.endswith(".abi3.so")


# VmHWM, unlike ru_maxrss, starts afresh at exec: a child of a large test
# process would otherwise inherit its parent's peak.
_PEAK_GROWTH_OF_OPEN_BYTES = """
import sys
import deckforge

def status_kib(field):
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith(field + ":"))

data = open(sys.argv[1], "rb").read()
before = status_kib("VmRSS")
deck = deckforge.open_bytes(data)
assert "image1.bin" in deck.media_names()
print((status_kib("VmHWM") - before) * 1024)
"""


def test_open_bytes_holds_a_large_stored_picture_once_more_at_most(tmp_path):
    # The caller's bytes are read in place: a copy of them on top of the
    # picture's own entry once made the peak three times the deck.
    picture = os.urandom(64 << 20)
    path = tmp_path / "large-picture.pptx"
    path.write_bytes(build_zip(deck_parts(1, media={"image1.bin": picture}), compression=zipfile.ZIP_STORED))
    result = subprocess.run([sys.executable, "-c", _PEAK_GROWTH_OF_OPEN_BYTES, str(path)], check=True,
                            capture_output=True, text=True)
    assert int(result.stdout) < 1.5 * len(picture)
