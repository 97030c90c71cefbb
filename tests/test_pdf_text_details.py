"""The text details real decks use, as the exported PDF shows them.

Each case is a small deck and what a reader of its PDF would see: words and
where they stand (pdftotext's boxes, top-down points) and how they are drawn
(the content stream's text sizes, baselines and colours, and its lines).
"""

from __future__ import annotations

import re
import shutil
import subprocess
import tempfile
import warnings
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable

import pytest

import deckforge
from pptx_builder import SlideDef, build_deck, fld, one_slide, para, run, shape

pikepdf = pytest.importorskip("pikepdf")
if shutil.which("pdftotext") is None:
    pytest.skip("pdftotext (poppler-utils) is not installed", allow_module_level=True)

# A wide text box one inch in from the top-left corner: its text starts at
# 72 + 7.2 pt (the default left inset) and 72 + 3.6 pt.
X, Y = 914400, 914400
BOX = (X, Y, 6096000, 1828800)
TEXT_LEFT = 72 + 7.2
FACE = "Liberation Sans"


def r(text: str, attrs: str = "", inner: str = "") -> str:
    """A run in the compiled-in sans face with raw rPr attributes and children."""
    return (f'<a:r><a:rPr lang="en-US"{attrs}>{inner}<a:latin typeface="{FACE}"/></a:rPr>'
            f"<a:t>{text}</a:t></a:r>")


def box(*paragraphs: str, rect=BOX, body_pr: str = "<a:bodyPr/>") -> str:
    return shape(list(paragraphs), rect=rect, body_pr=body_pr)


@dataclass
class Word:
    text: str
    x0: float
    y0: float
    x1: float
    y1: float


@dataclass
class Shown:
    """One text item of the content stream, in PDF space (y up)."""

    x: float
    y: float
    size: float
    fill: tuple[float, ...]
    spacing: float


@dataclass
class Rule:
    x0: float
    y: float
    x1: float
    stroke: tuple[float, ...]


@dataclass
class Page:
    words: list[Word]
    text: str
    # The content stream as (operator, numeric operands), and what it draws.
    ops: list[tuple[str, list[float]]] = field(default_factory=list)
    shown: list[Shown] = field(default_factory=list)
    rules: list[Rule] = field(default_factory=list)

    def word(self, text: str) -> Word:
        found = [w for w in self.words if w.text == text]
        assert found, f"{text!r} not among {[w.text for w in self.words]}"
        return found[0]


def _words(pdf: Path) -> list[list[Word]]:
    out = subprocess.run(["pdftotext", "-bbox", str(pdf), "-"], check=True, capture_output=True).stdout.decode()
    pages = []
    for page in re.findall(r"<page .*?</page>", out, re.S):
        pages.append([
            Word(m[4], float(m[0]), float(m[1]), float(m[2]), float(m[3]))
            for m in re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>',
                                page)
        ])
    return pages


def _number(value) -> bool:
    try:
        float(value)
        return True
    except (TypeError, ValueError):
        return False


def _page(pdf: pikepdf.Pdf, index: int, words: list[Word], text: str) -> Page:
    page = Page(words, text)
    fill = stroke = (0.0, 0.0, 0.0)
    size = spacing = 0.0
    start = None
    for operands, operator in pikepdf.parse_content_stream(pdf.pages[index]):
        op, values = str(operator), [float(v) for v in operands if _number(v)]
        page.ops.append((op, values))
        if op == "rg":
            fill = tuple(values)
        elif op == "RG":
            stroke = tuple(values)
        elif op == "Tf":
            size = values[-1]
        elif op == "Tc":
            spacing = values[0]
        elif op == "Tm":
            page.shown.append(Shown(values[4], values[5], size, fill, spacing))
        elif op == "m":
            start = values
        elif op == "l" and start is not None:
            page.rules.append(Rule(min(start[0], values[0]), start[1], max(start[0], values[0]), stroke))
    return page


