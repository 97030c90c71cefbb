"""Decks saved as .pptx by LibreOffice Impress: each plan becomes a flat ODF
presentation (.fodp) with its master pages, placeholders, lists, tables,
embedded pictures, notes and, for heavy slides, polygons and Bézier paths
of thousands of points; one `soffice --headless --convert-to pptx` run
converts them all.  Impress writes twelve layouts and a theme per master,
and deflates pictures too."""

from __future__ import annotations

import base64
import random
import shutil
import subprocess
import tempfile
from pathlib import Path
from xml.sax.saxutils import escape

from . import media
from .content import SlideContent, outline, slide_contents
from .plan import DeckPlan
from .repack import repack

NAMESPACES = " ".join(f'xmlns:{prefix}="urn:oasis:names:tc:opendocument:xmlns:{name}"' for prefix, name in (
    ("office", "office:1.0"), ("style", "style:1.0"), ("text", "text:1.0"), ("table", "table:1.0"),
    ("draw", "drawing:1.0"), ("fo", "xsl-fo-compatible:1.0"), ("svg", "svg-compatible:1.0"),
    ("presentation", "presentation:1.0")))

# Master pages: name, background colour, title colour.
MASTERS = (("Corporate", "#ffffff", "#1f3a5f"), ("Dark", "#1e1e28", "#f0c040"), ("Paper", "#f6f1e7", "#7a3b1d"))
PAGE_W, PAGE_H = 28.0, 15.75  # cm, 16:9


def soffice() -> str | None:
    return shutil.which("soffice") or shutil.which("libreoffice")


def build_all(plans: list[DeckPlan], targets: list[Path]) -> None:
    """Convert every plan in one soffice run, with a private profile so that
    the user's own LibreOffice settings play no part, and move the results
    to `targets` with fixed timestamps."""
    executable = soffice()
    if executable is None:
        raise RuntimeError("soffice (LibreOffice Impress) is not installed")
    with tempfile.TemporaryDirectory() as tmp:
        work = Path(tmp)
        sources = []
        for plan in plans:
            source = work / f"{plan.name}.fodp"
            source.write_text(fodp(plan), encoding="utf-8")
            sources.append(str(source))
        subprocess.run(
            [executable, f"-env:UserInstallation={(work / 'profile').as_uri()}", "--headless",
             "--convert-to", "pptx", "--outdir", str(work / "out"), *sources],
            check=True, capture_output=True, timeout=1800,
        )
        for plan, target in zip(plans, targets):
            converted = work / "out" / f"{plan.name}.pptx"
            if not converted.exists():
                raise RuntimeError(f"soffice wrote no .pptx for {plan.name}")
            repack(converted, target)


def fodp(plan: DeckPlan) -> str:
    masters = MASTERS[:plan.masters]
    pages = "".join(_page(content, plan, index, masters[index % len(masters)][0])
                    for index, content in enumerate(slide_contents(plan)))
    master_styles = "".join(
        f'<style:style style:name="bg-{name}" style:family="drawing-page"><style:drawing-page-properties '
        f'draw:fill="solid" draw:fill-color="{background}"/></style:style>'
        f'<style:style style:name="title-{name}" style:family="paragraph"><style:text-properties fo:color="{title}" '
        'fo:font-size="36pt"/></style:style>'
        for name, background, title in masters)
    master_pages = "".join(
        f'<style:master-page style:name="{name}" style:page-layout-name="PM1" draw:style-name="bg-{name}">'
        f'{_frame(1, 0.6, 26, 2, _text_box("Master title"), _placeholder("title"))}'
        f'{_frame(1, 3, 26, 11, _text_box("Master outline"), _placeholder("outline"))}'
        f"{_NOTES_LAYOUT}</style:master-page>"
        for name, _, _ in masters)
    return (
        f'<?xml version="1.0" encoding="UTF-8"?>\n<office:document {NAMESPACES} office:version="1.3" '
        'office:mimetype="application/vnd.oasis.opendocument.presentation">'
        f"<office:styles>{master_styles}</office:styles><office:automatic-styles>"
        f'<style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="{PAGE_W}cm" '
        f'fo:page-height="{PAGE_H}cm" style:print-orientation="landscape"/></style:page-layout>'
        '<style:style style:name="pr1" style:family="presentation"><style:graphic-properties draw:fill="none"/>'
        '</style:style>'
        '<style:style style:name="shape" style:family="graphic"><style:graphic-properties draw:fill="solid" '
        'draw:fill-color="#4472c4" draw:stroke="solid" svg:stroke-color="#ffffff" svg:stroke-width="0.02cm"/>'
        "</style:style></office:automatic-styles>"
        f"<office:master-styles>{master_pages}</office:master-styles>"
        f"<office:body><office:presentation>{pages}</office:presentation></office:body></office:document>"
    )


