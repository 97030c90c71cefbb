"""Gradient text fills and text shadows as a person sees them in the
exported PDF: the colours of the glyphs on the page rasterised by poppler."""

from __future__ import annotations

import shutil
import subprocess

import pytest

from pptx_builder import SlideDef, build_deck, shape
from test_pdf_paints import export, first_page

pikepdf = pytest.importorskip("pikepdf")
pytestmark = pytest.mark.skipif(shutil.which("pdftoppm") is None or shutil.which("qpdf") is None,
                                reason="needs poppler-utils and qpdf")

BOX = (457200, 457200, 8229600, 1828800)  # wide and low, half an inch from the corner
RED_TO_BLUE = ('<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs>'
               '<a:gs pos="100000"><a:srgbClr val="0000FF"/></a:gs></a:gsLst><a:lin ang="0" scaled="0"/></a:gradFill>')
BLACK_SHADOW = ('<a:effectLst><a:outerShdw dist="76200" dir="2700000"><a:srgbClr val="000000"/></a:outerShdw>'
                "</a:effectLst>")


def run(text: str, properties: str = "") -> str:
    return f'<a:p><a:r><a:rPr lang="en-US" sz="8000" b="1">{properties}</a:rPr><a:t>{text}</a:t></a:r></a:p>'


def inked(page, x0: int, x1: int) -> list[tuple[int, int, int]]:
    """The pixels between columns x0 and x1 that are not white."""
    return [colour for x in range(x0, x1) for y in range(page.size[1])
            if sum(colour := page.getpixel((x, y))) < 600]


def mean(colours):
    return tuple(sum(c[i] for c in colours) / len(colours) for i in range(3))


def test_gradient_text_runs_across_its_frame(tmp_path):
    # Letters across the whole frame, red at its left end and blue at its right.
    text = shape([run("MMMMMMMMMMMM", RED_TO_BLUE)], rect=BOX, body_pr='<a:bodyPr wrap="none"/>')
    page = first_page(export(build_deck([SlideDef(layout=None, shapes=[text])]), tmp_path / "deck.pdf"))
    width = page.size[0]
    left, right = mean(inked(page, 0, width // 4)), mean(inked(page, width // 2, width))
    assert left[0] > 2 * left[2] and right[2] > 2 * right[0], (left, right)


@pytest.mark.parametrize(
    "case, text, shadowed",
    [
        ("the run's own shadow", shape([run("Shadow", f'<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>'
                                                      f"{BLACK_SHADOW}")], rect=BOX), True),
        # A shape that paints nothing casts its shadow from its text.
        ("a bare shape's shadow", shape([run("Shadow", '<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>')],
                                        sp_pr=f'<a:xfrm><a:off x="{BOX[0]}" y="{BOX[1]}"/><a:ext cx="{BOX[2]}" '
                                              f'cy="{BOX[3]}"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/>'
                                              f"</a:prstGeom><a:noFill/>{BLACK_SHADOW}"), True),
        ("no shadow", shape([run("Shadow", '<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>')], rect=BOX), False),
    ],
)
def test_text_shadows_are_drawn_behind_the_glyphs(tmp_path, case, text, shadowed):
    page = first_page(export(build_deck([SlideDef(layout=None, shapes=[text])]), tmp_path / "deck.pdf"))
    dark = [c for c in inked(page, 0, page.size[0]) if max(c) < 80]
    reds = [c for c in inked(page, 0, page.size[0]) if c[0] > 200 and c[1] < 80]
    assert reds, case
    assert bool(dark) == shadowed, case


def test_painted_text_is_sound_and_repeatable(tmp_path):
    half = RED_TO_BLUE.replace('<a:srgbClr val="0000FF"/>', '<a:srgbClr val="0000FF"><a:alpha val="50000"/></a:srgbClr>')
    shadow = BLACK_SHADOW.replace('<a:srgbClr val="000000"/>',
                                  '<a:srgbClr val="000000"><a:alpha val="40000"/></a:srgbClr>')
    deck = build_deck([SlideDef(layout=None, shapes=[shape([run("Paint", half + shadow)], rect=BOX)])] * 2)
    first, second = export(deck, tmp_path / "one.pdf"), export(deck, tmp_path / "two.pdf")
    assert first.read_bytes() == second.read_bytes()
    check = subprocess.run(["qpdf", "--check", str(first)], capture_output=True, text=True)
    assert check.returncode == 0 and "WARNING" not in check.stdout + check.stderr, check.stdout + check.stderr
    with pikepdf.open(first) as pdf:
        for page in pdf.pages:
            resources = page.Resources
            assert "/Sh0" in resources.Shading and len(resources.ExtGState) >= 2