def export(data: bytes) -> tuple[list[Page], deckforge.Presentation]:
    deck = deckforge.open_bytes(data)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        pdf_bytes = deck.to_pdf()
    with tempfile.TemporaryDirectory() as tmp:
        path = Path(tmp) / "deck.pdf"
        path.write_bytes(pdf_bytes)
        words = _words(path)
        texts = subprocess.run(["pdftotext", "-layout", str(path), "-"], check=True,
                               capture_output=True).stdout.decode().split("\f")
        with pikepdf.open(path) as pdf:
            pages = [_page(pdf, i, page_words, texts[i]) for i, page_words in enumerate(words)]
    return pages, deck


# ---------------------------------------------------------------------------
# The cases: a deck and what its first page (or every page) must show
# ---------------------------------------------------------------------------


def _all_caps(pages, deck):
    assert "HELLO WORLD" in pages[0].text
    assert "Hello" not in pages[0].text
    # The model keeps the letters as written: the text export is unchanged.
    assert "Hello world" in deck.to_text()


def _superscript(pages, deck):
    sizes = sorted({round(s.size, 3) for s in pages[0].shown})
    assert sizes == [16, 24], "the raised run is drawn at two thirds of 24 pt"
    base = next(s for s in pages[0].shown if s.size == 24)
    raised = next(s for s in pages[0].shown if s.size == 16)
    assert raised.y - base.y == pytest.approx(0.3 * 24, abs=0.01)


def _numbers_skip_empty_items(pages, deck):
    numbers = re.findall(r"(\d)\.", pages[0].text)
    assert numbers == ["1", "2", "3"]


def _empty_paragraph_takes_a_line(pages, deck):
    # Left box: "first", "second"; right box: the same around an empty 36 pt paragraph.
    left, right = sorted((w for w in pages[0].words if w.text == "second"), key=lambda w: w.x0)
    pushed = right.y0 - left.y0
    assert 36 <= pushed <= 36 * 1.4


def _tab_stops(pages, deck):
    page = pages[0]
    assert page.word("Value").x0 == pytest.approx(TEXT_LEFT + 144, abs=0.5)
    assert page.word("12.50").x1 == pytest.approx(TEXT_LEFT + 216, abs=0.5)


def _slide_numbers(pages, deck):
    assert [p.words[0].text for p in pages] == ["1", "2", "3"]


def _hyperlink(pages, deck):
    hlink = (0x05 / 255, 0x63 / 255, 0xC1 / 255)
    page = pages[0]
    link = page.word("link")
    texts = [s for s in page.shown if s.fill == pytest.approx(hlink, abs=0.002)]
    assert len(texts) == 1, "only the link takes the theme's hyperlink colour"
    assert texts[0].x == pytest.approx(link.x0, abs=0.5)
    under = [rule for rule in page.rules if rule.stroke == pytest.approx(hlink, abs=0.002)]
    assert len(under) == 1
    assert under[0].x0 == pytest.approx(link.x0, abs=0.5)
    assert under[0].x1 == pytest.approx(link.x1, abs=0.5)
    assert 0 < texts[0].y - under[0].y < 5, "just under the baseline"


def _two_columns(pages, deck):
    page = pages[0]
    first = [page.word(f"p{i}") for i in (1, 2, 3)]
    second = [page.word(f"p{i}") for i in (4, 5, 6)]
    assert all(w.x0 == pytest.approx(TEXT_LEFT, abs=0.5) for w in first)
    # Columns of (480 - 14.4 - 14.4) / 2 pt, 14.4 pt apart.
    assert all(w.x0 == pytest.approx(TEXT_LEFT + 225.6 + 14.4, abs=0.5) for w in second)
    assert [w.y0 for w in second] == pytest.approx([w.y0 for w in first], abs=0.5)


def _highlight(pages, deck):
    ops = pages[0].ops
    assert not [s for s in pages[0].shown if s.fill == (1, 1, 0)], "the highlight is a box, not the text's colour"
    fills = [i for i, (op, values) in enumerate(ops) if op == "rg" and values == [1, 1, 0]]
    assert len(fills) == 1
    assert [op for op, _ in ops[fills[0] + 1 : fills[0] + 3]] == ["re", "f"]
    marked = pages[0].word("marked")
    x, _, w, _ = ops[fills[0] + 1][1]
    assert (x, x + w) == pytest.approx((marked.x0, marked.x1), abs=0.5)
    assert fills[0] < max(i for i, (op, _) in enumerate(ops) if op == "Tm"), "the box is drawn under the text"


