"""Tables as their table styles draw them: the built-in styles decks name
without defining, styles from the deck's tableStyles part, the table's flags
that switch parts on, and a cell's own fill and borders over the style's.
Each case asserts what a person sees on the rasterised page."""

from __future__ import annotations

import warnings
from pathlib import Path

import pytest

import deckforge
from pptx_builder import NS_A, URI_TABLE, XML_DECL, SlideDef, build_zip, deck_parts, graphic_frame, solid, tx_body
from raster_compare import rasterise

DPI = 40
EMU_PER_PIXEL = 914400 // DPI
MEDIUM_2_ACCENT_1 = "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}"
LEFT, TOP = 914400, 914400
COLUMN, ROW = 3048000, 457200  # two columns, four rows


def table_xml(style_id: str | None, flags: str, cells: dict[tuple[int, int], str] | None = None) -> str:
    """A 4 x 2 table of short texts; `cells` replaces the tcPr of given cells."""
    cells = cells or {}
    style = f"<a:tableStyleId>{style_id}</a:tableStyleId>" if style_id else ""
    rows = "".join(
        f'<a:tr h="{ROW}">'
        + "".join(
            f"<a:tc>{tx_body([f'<a:p><a:r><a:t>r{r}c{c}</a:t></a:r></a:p>'], tag='a:txBody')}"
            f"{cells.get((r, c), '<a:tcPr/>')}</a:tc>"
            for c in range(2)
        )
        + "</a:tr>"
        for r in range(4)
    )
    grid = f'<a:tblGrid><a:gridCol w="{COLUMN}"/><a:gridCol w="{COLUMN}"/></a:tblGrid>'
    return graphic_frame(URI_TABLE, (LEFT, TOP, 2 * COLUMN, 4 * ROW),
                         data=f"<a:tbl><a:tblPr {flags}>{style}</a:tblPr>{grid}{rows}</a:tbl>")


def render(tmp_path: Path, table: str, table_styles: str | None = None):
    parts = deck_parts([SlideDef(layout=1, shapes=[table])])
    if table_styles is not None:
        parts["ppt/tableStyles.xml"] = (XML_DECL + table_styles).encode()
    path = tmp_path / "deck.pdf"
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        deckforge.open_bytes(build_zip(parts)).save_pdf(path)
    (page,) = rasterise(path, DPI)
    return page, [str(w.message) for w in caught]


