"""Cross-check the loader against python-pptx on decks python-pptx wrote.

Both libraries must agree on slide count, canvas size, the order of slides,
each slide's layout and master part, its speaker notes and the embedded media.
"""

from __future__ import annotations

import io
import posixpath
import re
import zipfile

import pytest

import deckforge
from pptx_builder import png_bytes

pptx = pytest.importorskip("pptx")
from pptx.util import Emu, Inches  # noqa: E402


def _python_pptx_deck() -> bytes:
    prs = pptx.Presentation()
    prs.slide_width, prs.slide_height = Emu(12192000), Emu(6858000)
    pictures = [png_bytes(4, 4, (200, 10, 10)), png_bytes(6, 2, (10, 200, 10))]
    # Twelve slides so that part numbers and relationship ids reach two digits.
    for i in range(12):
        layout = prs.slide_layouts[[0, 1, 5, 6][i % 4]]
        slide = prs.slides.add_slide(layout)
        if slide.shapes.title is not None:
            slide.shapes.title.text = f"Slide {i + 1}"
        if i % 4 == 3:
            slide.shapes.add_picture(io.BytesIO(pictures[(i // 4) % 2]), Inches(1), Inches(1))
        if i % 3 == 0:
            slide.notes_slide.notes_text_frame.text = f"Notes for slide {i + 1}\nsecond line"
        elif i == 4:
            # Touching notes_slide creates a notes slide that holds no text.
            assert slide.notes_slide.notes_text_frame.text == ""
    buf = io.BytesIO()
    prs.save(buf)
    return buf.getvalue()


def _reverse_slide_list(data: bytes) -> bytes:
    """Reverse the order of sldIdLst without renaming any part."""
    src = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            content = src.read(info)
            if info.filename == "ppt/presentation.xml":
                text = content.decode("utf-8")
                ids = re.findall(r"<p:sldId [^>]*/>", text)
                assert len(ids) > 1
                start = text.index(ids[0])
                end = text.index(ids[-1]) + len(ids[-1])
                text = text[:start] + "".join(reversed(ids)) + text[end:]
                content = text.encode("utf-8")
            dst.writestr(info, content)
    return out.getvalue()


def _expected(data: bytes) -> dict:
    prs = pptx.Presentation(io.BytesIO(data))
    slides = []
    for slide in prs.slides:
        layout = slide.slide_layout
        notes = None
        if slide.has_notes_slide:
            text = slide.notes_slide.notes_text_frame.text
            notes = text if text.strip() else None
        slides.append(
            (
                posixpath.basename(str(layout.part.partname)),
                posixpath.basename(str(layout.slide_master.part.partname)),
                notes,
            )
        )
    media = {
        posixpath.basename(str(part.partname)): part.blob
        for part in prs.part.package.iter_parts()
        if str(part.partname).startswith("/ppt/media/")
    }
    return {
        "count": len(prs.slides),
        "size": (prs.slide_width, prs.slide_height),
        "slides": slides,
        "media": media,
    }


def _assert_agree(data: bytes) -> None:
    want = _expected(data)
    got = deckforge.open_bytes(data)
    assert got.slide_count == want["count"]
    assert got.slide_size == want["size"]
    assert [(s.layout_name, s.master_name, s.notes) for s in got.slides()] == want["slides"]
    assert got.media_names() == sorted(want["media"], key=lambda n: n.encode("utf-8"))
    for name, blob in want["media"].items():
        assert got.image_bytes(name) == blob


@pytest.mark.parametrize("reordered", [False, True], ids=["as-saved", "slide-list-reversed"])
def test_agrees_with_python_pptx(reordered):
    data = _python_pptx_deck()
    if reordered:
        data = _reverse_slide_list(data)
    _assert_agree(data)


def test_python_pptx_deck_contents_are_what_the_comparison_needs():
    # Guard the comparison itself: it is only meaningful if the generated deck
    # mixes layouts, has notes on some slides and not others, and holds media.
    want = _expected(_python_pptx_deck())
    layouts = {layout for layout, _master, _notes in want["slides"]}
    notes = [n for _layout, _master, n in want["slides"]]
    assert len(layouts) == 4
    assert any(n is None for n in notes) and any(n for n in notes)
    assert len(want["media"]) == 2


def test_sample_agrees_with_python_pptx(sample_pptx):
    _assert_agree(sample_pptx.read_bytes())
    # open() on the file must see the same deck as open_bytes().
    from_file = deckforge.open(sample_pptx)
    assert from_file.slide_count == len(pptx.Presentation(str(sample_pptx)).slides)
