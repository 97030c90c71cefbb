"""Rewriting a written package with fixed entry timestamps, so that the same
plan always gives the same bytes."""

from __future__ import annotations

import zipfile
from pathlib import Path
from typing import IO, Callable


def repack(source: Path | IO[bytes], target: Path, store: Callable[[str], bool] = lambda name: False) -> None:
    """Copy every entry of `source` to `target`, keeping its compression
    unless `store(name)` asks for it to be stored uncompressed."""
    with zipfile.ZipFile(source) as packed, zipfile.ZipFile(target, "w") as out:
        for info in packed.infolist():
            compression = zipfile.ZIP_STORED if store(info.filename) else info.compress_type
            out.writestr(zipfile.ZipInfo(info.filename), packed.read(info), compression)