def grey(page, row: int, column: int, x_in_cell: int = COLUMN * 9 // 10) -> int:
    """The grey level near the right of a cell, away from its text."""
    return int(page[(TOP + row * ROW + ROW // 2) // EMU_PER_PIXEL, (LEFT + column * COLUMN + x_in_cell) // EMU_PER_PIXEL])


def brightest_in_text(page, row: int) -> int:
    """The brightest point where a cell's text sits."""
    y0, y1 = (TOP + row * ROW) // EMU_PER_PIXEL + 2, (TOP + (row + 1) * ROW) // EMU_PER_PIXEL - 2
    x0, x1 = LEFT // EMU_PER_PIXEL + 2, (LEFT + COLUMN // 3) // EMU_PER_PIXEL
    return int(page[y0:y1, x0:x1].max())


ACCENT_1 = range(95, 125)  # 4472C4, grey about 109
TINT_40 = range(180, 215)  # the first band
TINT_20 = range(215, 240)  # the whole table, the second band
WHITE = range(250, 256)


def test_medium_style_2_header_and_banded_rows(tmp_path):
    page, messages = render(tmp_path, table_xml(MEDIUM_2_ACCENT_1, 'firstRow="1" bandRow="1"'))
    assert grey(page, 0, 0) in ACCENT_1 and grey(page, 0, 1) in ACCENT_1
    assert brightest_in_text(page, 0) >= 240, "the header's text is white"
    assert [grey(page, r, 1) in band for r, band in [(1, TINT_40), (2, TINT_20), (3, TINT_40)]] == [True] * 3
    assert not any("table-style" in m for m in messages)


def test_the_header_text_is_bold(tmp_path):
    pikepdf = pytest.importorskip("pikepdf")
    path = tmp_path / "deck.pdf"
    parts = deck_parts([SlideDef(layout=1, shapes=[table_xml(MEDIUM_2_ACCENT_1, 'firstRow="1"')])])
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        deckforge.open_bytes(build_zip(parts)).save_pdf(path)
    with pikepdf.open(path) as pdf:
        fonts = [str(font.get("/BaseFont", "")) for font in pdf.pages[0].Resources.Font.values()]
    assert any("Bold" in name for name in fonts), fonts
    assert any("Bold" not in name for name in fonts), fonts


RED = '<a:tcPr><a:solidFill><a:srgbClr val="FF0000"/></a:solidFill></a:tcPr>'
DIAGONAL = '<a:tcPr><a:lnTlToBr w="76200"><a:solidFill><a:srgbClr val="000000"/></a:solidFill></a:lnTlToBr></a:tcPr>'
OWN_STYLE = (
    f'<a:tblStyleLst xmlns:a="{NS_A}" def="{{MINE}}"><a:tblStyle styleId="{{MINE}}" styleName="Mine">'
    f'<a:wholeTbl><a:tcStyle><a:tcBdr/><a:fill>{solid("00FF00")}</a:fill></a:tcStyle></a:wholeTbl>'
    '<a:band2H><a:tcStyle><a:tcBdr><a:tl2br><a:ln w="76200"><a:solidFill><a:srgbClr val="000000"/></a:solidFill>'
    "</a:ln></a:tl2br></a:tcBdr></a:tcStyle></a:band2H></a:tblStyle></a:tblStyleLst>"
)


@pytest.mark.parametrize(
    "case, table, styles, expect",
    [
        ("a cell's own fill wins over the header's", table_xml(MEDIUM_2_ACCENT_1, 'firstRow="1"', {(0, 1): RED}), None,
         {(0, 0): ACCENT_1, (0, 1): range(66, 86)}),
        ("no flags: every cell takes the whole table's fill", table_xml(MEDIUM_2_ACCENT_1, ""), None,
         {(0, 0): TINT_20, (3, 1): TINT_20}),
        ("a style from the deck's tableStyles part", table_xml("{MINE}", ""), OWN_STYLE,
         {(0, 0): range(140, 160), (2, 1): range(140, 160)}),
        ("an unknown style draws the cells bare", table_xml("{00000000-0000-0000-0000-000000000000}", 'firstRow="1"'),
         None, {(0, 0): WHITE, (1, 1): WHITE}),
    ],
)
def test_what_the_style_paints(tmp_path, case, table, styles, expect):
    page, messages = render(tmp_path, table, styles)
    for (row, column), levels in expect.items():
        assert grey(page, row, column) in levels, (case, row, column, grey(page, row, column))
    assert any("table-style" in m for m in messages) == case.startswith("an unknown"), messages


@pytest.mark.parametrize(
    "case, table, styles",
    [
        ("the cell's own diagonal", table_xml(None, "", {(1, 1): DIAGONAL}), None),
        ("the style's diagonal on the second band", table_xml("{MINE}", 'bandRow="1"'), OWN_STYLE),
    ],
)
def test_diagonal_borders(tmp_path, case, table, styles):
    page, _ = render(tmp_path, table, styles)
    # Row 1's box runs from its top-left to its bottom-right corner: a point a
    # quarter along the diagonal is dark, the same point's mirror is not.
    x = COLUMN // 4
    y = TOP + ROW + ROW // 4
    on = int(page[y // EMU_PER_PIXEL, (LEFT + COLUMN + x) // EMU_PER_PIXEL])
    off = int(page[(TOP + ROW + 3 * ROW // 4) // EMU_PER_PIXEL, (LEFT + COLUMN + x) // EMU_PER_PIXEL])
    assert on < 100 < off, (case, on, off)
