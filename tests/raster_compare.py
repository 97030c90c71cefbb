"""Compare PDFs by their pictures and their text: poppler rasterises, NumPy scores.

`rasterise` turns every page of a PDF into a grey-level array with pdftoppm,
`ssim` scores two such pages with the structural similarity index (Wang et
al. 2004, a 7 x 7 uniform window, as scikit-image computes it by default),
and `text_coverage` says how much of one text the other holds.
"""

from __future__ import annotations

import collections
import subprocess
import tempfile
from pathlib import Path

import numpy as np

# The usual constants for 8-bit images: (k * dynamic range) squared.
_C1 = (0.01 * 255) ** 2
_C2 = (0.03 * 255) ** 2
WINDOW = 7


def _read_pgm(path: Path) -> np.ndarray:
    data = path.read_bytes()
    # Header: magic, width, height, maxval, each followed by white space.
    fields: list[bytes] = []
    at = 0
    while len(fields) < 4:
        while data[at : at + 1].isspace():
            at += 1
        start = at
        while not data[at : at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] != b"P5" or int(fields[3]) != 255:
        raise ValueError(f"{path}: not an 8-bit binary PGM")
    width, height = int(fields[1]), int(fields[2])
    pixels = np.frombuffer(data, dtype=np.uint8, count=width * height, offset=at + 1)
    return pixels.reshape(height, width)


def rasterise(pdf: Path, dpi: int = 50) -> list[np.ndarray]:
    """Every page of `pdf` as a grey-level array, in page order."""
    with tempfile.TemporaryDirectory() as tmp:
        prefix = Path(tmp) / "page"
        subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", str(pdf), str(prefix)], check=True,
                       capture_output=True)
        # pdftoppm pads page numbers to the width of the largest one.
        pages = sorted(Path(tmp).glob("page-*.pgm"), key=lambda p: int(p.stem.rsplit("-", 1)[1]))
        return [_read_pgm(page) for page in pages]


def _window_means(image: np.ndarray) -> np.ndarray:
    """Mean over every full WINDOW x WINDOW window, by summed-area table."""
    table = np.zeros((image.shape[0] + 1, image.shape[1] + 1))
    table[1:, 1:] = image.cumsum(0).cumsum(1)
    w = WINDOW
    sums = table[w:, w:] - table[:-w, w:] - table[w:, :-w] + table[:-w, :-w]
    return sums / (w * w)


def ssim(a: np.ndarray, b: np.ndarray) -> float:
    """Mean structural similarity of two grey-level pages.

    Pages whose sizes differ by rounding are compared over their common area.
    """
    height = min(a.shape[0], b.shape[0])
    width = min(a.shape[1], b.shape[1])
    if height < WINDOW or width < WINDOW:
        raise ValueError("pages too small to compare")
    x = a[:height, :width].astype(np.float64)
    y = b[:height, :width].astype(np.float64)
    mx, my = _window_means(x), _window_means(y)
    # Sample (co)variances over each window, as scikit-image does.
    n = WINDOW * WINDOW
    unbias = n / (n - 1)
    vx = (_window_means(x * x) - mx * mx) * unbias
    vy = (_window_means(y * y) - my * my) * unbias
    cxy = (_window_means(x * y) - mx * my) * unbias
    index = ((2 * mx * my + _C1) * (2 * cxy + _C2)) / ((mx * mx + my * my + _C1) * (vx + vy + _C2))
    return float(index.mean())


def page_texts(pdf: Path) -> list[str]:
    """The text of each page, as pdftotext extracts it."""
    result = subprocess.run(["pdftotext", "-enc", "UTF-8", str(pdf), "-"], check=True, capture_output=True)
    pages = result.stdout.decode("utf-8").split("\f")
    return pages[:-1] if pages and pages[-1] == "" else pages


def text_coverage(expected: str, found: str) -> float:
    """Share of the characters of `expected` (white space ignored, counted with
    repetition) that `found` also holds; 1.0 for nothing expected. Letter case
    is ignored: text set in capitals (cap="all") is still the same text."""
    want = collections.Counter(c for c in expected.upper() if not c.isspace())
    if not want:
        return 1.0
    have = collections.Counter(c for c in found.upper() if not c.isspace())
    return sum(min(count, have[c]) for c, count in want.items()) / sum(want.values())
