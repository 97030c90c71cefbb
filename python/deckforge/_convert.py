"""Converting many decks: one deck to a format, and a folder-mirroring batch.

Every conversion produces a record, a plain dict that pickles, serialises to
JSON and fits a table row, so that a batch, a process pool or a distributed
engine can carry failures as data instead of as exceptions.
"""

from __future__ import annotations

import concurrent.futures
import dataclasses
import errno
import functools
import os
import stat
import tempfile
import time
from collections.abc import Callable, Iterable, Iterator
from pathlib import Path
from typing import Any

from . import _core

# Output format → file suffix.
FORMATS: dict[str, str] = {"md": ".md", "txt": ".txt", "pdf": ".pdf"}

# The keys of every record, in the order a report line shows them.
RECORD_KEYS = ("input", "output", "status", "error_class", "error", "degradations", "slides", "seconds")


def _check_format(to: str) -> str:
    if to not in FORMATS:
        raise ValueError(f"unknown output format {to!r}; expected one of: {', '.join(FORMATS)}")
    return to


@dataclasses.dataclass(frozen=True)
class _Options:
    """How a deck is exported, whatever the format asks of it."""

    rich: bool = False
    font_map: dict[str, str] | None = None
    include_hidden: bool = True


def _export(deck: _core.Presentation, to: str, options: _Options) -> tuple[Any, list[str]]:
    """The deck in format `to`, with the degradation kinds of a PDF export."""
    if to == "md":
        return deck.to_markdown(rich=options.rich), []
    if to == "txt":
        return deck.to_text(rich=options.rich), []
    pdf, degradations = deck._pdf_with_degradations(font_map=options.font_map, include_hidden=options.include_hidden)
    return pdf, [kind for kind, _message in degradations]


def convert_bytes(
    data: bytes,
    to: str = "md",
    *,
    rich: bool = False,
    font_map: dict[str, str] | None = None,
    include_hidden: bool = True,
) -> str | bytes:
    """Convert the bytes of one .pptx file: Markdown or text as str, PDF as
    bytes.  A plain top-level function, so engines can ship it to workers;
    a broken deck raises its PptError, which pickles."""
    _check_format(to)
    content, _kinds = _export(_core.open_bytes(bytes(data)), to, _Options(rich, font_map, include_hidden))
    return content


def _new_record(name: str | None) -> dict[str, Any]:
    return {
        "input": name,
        "output": None,
        "status": "failed",
        "error_class": None,
        "error": None,
        "degradations": [],
        "slides": None,
        "seconds": 0.0,
    }


def _fail(record: dict[str, Any], error: BaseException) -> None:
    record["status"] = "failed"
    record["error_class"] = type(error).__name__
    # An OSError's str() repeats errno; its strerror and file read better.
    if isinstance(error, OSError) and error.strerror:
        record["error"] = error.strerror if error.filename is None else f"{error.strerror}: {error.filename}"
    else:
        record["error"] = str(error)


def failed_record(name: str | None, error: BaseException) -> dict[str, Any]:
    """The record, "content" included, of a deck that could not even be
    handed to the converter (a null row, an item of the wrong type)."""
    record = _new_record(name)
    _fail(record, error)
    record["content"] = None
    return record


def _open_file(path: str | os.PathLike[str]) -> _core.Presentation:
    # A pipe or a device named like a deck would block or never end.
    if not stat.S_ISREG(os.stat(path).st_mode):
        raise OSError(errno.EINVAL, "not a regular file", os.fsdecode(path))
    return _core.open(path)


