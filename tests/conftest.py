from __future__ import annotations

from pathlib import Path

import pytest

import deckforge
from pptx_builder import build_zip

SAMPLES = Path(__file__).resolve().parent.parent / "samples"


@pytest.fixture
def load():
    """Open a package given as bytes or as a dict of parts (zipped first)."""

    def _load(package):
        data = package if isinstance(package, bytes) else build_zip(package)
        return deckforge.open_bytes(data)

    return _load


@pytest.fixture
def write_pptx(tmp_path):
    """Write package bytes to a file under tmp_path and return its path."""

    def _write(data: bytes, name: str = "deck.pptx") -> Path:
        path = tmp_path / name
        path.write_bytes(data)
        return path

    return _write


@pytest.fixture
def sample_pptx() -> Path:
    path = SAMPLES / "sample.pptx"
    if not path.exists():
        pytest.skip("samples/sample.pptx has not been generated")
    return path
