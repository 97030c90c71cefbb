"""Generate samples/sample.pptx, a small deck that exercises the reader.

Five 16:9 slides over four layouts: a title slide, bullets on several
levels, a table, a picture with a caption and a mixed-formatting text slide;
three of them carry speaker notes.  The picture is a PNG built in memory, so
nothing but python-pptx is needed.

The output is byte-for-byte reproducible: document properties get fixed
dates and the package is re-zipped with fixed entry timestamps.

Usage: python samples/make_sample.py [OUTPUT]
"""

from __future__ import annotations

import datetime
import io
import struct
import sys
import zipfile
import zlib
from pathlib import Path

from pptx import Presentation
from pptx.dml.color import RGBColor
from pptx.util import Emu, Inches, Pt

FIXED_DATE = datetime.datetime(2024, 1, 1, 12, 0, 0)
ZIP_DATE = (2024, 1, 1, 12, 0, 0)

# Indices into the default template's layouts.
TITLE, TITLE_AND_CONTENT, TITLE_ONLY, BLANK = 0, 1, 5, 6


def gradient_png(width: int = 64, height: int = 48) -> bytes:
    """An RGB PNG with a horizontal red and vertical blue gradient."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            rows += bytes((x * 255 // (width - 1), 96, y * 255 // (height - 1)))

    def chunk(kind: bytes, payload: bytes) -> bytes:
        crc = zlib.crc32(kind + payload) & 0xFFFFFFFF
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", crc)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", header)
        + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
        + chunk(b"IEND", b"")
    )


def build() -> Presentation:
    prs = Presentation()
    prs.slide_width = Emu(12192000)
    prs.slide_height = Emu(6858000)

    # 1: title slide with notes on two lines.
    s = prs.slides.add_slide(prs.slide_layouts[TITLE])
    s.shapes.title.text = "Quarterly Review"
    s.placeholders[1].text = "A sample deck for the reader"
    s.notes_slide.notes_text_frame.text = "Welcome everyone.\nIntroduce the agenda."

    # 2: bullets on three levels.
    s = prs.slides.add_slide(prs.slide_layouts[TITLE_AND_CONTENT])
    s.shapes.title.text = "Highlights"
    body = s.placeholders[1].text_frame
    body.text = "Revenue grew in every region"
    for text, level in [
        ("North: +12 %", 1),
        ("South: +7 %", 1),
        ("Online sales doubled", 0),
        ("Mobile is now the largest channel", 1),
        ("Measured by orders, not visits", 2),
        ("Costs stayed flat", 0),
    ]:
        p = body.add_paragraph()
        p.text = text
        p.level = level
    s.notes_slide.notes_text_frame.text = "Stress the online numbers."

    # 3: a table under a title, no notes.
    s = prs.slides.add_slide(prs.slide_layouts[TITLE_ONLY])
    s.shapes.title.text = "Results by region"
    rows = [
        ("Region", "Q1", "Q2", "Change"),
        ("North", "1,200", "1,344", "+12 %"),
        ("South", "980", "1,049", "+7 %"),
        ("Online", "450", "900", "+100 %"),
    ]
    table = s.shapes.add_table(len(rows), len(rows[0]), Inches(1), Inches(1.8), Inches(8), Inches(2.4)).table
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            table.cell(r, c).text = value

    # 4: a picture with a caption on a blank layout.
    s = prs.slides.add_slide(prs.slide_layouts[BLANK])
    s.shapes.add_picture(io.BytesIO(gradient_png()), Inches(1), Inches(1), width=Inches(4))
    caption = s.shapes.add_textbox(Inches(6), Inches(1.5), Inches(5), Inches(1)).text_frame
    caption.text = "A gradient generated in memory"
    s.notes_slide.notes_text_frame.text = "The picture has no text in it."

    # 5: mixed run formatting and a non-Latin line.
    s = prs.slides.add_slide(prs.slide_layouts[TITLE_AND_CONTENT])
    s.shapes.title.text = "Formatting"
    tf = s.placeholders[1].text_frame
    p = tf.paragraphs[0]
    for text, bold, italic in [("Bold", True, False), (", ", False, False), ("italic", False, True),
                               (" and plain text", False, False)]:
        run = p.add_run()
        run.text = text
        run.font.bold = bold
        run.font.italic = italic
    p = tf.add_paragraph()
    run = p.add_run()
    run.text = "Coloured 18 pt"
    run.font.size = Pt(18)
    run.font.color.rgb = RGBColor(0x44, 0x72, 0xC4)
    tf.add_paragraph().text = "多语言文本 — Grüße"

    props = prs.core_properties
    props.title = "Quarterly Review"
    props.author = "deckforge"
    props.last_modified_by = "deckforge"
    props.revision = 1
    props.created = FIXED_DATE
    props.modified = FIXED_DATE
    props.last_printed = FIXED_DATE
    return prs


def normalised_zip(data: bytes) -> bytes:
    """Re-zip `data` keeping entry order and content but with fixed timestamps."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as src, zipfile.ZipFile(out, "w") as dst:
        for info in src.infolist():
            fixed = zipfile.ZipInfo(info.filename, date_time=ZIP_DATE)
            fixed.compress_type = zipfile.ZIP_DEFLATED
            fixed.external_attr = 0o644 << 16
            dst.writestr(fixed, src.read(info), compresslevel=9)
    return out.getvalue()


def main(argv: list[str]) -> int:
    target = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent / "sample.pptx"
    buf = io.BytesIO()
    build().save(buf)
    data = normalised_zip(buf.getvalue())
    target.write_bytes(data)
    print(f"wrote {target} ({len(data)} bytes)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