def convert_record(
    source: bytes | str | os.PathLike[str],
    to: str = "md",
    *,
    name: str | None = None,
    rich: bool = False,
    font_map: dict[str, str] | None = None,
    include_hidden: bool = True,
) -> dict[str, Any]:
    """Convert one deck, given as its bytes or its path, into a record that
    never raises for the deck's sake: the keys of a report line plus
    "content" (str for md and txt, bytes for pdf; None when it failed).
    `name` is the record's "input" (default: the path, or None for bytes)."""
    _check_format(to)
    if name is None and not isinstance(source, (bytes, bytearray, memoryview)):
        name = os.fsdecode(source)
    record = _new_record(name)
    record["content"] = None

    def keep(content: str | bytes) -> None:
        record["content"] = content

    options = _Options(rich, font_map, include_hidden)
    if isinstance(source, (bytes, bytearray, memoryview)):
        data = bytes(source)
        return _fill(record, lambda: _core.open_bytes(data), to, options, keep)
    return _fill(record, lambda: _open_file(source), to, options, keep)


def _fill(
    record: dict[str, Any],
    open_deck: Callable[[], _core.Presentation],
    to: str,
    options: _Options,
    deliver: Callable[[str | bytes], None],
) -> dict[str, Any]:
    """Convert the deck `open_deck` returns, hand the content to `deliver`
    and complete `record`; a failure at any step becomes the record's."""
    started = time.perf_counter()
    try:
        deck = open_deck()
        record["slides"] = deck.slide_count
        content, record["degradations"] = _export(deck, to, options)
        del deck  # the model's memory goes before the output is written
        deliver(content)
        record["status"] = "converted"
    except Exception as error:  # any failure belongs in the deck's record
        _fail(record, error)
    record["seconds"] = time.perf_counter() - started
    return record


# --- Batches of files -------------------------------------------------------


def _is_deck_name(name: str) -> bool:
    return name.lower().endswith(".pptx") and not name.startswith("~$")


def _walk(root: Path) -> Iterator[Path]:
    """The .pptx files under `root` in a stable order, following directory
    links once each, so a link loop ends instead of recursing forever."""
    seen: set[tuple[int, int]] = set()
    pending = [root]
    while pending:
        folder = pending.pop()
        try:
            info = folder.stat()
        except OSError:
            continue
        key = (info.st_dev, info.st_ino)
        if key in seen:
            continue
        seen.add(key)
        try:
            entries = sorted(os.scandir(folder), key=lambda entry: entry.name)
        except OSError:
            continue
        folders = []
        for entry in entries:
            try:
                is_folder = entry.is_dir()
            except OSError:
                is_folder = False
            if is_folder:
                folders.append(Path(entry.path))
            elif _is_deck_name(entry.name):
                # A broken link or a link loop named like a deck is still
                # a deck the caller asked for: it gets its failed record.
                yield Path(entry.path)
        pending.extend(reversed(folders))


def find_decks(
    inputs: Iterable[str | os.PathLike[str]],
) -> Iterator[tuple[str | os.PathLike[str], Path | None]]:
    """Each deck the inputs name, with the folder it was found in: folders
    are walked for .pptx files, anything else is a deck as given (folder
    None), whether or not it exists."""
    for given in inputs:
        root = Path(given)
        if root.is_dir():
            for deck in _walk(root):
                yield deck, root
        else:
            yield given, None


def plan(inputs: Iterable[str | os.PathLike[str]], to: str, out_dir: str | os.PathLike[str]) -> Iterator[tuple[Path, Path]]:
    """(input, output) pairs: a file input lands in `out_dir` under its own
    name, a folder's decks under their path relative to the folder."""
    suffix = FORMATS[_check_format(to)]
    out = Path(out_dir)
    for deck, folder in find_decks(inputs):
        source = Path(deck)
        relative = source.relative_to(folder) if folder is not None else Path(source.name)
        yield source, (out / relative).with_suffix(suffix)


