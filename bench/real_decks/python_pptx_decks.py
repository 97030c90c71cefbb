"""Decks written by python-pptx on its default template (4:3, one master with
eleven layouts), with the pictures re-stored uncompressed afterwards as
PowerPoint keeps them."""

from __future__ import annotations

import io
import random
from pathlib import Path

from . import media
from .content import SlideContent, outline, slide_contents
from .plan import DeckPlan
from .repack import repack

# Default template layouts: 0 Title Slide, 1 Title and Content, 5 Title Only.
LAYOUT_OF_KIND = {"title": 0, "content": 1, "table": 5, "heavy": 5}


def build(plan: DeckPlan, target: Path) -> None:
    from pptx import Presentation

    prs = Presentation()
    for index, content in enumerate(slide_contents(plan)):
        slide = prs.slides.add_slide(prs.slide_layouts[LAYOUT_OF_KIND[content.kind]])
        _fill(slide, content, plan, random.Random(plan.seed * 1000 + index))
    saved = io.BytesIO()
    prs.save(saved)
    repack(saved, target, store=lambda name: name.startswith("ppt/media/"))


def _fill(slide, content: SlideContent, plan: DeckPlan, rng: random.Random) -> None:
    from pptx.util import Emu, Inches

    slide.shapes.title.text = content.title
    if content.kind == "title":
        slide.placeholders[1].text = content.subtitle
    elif content.kind == "content":
        frame = slide.placeholders[1].text_frame
        frame.text = content.bullets[0][1]
        for level, text in content.bullets[1:]:
            paragraph = frame.add_paragraph()
            paragraph.text, paragraph.level = text, level
    elif content.kind == "table":
        rows = content.table
        table = slide.shapes.add_table(len(rows), len(rows[0]), Inches(0.5), Inches(1.6), Inches(9), Inches(4)).table
        for r, row in enumerate(rows):
            for c, text in enumerate(row):
                table.cell(r, c).text = text
    elif content.kind == "heavy":
        _heavy_drawing(slide, rng, plan.heavy_kib * 1024)
    for offset, key in enumerate(content.pictures):
        _, width, height = media.PICTURES[key]
        picture = io.BytesIO(media.picture(key)[1])
        slide.shapes.add_picture(picture, Inches(4.5 + offset * 0.4), Inches(2 + offset * 0.3),
                                 width=Inches(4.5), height=Emu(Inches(4.5) * height // width))
    if content.notes:
        slide.notes_slide.notes_text_frame.text = content.notes


def _heavy_drawing(slide, rng: random.Random, target_bytes: int) -> None:
    """Groups of traced outlines with labels until the slide's XML reaches
    about `target_bytes` (python-pptx spends about 50 bytes on a point)."""
    from pptx.util import Emu

    budget = target_bytes // 50
    while budget > 0:
        group = slide.shapes.add_group_shape()
        for _ in range(rng.randint(3, 6)):
            x, y = rng.randrange(0, 7000000), rng.randrange(1400000, 5500000)
            w, h = rng.randrange(600000, 2000000), rng.randrange(500000, 1200000)
            # python-pptx's freeform builder is quadratic in a shape's points.
            points = [(int(px * w), int(py * h)) for px, py in outline(rng, rng.randint(150, 400))]
            builder = group.shapes.build_freeform(points[0][0], points[0][1], scale=1.0)
            builder.add_line_segments(points[1:], close=True)
            shape = builder.convert_to_shape(Emu(x), Emu(y))
            shape.fill.solid()
            label = group.shapes.add_textbox(Emu(x), Emu(y), Emu(900000), Emu(300000))
            label.text_frame.text = f"R{shape.shape_id}"
            budget -= len(points)

