"""Compound lines, gradient lines and table borders as a person sees them in
the exported PDF: colours sampled across and along lines on the page
rasterised by poppler, plus the file checked by qpdf and exported twice to
the same bytes."""

from __future__ import annotations

import subprocess

import pytest

from pptx_builder import SlideDef, build_deck, cell, connector, shape, table
from test_pdf_paints import RED_TO_BLUE, export, first_page, near

DPI = 144
EMU_PER_POINT = 12700
RED, BLUE, WHITE = (255, 0, 0), (0, 0, 255), (255, 255, 255)
# A 5 x 3 inch box an inch from the corner: its top edge runs along y = 72 pt.
BOX = (914400, 914400, 4572000, 2743200)
TOP_PT, MID_X_PT = 72, 72 + 180


def colour_at_pt(page, x_pt: float, y_pt: float) -> tuple[int, int, int]:
    return page.getpixel((round(x_pt * DPI / 72), round(y_pt * DPI / 72)))


def outlined_box(compound: str, width_pt: int, rgb: str = "FF0000") -> str:
    ln = (f'<a:ln w="{width_pt * EMU_PER_POINT}" cmpd="{compound}"><a:solidFill><a:srgbClr val="{rgb}"/>'
          "</a:solidFill></a:ln>")
    return shape(None, rect=BOX, geometry="rect", fill="<a:noFill/>", ln=ln)


# Probes across the box's top edge: the distance out from the edge in points
# (negative inwards) and whether the line inks there.
@pytest.mark.parametrize(
    "compound, width_pt, probes",
    [
        ("sng", 24, [(8, True), (0, True), (-8, True)]),
        ("dbl", 24, [(8, True), (0, False), (-8, True)]),
        # Thin, thick, thin: 5, 5, 10, 5, 5 pt with the gaps.
        ("tri", 30, [(12.5, True), (7.5, False), (0, True), (-7.5, False), (-12.5, True)]),
        # Thick 12 pt, gap 4 pt, thin 8 pt: the thick line outside the shape.
        ("thickThin", 24, [(8, True), (2, True), (-2, False), (-8, True)]),
        ("thinThick", 24, [(8, True), (2, False), (-2, True), (-8, True)]),
    ],
)
def test_compound_lines_are_bands_across_the_width(tmp_path, compound, width_pt, probes):
    page = first_page(export(build_deck([SlideDef(layout=None, shapes=[outlined_box(compound, width_pt)])]),
                             tmp_path / "deck.pdf"), DPI)
    for out, inks in probes:
        seen = colour_at_pt(page, MID_X_PT, TOP_PT - out)
        assert near(seen, RED if inks else WHITE), (compound, out, seen)


def test_gradient_line_runs_from_its_first_colour_to_its_last(tmp_path):
    ln = f'<a:ln w="{12 * EMU_PER_POINT}"><a:gradFill>{RED_TO_BLUE}<a:lin ang="0" scaled="0"/></a:gradFill></a:ln>'
    drawn = connector((914400, 3657600, 4572000, 0), ln=ln)  # from 72 pt to 432 pt along y = 288 pt
    page = first_page(export(build_deck([SlideDef(layout=None, shapes=[drawn])]), tmp_path / "deck.pdf"), DPI)
    assert near(colour_at_pt(page, 80, 288), RED), colour_at_pt(page, 80, 288)
    assert near(colour_at_pt(page, 424, 288), BLUE), colour_at_pt(page, 424, 288)
    assert near(colour_at_pt(page, 252, 300), WHITE), "nothing past the line's width"


def test_arrowheads_take_the_lines_gradient(tmp_path):
    ln = (f'<a:ln w="{12 * EMU_PER_POINT}"><a:gradFill>{RED_TO_BLUE}<a:lin ang="0" scaled="0"/></a:gradFill>'
          '<a:headEnd type="triangle"/><a:tailEnd type="arrow"/></a:ln>')
    drawn = connector((914400, 3657600, 4572000, 0), ln=ln)  # from 72 pt to 432 pt along y = 288 pt
    page = first_page(export(build_deck([SlideDef(layout=None, shapes=[drawn])]), tmp_path / "deck.pdf"), DPI)
    # Inside each head, off the line's own width: red at the start, blue at the end.
    head, tail = colour_at_pt(page, 82, 290), colour_at_pt(page, 424, 296)
    assert near(head, RED) and near(tail, BLUE), (head, tail)


def _bordered_table() -> str:
    # A 6 pt dashed top border: dashes 4 and gaps 3 widths long.
    border = ('<a:lnT w="76200"><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill><a:prstDash val="dash"/></a:lnT>'
              '<a:lnB w="76200" cmpd="dbl"><a:solidFill><a:srgbClr val="0000FF"/></a:solidFill></a:lnB>')
    one = cell("").replace("<a:tcPr/>", f"<a:tcPr>{border}<a:noFill/></a:tcPr>")
    return table([[one]], col_widths=[4572000], heights=[914400], rect=(914400, 914400, 4572000, 914400))


def test_table_borders_keep_their_dashes_and_bands(tmp_path):
    page = first_page(export(build_deck([SlideDef(layout=None, shapes=[_bordered_table()])]), tmp_path / "deck.pdf"),
                      DPI)
    along_top = [colour_at_pt(page, x, 72) for x in range(80, 280, 2)]
    assert any(near(c, RED) for c in along_top) and any(near(c, WHITE) for c in along_top), along_top
    # The bottom edge at y = 144 pt: blue, white, blue across its 6 points.
    across_bottom = [colour_at_pt(page, 252, 144 + d) for d in (-2, 0, 2)]
    assert [near(c, BLUE) for c in across_bottom] == [True, False, True], across_bottom


def test_masked_lines_are_shared_sound_and_repeatable(tmp_path):
    shapes = [outlined_box("dbl", 12), outlined_box("dbl", 12, "00FF00"), _bordered_table()]
    deck = build_deck([SlideDef(layout=None, shapes=shapes), SlideDef(layout=None, shapes=shapes)])
    first, second = export(deck, tmp_path / "one.pdf"), export(deck, tmp_path / "two.pdf")
    assert first.read_bytes() == second.read_bytes()
    check = subprocess.run(["qpdf", "--check", str(first)], capture_output=True, text=True)
    assert check.returncode == 0 and "WARNING" not in check.stdout + check.stderr, check.stdout + check.stderr
    # The two boxes' lines share one mask, the table's double border has its own.
    assert first.read_bytes().count(b"/S /Luminosity") == 2