@functools.cache
def _umask() -> int:
    # Read, not set and restored: os.umask changes the whole process, and a
    # thread creating a folder meanwhile would get the wrong permissions.
    try:
        with open("/proc/self/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("Umask:"):
                    return int(line.split()[1], 8)
    except (OSError, ValueError):
        pass
    umask = os.umask(0o022)
    os.umask(umask)
    return umask


def write_atomically(path: Path, content: str | bytes) -> None:
    """Write through a temporary file in the same folder, then rename it:
    a reader, or an interrupted run, never sees a half-written file."""
    path.parent.mkdir(parents=True, exist_ok=True)
    data = content.encode("utf-8") if isinstance(content, str) else content
    handle, temporary = tempfile.mkstemp(dir=path.parent, prefix=f".{path.name}.", suffix=".part")
    try:
        with os.fdopen(handle, "wb") as stream:
            stream.write(data)
        # mkstemp creates the file readable by its owner only; give the
        # output the permissions any new file would get.
        os.chmod(temporary, 0o666 & ~_umask())
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


def _exists(path: Path) -> bool:
    try:
        return stat.S_ISREG(path.stat().st_mode)
    except OSError:
        return False


def _convert_file(
    source: Path,
    output: Path,
    to: str,
    force: bool,
    options: _Options,
    claimed: bool,
) -> dict[str, Any]:
    record = _new_record(os.fsdecode(source))
    record["output"] = os.fsdecode(output)
    if claimed:
        record["error_class"] = "ValueError"
        record["error"] = "another input converts to the same output"
        return record
    if not force and _exists(output):
        record["status"] = "skipped"
        return record
    return _fill(record, lambda: _open_file(source), to, options, lambda content: write_atomically(output, content))


def default_jobs() -> int:
    """The CPUs this process may run on (an affinity mask or a container's
    CPU set can allow fewer than the machine has)."""
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def convert_many(
    paths: Iterable[str | os.PathLike[str]],
    to: str = "md",
    out_dir: str | os.PathLike[str] = ".",
    jobs: int | None = None,
    *,
    force: bool = False,
    rich: bool = False,
    font_map: dict[str, str] | None = None,
    include_hidden: bool = True,
) -> Iterator[dict[str, Any]]:
    """Convert every deck in `paths` (files, and folders walked for .pptx)
    into `out_dir`, mirroring each folder's tree, on `jobs` threads (default:
    the CPU count).  Yields one record per deck as it finishes: input,
    output, status ("converted", "skipped" or "failed"), error_class,
    error, degradations, slides, seconds.  Existing outputs are skipped
    unless `force`; outputs are written atomically.  `include_hidden=False`
    leaves hidden slides out of PDF outputs.  Closing the generator
    early waits for the decks in flight and starts no others."""
    _check_format(to)
    workers = jobs if jobs is not None else default_jobs()
    if workers < 1:
        raise ValueError(f"jobs must be at least 1, got {workers}")
    options = _Options(rich, font_map, include_hidden)
    pairs = plan(paths, to, out_dir)
    claimed: set[Path] = set()
    # A bounded window of decks in flight keeps memory flat however long
    # the list is.
    window = 2 * workers
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers, thread_name_prefix="deckforge-convert") as pool:
        in_flight: list[concurrent.futures.Future[dict[str, Any]]] = []
        try:
            for source, output in pairs:
                key = Path(os.path.abspath(output))
                taken = key in claimed
                claimed.add(key)
                in_flight.append(pool.submit(_convert_file, source, output, to, force, options, taken))
                if len(in_flight) >= window:
                    yield from _take_finished(in_flight)
            while in_flight:
                yield from _take_finished(in_flight)
        except KeyboardInterrupt:
            # Start nothing more, report the decks already running once
            # they finish (their outputs are whole files or nothing), then
            # let the interrupt through.
            for future in in_flight:
                future.cancel()
            for future in in_flight:
                if not future.cancelled():
                    yield future.result()
            in_flight.clear()
            raise
        finally:
            # A generator closed early drops the decks not started yet.
            for future in in_flight:
                future.cancel()


def _take_finished(in_flight: list[concurrent.futures.Future[dict[str, Any]]]) -> Iterator[dict[str, Any]]:
    """Wait for at least one deck, then hand out every finished one."""
    done, _pending = concurrent.futures.wait(in_flight, return_when=concurrent.futures.FIRST_COMPLETED)
    finished = [future for future in in_flight if future in done]
    in_flight[:] = [future for future in in_flight if future not in done]
    for future in finished:
        yield future.result()
