"""EMF and WMF pictures are drawn as vectors in the exported PDF: their
shapes are paths on the page, their text is text a reader can select, and
the page shows them where the picture's frame is."""

from __future__ import annotations

import re
import subprocess
import sys
import warnings
from pathlib import Path

import pytest

import deckforge
from pptx_builder import REL_IMAGE, SlideDef, build_deck, pic
from test_pdf_paints import first_page

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "bench"))
from real_decks import metafile  # noqa: E402

pikepdf = pytest.importorskip("pikepdf")

DPI = 72
EMU_PER_PIXEL = 914400 // DPI
# Five inches by an inch and a third, the logo's own proportions.
BOX = (914400, 914400, 4572000, 1219200)


def deck_with(name: str, data: bytes) -> bytes:
    rels = [("rIdArt", REL_IMAGE, f"../media/{name}")]
    return build_deck([SlideDef(layout=None, shapes=[pic("rIdArt", BOX)], rels=rels)], media={name: data})


def page_text(pdf: Path) -> str:
    return subprocess.run(["pdftotext", "-enc", "UTF-8", str(pdf), "-"], check=True,
                          capture_output=True).stdout.decode("utf-8")


@pytest.mark.parametrize("fmt", ["emf", "wmf"])
def test_metafile_picture_is_drawn_as_vectors_with_its_text(tmp_path, fmt):
    data = metafile.clip_art("logo", fmt, 1)  # a star badge, a wordmark, a hatched band, a small bitmap
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        pdf = tmp_path / "deck.pdf"
        deckforge.open_bytes(deck_with(f"logo.{fmt}", data)).save_pdf(pdf)
    messages = [str(w.message) for w in caught]
    # Drawn, not dropped as an image no decoder knows, and nothing left out.
    assert not any("image dropped" in m or "metafile-" in m for m in messages), messages

    # The wordmark is text, not pixels.
    assert "Contoso" in page_text(pdf)
    with pikepdf.open(pdf) as document:
        page = document.pages[0]
        content = page.Contents.read_bytes() if not isinstance(page.Contents, pikepdf.Array) else b"".join(
            part.read_bytes() for part in page.Contents)
    # Filled and stroked paths.
    operators = set(re.findall(rb"^(f\*?|B\*?|S)$", content, re.M))
    assert operators & {b"f", b"f*", b"B", b"B*"} and operators & {b"S", b"B", b"B*"}, operators

    # Ink inside the picture's box, none outside it.
    page_image = first_page(pdf, DPI)
    x0, y0 = BOX[0] // EMU_PER_PIXEL, BOX[1] // EMU_PER_PIXEL
    x1, y1 = (BOX[0] + BOX[2]) // EMU_PER_PIXEL, (BOX[1] + BOX[3]) // EMU_PER_PIXEL
    inked = [(x, y) for y in range(0, page_image.height, 2) for x in range(0, page_image.width, 2)
             if sum(page_image.getpixel((x, y))) < 600]
    assert len(inked) > 200
    assert all(x0 - 2 <= x <= x1 + 2 and y0 - 2 <= y <= y1 + 2 for x, y in inked)
