"""Generate the benchmark decks with python-pptx.

Each deck has N slides; every slide holds a title text box, a body text box
with a few paragraphs, a 4 x 3 table and a picture (one of eight small PNGs,
so the package has several media files).  Decks are written to bench/.decks
(ignored by git; DECKFORGE_BENCH_CACHE or --cache-dir choose another folder)
and reused while they exist.

Usage: python bench/make_decks.py [--sizes 10 100 1000] [--cache-dir DIR]
"""

from __future__ import annotations

import argparse
import io
import os
import struct
import sys
import time
import zlib
from pathlib import Path

DEFAULT_SIZES = (10, 100, 1000)
# Bump when the deck contents change so stale cached files are not reused.
DECK_REVISION = 1


def default_cache_dir() -> Path:
    env = os.environ.get("DECKFORGE_BENCH_CACHE")
    return Path(env) if env else Path(__file__).resolve().parent / ".decks"


def deck_path(cache_dir: Path, slides: int) -> Path:
    return cache_dir / f"bench-{slides}-slides-r{DECK_REVISION}.pptx"


def _png(seed: int, width: int = 48, height: int = 32) -> bytes:
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows += bytes(((x * 5 + seed * 31) % 256, (y * 7 + seed * 17) % 256, (seed * 53) % 256))

    def chunk(kind: bytes, payload: bytes) -> bytes:
        crc = zlib.crc32(kind + payload) & 0xFFFFFFFF
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", crc)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows))) + chunk(b"IEND", b"")


def build_deck(slides: int, target: Path) -> None:
    from pptx import Presentation
    from pptx.util import Emu, Inches, Pt

    prs = Presentation()
    prs.slide_width, prs.slide_height = Emu(12192000), Emu(6858000)
    blank = prs.slide_layouts[6]
    pictures = [_png(seed) for seed in range(8)]
    for i in range(slides):
        slide = prs.slides.add_slide(blank)
        title = slide.shapes.add_textbox(Inches(0.5), Inches(0.3), Inches(12), Inches(0.9)).text_frame
        title.text = f"Slide {i + 1}: status report"
        title.paragraphs[0].runs[0].font.size = Pt(32)
        body = slide.shapes.add_textbox(Inches(0.5), Inches(1.4), Inches(6), Inches(3)).text_frame
        body.text = "Summary of the period"
        for line in ("Orders are up on last month", "Two releases shipped", f"Open items: {i % 17}"):
            body.add_paragraph().text = line
        table = slide.shapes.add_table(4, 3, Inches(0.5), Inches(4.6), Inches(6), Inches(2)).table
        for r in range(4):
            for c in range(3):
                table.cell(r, c).text = "Metric" if r == 0 else f"{r * 10 + c + i}"
        slide.shapes.add_picture(io.BytesIO(pictures[i % len(pictures)]), Inches(7.2), Inches(1.4), width=Inches(5))
    target.parent.mkdir(parents=True, exist_ok=True)
    partial = target.with_suffix(".tmp")
    prs.save(str(partial))
    partial.replace(target)


def ensure_decks(sizes=DEFAULT_SIZES, cache_dir: Path | None = None, log=print) -> dict[int, Path]:
    """Paths of the decks for `sizes`, generating the missing ones."""
    cache_dir = cache_dir or default_cache_dir()
    paths = {}
    for n in sizes:
        path = deck_path(cache_dir, n)
        if not path.exists():
            start = time.perf_counter()
            build_deck(n, path)
            log(f"generated {path} ({path.stat().st_size // 1024} KiB) in {time.perf_counter() - start:.1f} s")
        paths[n] = path
    return paths


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=list(DEFAULT_SIZES))
    parser.add_argument("--cache-dir", type=Path, default=None)
    args = parser.parse_args(argv)
    for n, path in ensure_decks(args.sizes, args.cache_dir).items():
        print(f"{n:>6} slides: {path}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
