"""Slides in Arabic, Hebrew, Hindi and Thai exported to PDF and read back.

Each deck is made with python-pptx in a Noto face named by the run (right-
to-left paragraphs marked with a:pPr rtl="1" and aligned right, as
presentation programs write them). The export shapes the text (joined Arabic
letters, Devanagari conjuncts, Thai marks over their letters) and draws
right-to-left lines up to the right edge of the box; pdftotext must give
every paragraph back in reading order."""

from __future__ import annotations

import re
import shutil
import subprocess
import warnings
from pathlib import Path

import pytest

import deckforge

pptx = pytest.importorskip("pptx")
from pptx.util import Emu, Pt  # noqa: E402

if shutil.which("pdftotext") is None or shutil.which("fc-list") is None:
    pytest.skip("needs pdftotext (poppler-utils) and fc-list (fontconfig)", allow_module_level=True)

# poppler marks the right-to-left stretches it puts back into reading order.
BIDI_MARKS = dict.fromkeys(map(ord, "\u200e\u200f\u202a\u202b\u202c\u202d\u202e"))

BOX_LEFT, BOX_TOP, BOX_WIDTH, BOX_HEIGHT = Emu(914400), Emu(914400), Emu(6096000), Emu(2743200)
INSET = 7.2  # the default right inset, points

# name: (family, right to left, paragraphs)
CASES = {
    "arabic": ("Noto Sans Arabic", True, ["مرحبا بالعالم", "السلام عليكم ورحمة الله"]),
    "hebrew": ("Noto Sans Hebrew", True, ["שלום עולם", "תודה רבה לכולם"]),
    "hindi": ("Noto Sans Devanagari", False, ["नमस्ते दुनिया", "हिन्दी भाषा में क्षमा"]),
    "thai": ("Noto Sans Thai", False, ["สวัสดีชาวโลก", "ขอบคุณมากครับ"]),
}


def installed(family: str) -> bool:
    found = subprocess.run(["fc-list", family, "family"], capture_output=True, text=True).stdout
    return any(family in line.split(",") for line in found.splitlines())


def make_deck(path: Path, family: str, rtl: bool, paragraphs: list[str]) -> None:
    deck = pptx.Presentation()
    slide = deck.slides.add_slide(deck.slide_layouts[6])
    frame = slide.shapes.add_textbox(BOX_LEFT, BOX_TOP, BOX_WIDTH, BOX_HEIGHT).text_frame
    frame.word_wrap = True
    for index, text in enumerate(paragraphs):
        paragraph = frame.paragraphs[0] if index == 0 else frame.add_paragraph()
        if rtl:
            paragraph._p.get_or_add_pPr().set("rtl", "1")
            paragraph._p.get_or_add_pPr().set("algn", "r")
        run = paragraph.add_run()
        run.text = text
        run.font.name = family
        run.font.size = Pt(28)
        # Right-to-left and complex scripts take the complex-script face too.
        rpr = run._r.get_or_add_rPr()
        cs = rpr.makeelement("{http://schemas.openxmlformats.org/drawingml/2006/main}cs", {"typeface": family})
        rpr.append(cs)
    deck.save(str(path))


def export(tmp_path: Path, name: str) -> tuple[str, str]:
    family, rtl, paragraphs = CASES[name]
    source = tmp_path / f"{name}.pptx"
    make_deck(source, family, rtl, paragraphs)
    presentation = deckforge.open(str(source))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        pdf = presentation.to_pdf()
    target = tmp_path / f"{name}.pdf"
    target.write_bytes(pdf)
    text = subprocess.run(["pdftotext", str(target), "-"], check=True, capture_output=True).stdout.decode()
    boxes = subprocess.run(["pdftotext", "-bbox", str(target), "-"], check=True,
                           capture_output=True).stdout.decode()
    return text, boxes


@pytest.mark.parametrize("name", sorted(CASES))
def test_scripts_read_back_in_logical_order(tmp_path, name):
    family, rtl, paragraphs = CASES[name]
    if not installed(family):
        pytest.skip(f"{family} is not installed")
    text, _ = export(tmp_path, name)
    lines = [" ".join(line.translate(BIDI_MARKS).split()) for line in text.splitlines()]
    lines = [line for line in lines if line]
    assert lines == paragraphs


@pytest.mark.parametrize("name", [name for name, case in sorted(CASES.items()) if case[1]])
def test_right_to_left_paragraphs_end_at_the_right_edge(tmp_path, name):
    family, _, paragraphs = CASES[name]
    if not installed(family):
        pytest.skip(f"{family} is not installed")
    _, boxes = export(tmp_path, name)
    right = (BOX_LEFT + BOX_WIDTH) / 12700 - INSET
    line_ends: dict[int, float] = {}
    for y0, x1 in re.findall(r'<word xMin="[\d.]+" yMin="([\d.]+)" xMax="([\d.]+)"', boxes):
        line = round(float(y0))
        line_ends[line] = max(line_ends.get(line, 0.0), float(x1))
    # Every line, far shorter than the box, ends at the box's right side:
    # its words, turned to be read from the right, fill it from there.
    assert len(line_ends) == len(paragraphs)
    for end in line_ends.values():
        assert end == pytest.approx(right, abs=1.0)