_NOTES_LAYOUT = (
    '<presentation:notes><draw:page-thumbnail presentation:class="page" svg:x="2cm" svg:y="2cm" svg:width="17cm" '
    'svg:height="10cm"/><draw:frame presentation:class="notes" svg:x="2cm" svg:y="14cm" svg:width="17cm" '
    'svg:height="10cm"><draw:text-box/></draw:frame></presentation:notes>'
)


def _placeholder(kind: str) -> str:
    return f' presentation:style-name="pr1" presentation:class="{kind}" presentation:placeholder="false"'


def _frame(x: float, y: float, w: float, h: float, inner: str, attrs: str = "") -> str:
    return f'<draw:frame{attrs} svg:x="{x}cm" svg:y="{y}cm" svg:width="{w}cm" svg:height="{h}cm">{inner}</draw:frame>'


def _text_box(*paragraphs: str) -> str:
    return "<draw:text-box>" + "".join(f"<text:p>{escape(p)}</text:p>" for p in paragraphs) + "</draw:text-box>"


def _outline(bullets: list[tuple[int, str]]) -> str:
    items = []
    for level, text in bullets:
        item = f"<text:p>{escape(text)}</text:p>"
        for _ in range(level):
            item = f"<text:list><text:list-item>{item}</text:list-item></text:list>"
        items.append(f"<text:list-item>{item}</text:list-item>")
    return f"<draw:text-box><text:list>{''.join(items)}</text:list></draw:text-box>"


def _table(rows: list[list[str]]) -> str:
    columns = "<table:table-column/>" * len(rows[0])
    body = "".join("<table:table-row>" + "".join(
        f"<table:table-cell><text:p>{escape(text)}</text:p></table:table-cell>" for text in row) + "</table:table-row>"
        for row in rows)
    return f"<table:table>{columns}{body}</table:table>"


def _picture(key: str, offset: int) -> str:
    _, width, height = media.PICTURES[key]
    w = 12.0
    data = base64.b64encode(media.picture(key)[1]).decode("ascii")
    return _frame(15 - offset * 0.8, 3 + offset * 0.6, w, round(w * height / width, 3),
                  f"<draw:image><office:binary-data>{data}</office:binary-data></draw:image>",
                  f' draw:name="Picture {offset + 1}"')


def _heavy_drawing(rng: random.Random, target_bytes: int) -> str:
    """Groups of polygons and Bézier paths with their labels until the
    exported slide reaches about `target_bytes` (Impress spends about 45
    bytes of slide XML on a polygon point)."""
    groups, budget = [], target_bytes // 45
    while budget > 0:
        members = []
        for _ in range(rng.randint(3, 6)):
            x, y = rng.uniform(0, 22), rng.uniform(3, 12)
            w, h = rng.uniform(2, 6), rng.uniform(1.5, 3.5)
            points = outline(rng, rng.randint(200, 1500))
            scaled = [(int(px * 10000), int(py * 10000)) for px, py in points]
            box = f'svg:x="{x:.2f}cm" svg:y="{y:.2f}cm" svg:width="{w:.2f}cm" svg:height="{h:.2f}cm" svg:viewBox="0 0 10000 10000"'
            if rng.random() < 0.5:
                coords = " ".join(f"{px},{py}" for px, py in scaled)
                members.append(f'<draw:polygon draw:style-name="shape" {box} draw:points="{coords}"/>')
            else:
                usable = len(scaled) - (len(scaled) - 1) % 3
                curves = " ".join(f"{px} {py}" for px, py in scaled[1:usable])
                members.append(f'<draw:path draw:style-name="shape" {box} '
                               f'svg:d="M {scaled[0][0]} {scaled[0][1]} C {curves} Z"/>')
            members.append(_frame(x, y, 3, 0.8, _text_box(f"R{len(groups)}-{len(members)}")))
            budget -= len(points)
        groups.append(f"<draw:g>{''.join(members)}</draw:g>")
    return "".join(groups)


def _page(content: SlideContent, plan: DeckPlan, index: int, master: str) -> str:
    shapes = [_frame(1, 0.6, 26, 2, _text_box(content.title), _placeholder("title"))]
    if content.kind == "title":
        shapes.append(_frame(1, 4, 26, 3, _text_box(content.subtitle), _placeholder("subtitle")))
    elif content.kind == "content":
        shapes.append(_frame(1, 3, 13 if content.pictures else 26, 11, _outline(content.bullets), _placeholder("outline")))
    elif content.kind == "table":
        shapes.append(_frame(1, 3, 20, 8, _table(content.table)))
    elif content.kind == "heavy":
        shapes.append(_heavy_drawing(random.Random(plan.seed * 1000 + index), plan.heavy_kib * 1024))
    shapes += [_picture(key, offset) for offset, key in enumerate(content.pictures)]
    if content.notes:
        shapes.append('<presentation:notes><draw:page-thumbnail presentation:class="page"/>'
                      f'{_frame(2, 14, 17, 10, _text_box(content.notes), _placeholder("notes"))}</presentation:notes>')
    return f'<draw:page draw:name="page{index + 1}" draw:master-page-name="{master}">{"".join(shapes)}</draw:page>'
