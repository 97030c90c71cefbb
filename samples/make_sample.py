"""Generate samples/sample.pptx, a small deck that exercises the reader and the PDF export.

Eight 16:9 slides over four layouts: a title slide, bullets on several
levels, a table, a picture with a caption, a mixed-formatting text slide,
preset shapes with a connector and a group, bullets and numbering beside
East Asian text, and a table with merged cells; five of them carry speaker
notes.  The picture is a PNG built in memory, so nothing but python-pptx is
needed.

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
from pptx.enum.shapes import MSO_CONNECTOR, MSO_SHAPE
from pptx.oxml.ns import qn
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

    add_shapes_slide(prs)
    add_lists_slide(prs)
    add_merged_table_slide(prs)

    props = prs.core_properties
    props.title = "Quarterly Review"
    props.author = "deckforge"
    props.last_modified_by = "deckforge"
    props.revision = 1
    props.created = FIXED_DATE
    props.modified = FIXED_DATE
    props.last_printed = FIXED_DATE
    return prs


def add_shapes_slide(prs: Presentation) -> None:
    """6: preset shapes with fills, outlines and text, a connector and a group."""
    s = prs.slides.add_slide(prs.slide_layouts[TITLE_ONLY])
    s.shapes.title.text = "Shapes"
    presets = [
        (MSO_SHAPE.RECTANGLE, "Rectangle", RGBColor(0x44, 0x72, 0xC4)),
        (MSO_SHAPE.ROUNDED_RECTANGLE, "Rounded", RGBColor(0xED, 0x7D, 0x31)),
        (MSO_SHAPE.OVAL, "Ellipse", RGBColor(0x70, 0xAD, 0x47)),
        (MSO_SHAPE.ISOSCELES_TRIANGLE, "Triangle", RGBColor(0xFF, 0xC0, 0x00)),
        (MSO_SHAPE.RIGHT_ARROW, "Arrow", RGBColor(0x5B, 0x9B, 0xD5)),
        (MSO_SHAPE.STAR_5_POINT, "Star", RGBColor(0xA5, 0xA5, 0xA5)),
    ]
    for i, (kind, text, colour) in enumerate(presets):
        shape = s.shapes.add_shape(kind, Inches(0.6 + 2.1 * i), Inches(1.8), Inches(1.8), Inches(1.4))
        shape.fill.solid()
        shape.fill.fore_color.rgb = colour
        shape.line.color.rgb = RGBColor(0x26, 0x26, 0x26)
        shape.line.width = Pt(1.5)
        shape.text_frame.text = text
    connector = s.shapes.add_connector(MSO_CONNECTOR.STRAIGHT, Inches(1.5), Inches(3.4), Inches(11.5), Inches(3.4))
    connector.line.color.rgb = RGBColor(0x7F, 0x7F, 0x7F)
    connector.line.width = Pt(2)

    group = s.shapes.add_group_shape()
    box = group.shapes.add_shape(MSO_SHAPE.RECTANGLE, Inches(1), Inches(4), Inches(4), Inches(2))
    box.fill.solid()
    box.fill.fore_color.rgb = RGBColor(0xDD, 0xEB, 0xF7)
    box.text_frame.text = "A group"
    badge = group.shapes.add_shape(MSO_SHAPE.OVAL, Inches(4.2), Inches(3.7), Inches(1.2), Inches(1.2))
    badge.fill.solid()
    badge.fill.fore_color.rgb = RGBColor(0xC0, 0x00, 0x00)
    badge.text_frame.text = "1"
    s.notes_slide.notes_text_frame.text = "Every shape here is a preset; the two on the left are grouped."


def add_lists_slide(prs: Presentation) -> None:
    """7: bullets and numbering on the left, East Asian text on the right."""
    s = prs.slides.add_slide(prs.slide_layouts[TITLE_ONLY])
    s.shapes.title.text = "Lists and scripts"
    tf = s.shapes.add_textbox(Inches(0.8), Inches(1.8), Inches(5.5), Inches(4.5)).text_frame
    tf.word_wrap = True
    items = [
        ("Plan", 0, "a:buChar", {"char": "•"}),
        ("Build", 0, "a:buChar", {"char": "•"}),
        ("Open the package", 1, "a:buAutoNum", {"type": "arabicPeriod"}),
        ("Read every slide", 1, "a:buAutoNum", {"type": "arabicPeriod"}),
        ("Draw the pages", 1, "a:buAutoNum", {"type": "arabicPeriod"}),
        ("Ship", 0, "a:buChar", {"char": "–"}),
    ]
    for i, (text, level, bullet, attrs) in enumerate(items):
        p = tf.paragraphs[0] if i == 0 else tf.add_paragraph()
        p.level = level
        ppr = p._p.get_or_add_pPr()
        ppr.set("marL", str(Inches(0.4 + 0.4 * level)))
        ppr.set("indent", str(-Inches(0.3)))
        # The pPr is still empty here, so the bullet lands where the schema wants it.
        ppr.append(ppr.makeelement(qn(bullet), attrs))
        run = p.add_run()
        run.text = text
        run.font.size = Pt(20)

    tf = s.shapes.add_textbox(Inches(7), Inches(1.8), Inches(5.5), Inches(4.5)).text_frame
    tf.word_wrap = True
    for i, text in enumerate(["季度回顾:收入增长", "四半期レビュー:売上は増加", "분기 검토: 매출 증가"]):
        p = tf.paragraphs[0] if i == 0 else tf.add_paragraph()
        run = p.add_run()
        run.text = text
        run.font.size = Pt(24)
    s.notes_slide.notes_text_frame.text = "Chinese, Japanese and Korean lines."


def add_merged_table_slide(prs: Presentation) -> None:
    """8: a table whose header spans two columns and whose first column spans two rows."""
    s = prs.slides.add_slide(prs.slide_layouts[TITLE_ONLY])
    s.shapes.title.text = "Merged cells"
    rows = [
        ("Region", "2023", "", "2024", ""),
        ("", "H1", "H2", "H1", "H2"),
        ("North", "10", "12", "13", "15"),
        ("South", "8", "9", "9", "11"),
    ]
    table = s.shapes.add_table(len(rows), len(rows[0]), Inches(1), Inches(1.8), Inches(10), Inches(2.4)).table
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value:
                table.cell(r, c).text = value
    table.cell(0, 0).merge(table.cell(1, 0))
    table.cell(0, 1).merge(table.cell(0, 2))
    table.cell(0, 3).merge(table.cell(0, 4))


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