NUMBERED = '<a:buFont typeface="+mj-lt"/><a:buAutoNum type="arabicPeriod"/>'
SZ18 = ' sz="1800"'


@dataclass
class Case:
    name: str
    deck: Callable[[], bytes]
    check: Callable


CASES = [
    Case("cap=all draws capitals", lambda: one_slide(box(para(r("Hello world", ' sz="2400" cap="all"')))), _all_caps),
    Case("a superscript is smaller and higher",
         lambda: one_slide(box(para(r("E=mc", ' sz="2400"'), r("2", ' sz="2400" baseline="30000"')))), _superscript),
    Case("numbers run 1, 2, 3 across an empty item",
         lambda: one_slide(box(*[para(r(t, SZ18), ppr=NUMBERED) if t else para(ppr=NUMBERED)
                                 for t in ("one", "", "two", "three")])),
         _numbers_skip_empty_items),
    Case("an empty paragraph pushes the next one down by a line",
         lambda: one_slide(
             box(para(r("first", SZ18)), para(r("second", SZ18)), rect=(X, Y, 2743200, 2743200)),
             box(para(r("first", SZ18)), f'<a:p><a:endParaRPr lang="en-US" sz="3600"><a:latin typeface="{FACE}"/>'
                 f"</a:endParaRPr></a:p>", para(r("second", SZ18)), rect=(X + 3657600, Y, 2743200, 2743200))),
         _empty_paragraph_takes_a_line),
    Case("tab stops align the text after them",
         lambda: one_slide(box(
             para(r("Name\tValue", SZ18), ppr='<a:tabLst><a:tab pos="1828800" algn="l"/></a:tabLst>'),
             para(r("Item\t12.50", SZ18), ppr='<a:tabLst><a:tab pos="2743200" algn="r"/></a:tabLst>'))),
         _tab_stops),
    Case("slide-number fields print the page's number",
         lambda: build_deck([SlideDef(layout=None, shapes=[box(para(fld("9", latin=FACE)))]) for _ in range(3)]),
         _slide_numbers),
    Case("a hyperlink takes the theme's colour and an underline",
         lambda: one_slide(box(para(r("plain ", SZ18), r("link", SZ18, '<a:hlinkClick r:id="rId9"/>')))),
         _hyperlink),
    Case("two columns fill one after the other",
         lambda: one_slide(box(*[para(r(f"p{i}", SZ18)) for i in range(1, 7)], rect=(X, Y, 6096000, 1016000),
                               body_pr='<a:bodyPr numCol="2" spcCol="182880"/>')),
         _two_columns),
    Case("a highlight is a box behind the glyphs",
         lambda: one_slide(box(para(r("marked", SZ18, '<a:highlight><a:srgbClr val="FFFF00"/></a:highlight>')))),
         _highlight),
]


@pytest.mark.parametrize("case", CASES, ids=[c.name for c in CASES])
def test_text_details_show_in_the_pdf(case):
    pages, deck = export(case.deck())
    case.check(pages, deck)


def test_hostile_text_details_still_export():
    """Ten thousand tab stops, sixteen thousand columns and absurd spacing,
    shifts and margins: the export finishes and reports what it dropped."""
    tabs = "".join(f'<a:tab pos="{i * 12700}"/>' for i in range(1, 10001))
    ppr = f'<a:tabLst>{tabs}</a:tabLst>'
    text = box(
        para(r("a\tb", ' spc="2000000000" baseline="-2000000000"'), ppr=ppr),
        f'<a:p><a:pPr marR="9000000000000000000" marL="-9000000000000000000"/>{r("margins")}</a:p>',
        body_pr='<a:bodyPr numCol="16000" spcCol="-5"/>')
    # No layout, so that nothing else degrades first.
    deck = build_deck([SlideDef(layout=None, shapes=[text])])
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        data = deckforge.open_bytes(deck).to_pdf()
    assert data.startswith(b"%PDF")
    # One warning per kind: the first feature dropped speaks for the others.
    messages = [str(w.message) for w in caught]
    assert sum("tab-stops" in m for m in messages) == 1
