"""Writes the shapes-and-paints decks of shapes_plan.py as PowerPoint 2016
lays out its packages, on the template machinery of fidelity_deck.py: one
master (plain, or with a dark band carrying a logo with alpha), four
layouts, a theme whose third effect style has a shadow, and slides that draw
preset and custom geometry, connectors, gradients, picture and pattern
fills, transparent pictures, tables and shadows in the theme's colours."""

from __future__ import annotations

import math
import random
from pathlib import Path

from . import shapes_media
from .content import outline
from .fidelity_deck import Frame, Parts, add_document, add_template, para, shape, text_run
from .fidelity_plan import PLAIN, LayoutPlan, MasterPlan
from .office_deck import CT, rels_xml
from .office_template import A, DECL, NAMESPACES, sp_tree, xfrm
from .shapes_plan import ADJUSTS, CUSTOM_TABLE_STYLE, ShapesPlan, SlidePlan, Table

LAYOUTS = (LayoutPlan("Title Slide", "title", "title"), LayoutPlan("Title Only", "titleOnly", "title-only"),
           LayoutPlan("Title and Content", "obj", "content"), LayoutPlan("Blank", "blank", "blank"))
TITLE_LAYOUT, TITLE_ONLY = 0, 1
CONNECTOR_PRESETS = {"line", "straightConnector1", "bentConnector2", "bentConnector3", "bentConnector4",
                     "bentConnector5", "curvedConnector2", "curvedConnector3", "curvedConnector4", "curvedConnector5"}
ACCENTS = tuple(f"accent{n}" for n in range(1, 7))
WORDS = ("Plan", "Build", "Q3", "Go", "42%", "Ship", "Risk", "Team", "Scale", "Next")
NO_LINE = "<a:ln><a:noFill/></a:ln>"
# The tints of an accent that PowerPoint's colour picker offers.
PALE = '<a:lumMod val="20000"/><a:lumOff val="80000"/>'
LIGHT = '<a:lumMod val="40000"/><a:lumOff val="60000"/>'
LIGHTER = '<a:lumMod val="60000"/><a:lumOff val="40000"/>'
GREY_LINE = '<a:lumMod val="50000"/><a:lumOff val="50000"/>'
# The style PowerPoint gives a shape drawn from the gallery; spPr overrides it.
SHAPE_STYLE = ('<p:style><a:lnRef idx="2"><a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr></a:lnRef>'
               '<a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef><a:effectRef idx="{effect}">'
               '<a:schemeClr val="accent1"/></a:effectRef><a:fontRef idx="minor"><a:schemeClr val="lt1"/></a:fontRef>'
               '</p:style>')
CONNECTOR_STYLE = ('<p:style><a:lnRef idx="1"><a:schemeClr val="accent1"/></a:lnRef><a:fillRef idx="0">'
                   '<a:schemeClr val="accent1"/></a:fillRef><a:effectRef idx="0"><a:schemeClr val="accent1"/>'
                   '</a:effectRef><a:fontRef idx="minor"><a:schemeClr val="tx1"/></a:fontRef></p:style>')


# --- DrawingML pieces ---------------------------------------------------------------------

def colour(name: str, mods: str = "") -> str:
    """A scheme colour, or an sRGB one when `name` is six hex digits."""
    tag = "srgbClr" if len(name) == 6 and name.isupper() or name.isdigit() else "schemeClr"
    return f'<a:{tag} val="{name}">{mods}</a:{tag}>' if mods else f'<a:{tag} val="{name}"/>'


def alpha(value: int) -> str:
    return f'<a:alpha val="{value}"/>'


def fill(name: str, mods: str = "") -> str:
    return f"<a:solidFill>{colour(name, mods)}</a:solidFill>"


def outline_xml(width: int, name: str = "", mods: str = "", *, dash: str = "", cap: str = "", cmpd: str = "",
                join: str = "", head: str = "", tail: str = "") -> str:
    """An a:ln; `head` and `tail` are (type, w, len) written as "type w len"."""
    attrs = f' w="{width}"' + (f' cap="{cap}"' if cap else "") + (f' cmpd="{cmpd}"' if cmpd else "")
    inner = fill(name, mods) if name else "<a:noFill/>"
    if dash:
        inner += dash if dash.startswith("<") else f'<a:prstDash val="{dash}"/>'
    if join:
        inner += {"round": "<a:round/>", "bevel": "<a:bevel/>", "miter": '<a:miter lim="800000"/>'}[join]
    for tag, end in (("headEnd", head), ("tailEnd", tail)):
        if end:
            kind, w, length = end.split()
            inner += f'<a:{tag} type="{kind}" w="{w}" len="{length}"/>'
    return f"<a:ln{attrs}>{inner}</a:ln>"


def gradient(stops: list[tuple[int, str]], shade: str, rot_with_shape: bool = True) -> str:
    """`stops`: (position in thousandths of a percent, colour XML)."""
    gs = "".join(f'<a:gs pos="{pos}">{xml}</a:gs>' for pos, xml in stops)
    return (f'<a:gradFill flip="none" rotWithShape="{int(rot_with_shape)}"><a:gsLst>{gs}</a:gsLst>{shade}'
            '<a:tileRect/></a:gradFill>')


def linear(angle: float, scaled: bool = False) -> str:
    return f'<a:lin ang="{round(angle * 60000)}" scaled="{int(scaled)}"/>'


def path_shade(kind: str, focus: tuple[int, int, int, int] = (50000, 50000, 50000, 50000)) -> str:
    l, t, r, b = focus
    return f'<a:path path="{kind}"><a:fillToRect l="{l}" t="{t}" r="{r}" b="{b}"/></a:path>'


def shadow(blur: int, dist: int, angle: float, shade: str = "000000", opacity: int = 40000, align: str = "tl",
           mods: str = "") -> str:
    return (f'<a:effectLst><a:outerShdw blurRad="{blur}" dist="{dist}" dir="{round(angle * 60000)}" algn="{align}" '
            f'rotWithShape="0">{colour(shade, alpha(opacity) + mods)}</a:outerShdw></a:effectLst>')


def frame(box: tuple[int, int, int, int], rot: float = 0, flip_h: bool = False, flip_v: bool = False) -> str:
    attrs = (f' rot="{round(rot * 60000)}"' if rot else "") + (' flipH="1"' if flip_h else "") + \
            (' flipV="1"' if flip_v else "")
    x, y, w, h = box
    return f'<a:xfrm{attrs}><a:off x="{x}" y="{y}"/><a:ext cx="{w}" cy="{h}"/></a:xfrm>'


def preset(name: str, adjusts: tuple[tuple[str, int], ...] = ()) -> str:
    guides = "".join(f'<a:gd name="{guide}" fmla="val {value}"/>' for guide, value in adjusts)
    return f'<a:prstGeom prst="{name}"><a:avLst>{guides}</a:avLst></a:prstGeom>' if guides else \
        f'<a:prstGeom prst="{name}"><a:avLst/></a:prstGeom>'


def words(text: str, size: int = 1400, shade: str = "bg1", bold: bool = False, effects: str = "",
          align: str = "ctr") -> str:
    """One centred paragraph of a shape's text."""
    attrs = f' sz="{size}"' + (' b="1"' if bold else "")
    return para(text_run(text, "en-US", attrs, fill(shade) + effects), f'<a:pPr algn="{align}"/>' if align else "")


class Slide:
    """Collects a slide's shapes and gives them ids."""

    def __init__(self, parts: Parts, rels: list):
        self.parts, self.rels = parts, rels
        self.shapes: list[str] = []
        self.next_id = 2

    def _id(self) -> int:
        self.next_id += 1
        return self.next_id - 1

    def title(self, text: str, ph: str = '<p:ph type="title"/>') -> None:
        self.shapes.append(shape(self._id(), "Title 1", None, ph=ph, body=para(text_run(text, "en-US"))))

    def sp(self, box, geometry: str, fill_xml: str = "", line: str = "", effects: str = "", *, rot: float = 0,
           flip_h: bool = False, flip_v: bool = False, text: str = "", effect_ref: int = 0,
           body_pr: str = '<a:bodyPr rtlCol="0" anchor="ctr"/>', name: str = "Shape") -> int:
        """An autoshape as PowerPoint writes one: its spPr over the gallery style."""
        shape_id = self._id()
        sppr = f"<p:spPr>{frame(box, rot, flip_h, flip_v)}{geometry}{fill_xml}{line}{effects}</p:spPr>"
        body = f"<p:txBody>{body_pr}<a:lstStyle/>{text or para('')}</p:txBody>"
        self.shapes.append(f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="{name} {shape_id}"/><p:cNvSpPr/><p:nvPr/>'
                           f"</p:nvSpPr>{sppr}{SHAPE_STYLE.format(effect=effect_ref)}{body}</p:sp>")
        return shape_id

    def text_box(self, box, paragraphs: str, anchor: str = "t") -> None:
        shape_id = self._id()
        self.shapes.append(shape(shape_id, f"TextBox {shape_id}", box, body=paragraphs, text_box=True,
                                 fill="<a:noFill/>", body_pr=f'<a:bodyPr wrap="square" rtlCol="0" anchor="{anchor}"/>'))

    def label(self, box, text: str, size: int = 900) -> None:
        self.text_box(box, words(text, size, "tx1"), "t")

    def connector(self, box, geometry: str, line: str, *, rot: float = 0, flip_h: bool = False, flip_v: bool = False,
                  ends: tuple[tuple[int, int], tuple[int, int]] | None = None) -> None:
        """A p:cxnSp; `ends`: (shape id, connection site) it starts and ends at."""
        shape_id = self._id()
        links = ""
        if ends:
            (start, site), (end, end_site) = ends
            links = f'<a:stCxn id="{start}" idx="{site}"/><a:endCxn id="{end}" idx="{end_site}"/>'
        self.shapes.append(f'<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="{shape_id}" name="Connector {shape_id}"/>'
                           f'<p:cNvCxnSpPr>{links}</p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr><p:spPr>'
                           f"{frame(box, rot, flip_h, flip_v)}{geometry}{line}</p:spPr>{CONNECTOR_STYLE}</p:cxnSp>")

    def picture(self, box, key: str, geometry: str = "", line: str = "", effects: str = "", blip_extra: str = "",
                crop: str = "", rot: float = 0) -> None:
        shape_id = self._id()
        rid = self.parts.image(self.rels, key)
        src = f"<a:srcRect {crop}/>" if crop else "<a:srcRect/>"
        self.shapes.append(f'<p:pic><p:nvPicPr><p:cNvPr id="{shape_id}" name="Picture {shape_id}" descr="{key}"/>'
                           '<p:cNvPicPr><a:picLocks noChangeAspect="1"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>'
                           f'<p:blipFill><a:blip r:embed="{rid}">{blip_extra}</a:blip>{src}<a:stretch><a:fillRect/>'
                           f'</a:stretch></p:blipFill><p:spPr>{frame(box, rot)}{geometry or preset("rect")}{line}'
                           f"{effects}</p:spPr></p:pic>")

    def picture_fill(self, key: str, tile: str = "", stretch: str = "<a:fillRect/>", crop: str = "") -> str:
        """An a:blipFill for a shape's spPr: stretched, or tiled with `tile`'s attributes."""
        rid = self.parts.image(self.rels, key)
        mode = f"<a:tile {tile}/>" if tile else f"<a:stretch>{stretch}</a:stretch>"
        src = f"<a:srcRect {crop}/>" if crop else ""
        return f'<a:blipFill dpi="0" rotWithShape="1"><a:blip r:embed="{rid}"/>{src}{mode}</a:blipFill>'

    def raw(self, xml: str) -> None:
        self.shapes.append(xml)


class ShapesParts(Parts):
    """Parts that also hold the generated pictures of shapes_media."""

    def image(self, rels: list, key: str) -> str:
        if key not in self.media_names and shapes_media.owns(key):
            kind, data = shapes_media.image(key)
            self.media_names[key] = f"image{len(self.media_names) + 1}.{kind}"
            self.package.add(f"ppt/media/{self.media_names[key]}", data, stored=True)
        return super().image(rels, key)


def grid(box: tuple[int, int, int, int], columns: int, rows: int, caption: int = 0):
    """The cells of `box`, row by row, each less a caption strip at its foot."""
    x, y, w, h = box
    cell_w, cell_h = w // columns, h // rows
    for index in range(columns * rows):
        column, row = index % columns, index // columns
        yield (x + column * cell_w, y + row * cell_h, cell_w, cell_h - caption), \
            (x + column * cell_w, y + (row + 1) * cell_h - caption, cell_w, caption)


def inset(box: tuple[int, int, int, int], dx: int, dy: int | None = None) -> tuple[int, int, int, int]:
    dy = dx if dy is None else dy
    x, y, w, h = box
    return x + dx, y + dy, w - 2 * dx, h - 2 * dy


# --- custom geometry --------------------------------------------------------------------------

def _pt(x, y) -> str:
    return f'<a:pt x="{x}" y="{y}"/>'


def move(x, y) -> str:
    return f"<a:moveTo>{_pt(x, y)}</a:moveTo>"


def line_to(x, y) -> str:
    return f"<a:lnTo>{_pt(x, y)}</a:lnTo>"


def cubic(*points) -> str:
    return "<a:cubicBezTo>" + "".join(_pt(*p) for p in points) + "</a:cubicBezTo>"


def quad(*points) -> str:
    return "<a:quadBezTo>" + "".join(_pt(*p) for p in points) + "</a:quadBezTo>"


def arc_to(w_r, h_r, start: float, swing: float) -> str:
    return f'<a:arcTo wR="{w_r}" hR="{h_r}" stAng="{round(start * 60000)}" swAng="{round(swing * 60000)}"/>'


CLOSE = "<a:close/>"


def path(commands: str, w: int | None = None, h: int | None = None, fill_mode: str = "", stroke: bool = True) -> str:
    attrs = (f' w="{w}" h="{h}"' if w is not None else "") + (f' fill="{fill_mode}"' if fill_mode else "") + \
            ("" if stroke else ' stroke="0"')
    return f"<a:path{attrs}>{commands}</a:path>"


def custom(paths: str, guides: str = "", adjusts: str = "", rect: str = '<a:rect l="l" t="t" r="r" b="b"/>') -> str:
    return (f"<a:custGeom><a:avLst>{adjusts}</a:avLst><a:gdLst>{guides}</a:gdLst><a:ahLst/><a:cxnLst/>{rect}"
            f"<a:pathLst>{paths}</a:pathLst></a:custGeom>")


def polyline(points, closed: bool) -> str:
    (x0, y0), *rest = points
    return move(x0, y0) + "".join(line_to(x, y) for x, y in rest) + (CLOSE if closed else "")


def _freeform_polygons(s: Slide, rng: random.Random, body) -> None:
    cells = list(grid(body, 3, 2))
    # An area chart and the line chart over it.
    (box, _), (box2, _) = cells[0], cells[1]
    x, y, w, h = inset(box, 91440)
    values = [rng.uniform(0.2, 0.9) for _ in range(10)]
    top = [(round(i * 1000 / 9), round(1000 - v * 1000)) for i, v in enumerate(values)]
    s.sp((x, y, w, h), custom(path(polyline(top + [(1000, 1000), (0, 1000)], True), 1000, 1000)),
         fill("accent1", alpha(60000)), outline_xml(12700, "accent1"), name="Freeform")
    s.sp((x, y, w, h), custom(path(polyline([(p[0], min(1000, p[1] + 150)) for p in top], False), 1000, 1000,
                                   "none")),
         "<a:noFill/>", outline_xml(38100, "accent2", cap="rnd", join="round"), name="Freeform")
    # A traced region of many points, as maps and pasted vector art come.
    x, y, w, h = inset(box2, 91440)
    region = [(round(px * 2000), round(py * 1500)) for px, py in outline(rng, 80)]
    s.sp((x, y, w, h), custom(path(polyline(region, True), 2000, 1500)), fill("accent3", '<a:lumMod val="75000"/>'),
         outline_xml(6350, "bg1"), name="Freeform")
    # A block arrow, a ten-point star flipped, and an open zig-zag.
    arrow = [(0, 300), (600, 300), (600, 0), (1000, 500), (600, 1000), (600, 700), (0, 700)]
    s.sp(inset(cells[2][0], 182880), custom(path(polyline(arrow, True), 1000, 1000)), fill("accent4"),
         outline_xml(19050, "accent4", '<a:lumMod val="50000"/>', join="miter"), name="Freeform")
    star = [(round(500 + (480 if i % 2 == 0 else 200) * math.sin(i * math.pi / 5)),
             round(500 - (480 if i % 2 == 0 else 200) * math.cos(i * math.pi / 5))) for i in range(10)]
    s.sp(inset(cells[3][0], 182880), custom(path(polyline(star, True), 1000, 1000)), fill("accent5"),
         outline_xml(12700, "tx1"), flip_h=True, rot=10, name="Freeform")
    zig = [(i * 100, 0 if i % 2 else 400) for i in range(11)]
    s.sp(inset(cells[4][0], 182880, 640080), custom(path(polyline(zig, False), 1000, 400, "none")), "<a:noFill/>",
         outline_xml(28575, "accent6", join="bevel"), name="Freeform")
    # A polygon with a hole: the outer ring one way, the inner the other.
    outer = [(0, 0), (1000, 0), (1000, 1000), (0, 1000)]
    hole = [(250, 250), (250, 750), (750, 750), (750, 250)]
    s.sp(inset(cells[5][0], 182880), custom(path(polyline(outer, True) + polyline(hole, True), 1000, 1000)),
         fill("accent2"), outline_xml(12700, "accent2", '<a:lumMod val="50000"/>'), name="Freeform")


def _freeform_curves(s: Slide, rng: random.Random, body) -> None:
    cells = [inset(cell, 137160) for cell, _ in grid(body, 3, 2)]
    blob = (move(500, 0) + cubic((800, 0), (1000, 250), (950, 500)) + cubic((900, 800), (700, 1000), (450, 950))
            + cubic((150, 900), (0, 700), (50, 400)) + cubic((100, 100), (250, 0), (500, 0)) + CLOSE)
    s.sp(cells[0], custom(path(blob, 1000, 1000)), gradient([(0, colour("accent1")), (100000, colour("accent2"))],
                                                             linear(45)), NO_LINE, text=words("Idea", 1800),
         name="Freeform")
    wave = move(0, 500) + cubic((250, 0), (250, 0), (500, 500)) + cubic((750, 1000), (750, 1000), (1000, 500))
    s.sp(cells[1], custom(path(wave, 1000, 1000, "none")), "<a:noFill/>", outline_xml(50800, "accent3", cap="rnd"),
         name="Freeform")
    leaf = move(0, 1000) + quad((0, 0), (1000, 0)) + quad((1000, 1000), (0, 1000)) + CLOSE
    s.sp(cells[2], custom(path(leaf, 1000, 1000) + path(move(0, 1000) + line_to(800, 200), 1000, 1000, "none")),
         fill("accent6"), outline_xml(19050, "accent6", '<a:lumMod val="50000"/>'), name="Freeform")
    heart = (move(500, 250) + cubic((500, 0), (0, 0), (0, 300)) + cubic((0, 600), (400, 750), (500, 1000))
             + cubic((600, 750), (1000, 600), (1000, 300)) + cubic((1000, 0), (500, 0), (500, 250)) + CLOSE)
    s.sp(cells[3], custom(path(heart, 1000, 1000)), fill("C00000"), outline_xml(12700, "7F0000"), rot=-12,
         name="Freeform")
    bubble = (move(100, 0) + line_to(900, 0) + quad((1000, 0), (1000, 100)) + line_to(1000, 600)
              + quad((1000, 700), (900, 700)) + line_to(400, 700) + line_to(200, 1000) + line_to(250, 700)
              + line_to(100, 700) + quad((0, 700), (0, 600)) + line_to(0, 100) + quad((0, 0), (100, 0)) + CLOSE)
    s.sp(cells[4], custom(path(bubble, 1000, 1000), rect='<a:rect l="l" t="t" r="r" b="b"/>'), fill("bg1"),
         outline_xml(19050, "accent1"), text=words("Looks right?", 1400, "tx1"), name="Freeform")
    # A signature-like scribble: an open curve with neither fill nor a closed end.
    points = [(rng.randrange(0, 1000), rng.randrange(200, 800)) for _ in range(9)]
    scribble = move(0, 500) + "".join(cubic(points[i], points[i + 1], points[i + 2]) for i in range(0, 9, 3))
    s.sp(cells[5], custom(path(scribble, 1000, 1000, "none")), "<a:noFill/>", outline_xml(22225, "tx2", cap="rnd"),
         name="Freeform")


def _freeform_arcs(s: Slide, rng: random.Random, body) -> None:
    cells = [inset(cell, 137160) for cell, _ in grid(body, 3, 2)]
    tab = (move(0, 1000) + line_to(0, 200) + arc_to(200, 200, 180, 90) + line_to(800, 0)
           + arc_to(200, 200, 270, 90) + line_to(1000, 1000) + CLOSE)
    s.sp(cells[0], custom(path(tab, 1000, 1000)), fill("accent1"), NO_LINE, text=words("Overview"), name="Freeform")
    pill = move(250, 0) + line_to(750, 0) + arc_to(250, 500, 270, 180) + line_to(250, 1000) + \
        arc_to(250, 500, 90, 180) + CLOSE
    s.sp(inset(cells[1], 0, 457200), custom(path(pill, 1000, 1000)), fill("accent2"),
         outline_xml(12700, "accent2", '<a:lumMod val="50000"/>'), text=words("Pill"), name="Freeform")
    sector = move(500, 500) + line_to(1000, 500) + arc_to(500, 500, 0, 250) + CLOSE
    s.sp(cells[2], custom(path(sector, 1000, 1000)), fill("accent3"), outline_xml(19050, "bg1"), name="Freeform")
    ring = (move(1000, 500) + arc_to(500, 500, 0, 360) + CLOSE + move(800, 500) + arc_to(300, 300, 0, -360) + CLOSE)
    s.sp(cells[3], custom(path(ring, 1000, 1000)), fill("accent4"), outline_xml(9525, "tx1"), name="Freeform")
    # A gauge: an open arc stroked thick, and its needle.
    gauge = move(0, 800) + arc_to(500, 500, 180, 180)
    needle = move(500, 800) + line_to(round(500 + 420 * math.cos(math.radians(-40))),
                                      round(800 + 420 * math.sin(math.radians(-40))))
    s.sp(cells[4], custom(path(gauge, 1000, 1000, "none") + path(needle, 1000, 1000, "none")), "<a:noFill/>",
         outline_xml(76200, "accent5", cap="flat"), name="Freeform")
    d_shape = move(0, 0) + line_to(500, 0) + arc_to(500, 500, 270, 180) + line_to(0, 1000) + CLOSE
    s.sp(cells[5], custom(path(d_shape, 1000, 1000)),
         gradient([(0, colour("accent6", LIGHTER)),
                   (100000, colour("accent6"))], path_shade("circle")), NO_LINE, flip_h=True, name="Freeform")


def _freeform_paths(s: Slide, rng: random.Random, body) -> None:
    cells = [inset(cell, 137160) for cell, _ in grid(body, 3, 2)]
    # Two paths in their own coordinate spaces: a panel and the marks over it.
    marks = move(10, 10) + line_to(90, 90) + move(90, 10) + line_to(10, 90)
    s.sp(cells[0], custom(path(polyline([(0, 0), (21600, 0), (21600, 21600), (0, 21600)], True), 21600, 21600)
                          + path(marks, 100, 100, "none")),
         fill("accent1", LIGHT), outline_xml(19050, "accent1"),
         name="Freeform")
    # A frame whose width follows guides and an adjust value, in shape coordinates.
    guides = ('<a:gd name="inset" fmla="*/ ss adj 100000"/><a:gd name="right" fmla="+- r 0 inset"/>'
              '<a:gd name="bottom" fmla="+- b 0 inset"/><a:gd name="midX" fmla="*/ w 1 2"/>')
    ring = (polyline([("l", "t"), ("r", "t"), ("r", "b"), ("l", "b")], True)
            + polyline([("inset", "inset"), ("inset", "bottom"), ("right", "bottom"), ("right", "inset")], True)
            + move("midX", "t") + line_to("midX", "inset"))
    s.sp(cells[1], custom(path(ring), guides, '<a:gd name="adj" fmla="val 15000"/>',
                          '<a:rect l="inset" t="inset" r="right" b="bottom"/>'),
         fill("accent2"), outline_xml(9525, "tx1"), text=words("Guides", 1400, "tx1"), name="Freeform")
    # A box in three faces: the front, a darkened side and a lightened top, unstroked.
    front = polyline([(0, 300), (700, 300), (700, 1000), (0, 1000)], True)
    side = polyline([(700, 300), (1000, 0), (1000, 700), (700, 1000)], True)
    top = polyline([(0, 300), (300, 0), (1000, 0), (700, 300)], True)
    edges = polyline([(0, 300), (300, 0), (1000, 0), (1000, 700), (700, 1000), (0, 1000)], True) + \
        move(0, 300) + line_to(700, 300) + line_to(1000, 0) + move(700, 300) + line_to(700, 1000)
    s.sp(cells[2], custom(path(front, 1000, 1000, stroke=False) + path(side, 1000, 1000, "darken", False)
                          + path(top, 1000, 1000, "lighten", False) + path(edges, 1000, 1000, "none")),
         fill("accent3"), outline_xml(12700, "accent3", '<a:lumMod val="50000"/>'), name="Freeform")
    # A path wider than tall drawn into a square shape, with text in its own rectangle.
    banner = polyline([(0, 0), (1000, 0), (900, 250), (1000, 500), (0, 500), (100, 250)], True)
    s.sp(cells[3], custom(path(banner, 1000, 500), rect='<a:rect l="wd8" t="t" r="r" b="b"/>'), fill("accent4"),
         NO_LINE, text=words("Banner", 1600), name="Freeform")
    # An outline left open, unfilled, with round ends: a hand-drawn underline and bracket.
    bracket = move(300, 0) + line_to(0, 0) + line_to(0, 1000) + line_to(300, 1000)
    underline = move(0, 800) + cubic((300, 700), (700, 950), (1000, 780))
    s.sp(cells[4], custom(path(bracket, 1000, 1000, "none") + path(underline, 1000, 1000, "none")), "<a:noFill/>",
         outline_xml(31750, "accent5", cap="rnd", join="round"), name="Freeform")
    # Several closed paths in one shape: a row of bars of a small chart.
    bars = "".join(path(polyline([(i * 250 + 30, 1000 - v), (i * 250 + 220, 1000 - v), (i * 250 + 220, 1000),
                                  (i * 250 + 30, 1000)], True), 1000, 1000)
                   for i, v in enumerate(rng.sample(range(200, 1000, 50), 4)))
    s.sp(cells[5], custom(bars), fill("accent6"), outline_xml(6350, "tx1"), name="Freeform")


FREEFORMS = (_freeform_polygons, _freeform_curves, _freeform_arcs, _freeform_paths)
FREEFORM_TITLES = ("Traced outlines and charts", "Curves", "Rounded paths and arcs", "Paths, guides and faces")


# --- slides by kind ---------------------------------------------------------------------------

def _presets(s: Slide, rng: random.Random, body, names: tuple[str, ...], dragged: bool) -> None:
    """A grid of presets with their names under them; `dragged` gives some
    adjust values, turns, flips and text, as designers leave them."""
    for index, ((cell, caption), name) in enumerate(zip(grid(body, 4, 3, 228600), names)):
        box = inset(cell, 228600, 91440)
        accent = ACCENTS[(index + rng.randrange(6)) % 6]
        rot = rng.choice((15, 30, 45, 90, 180, 330)) if dragged and rng.random() < 0.2 else 0
        flip_h, flip_v = dragged and rng.random() < 0.15, dragged and rng.random() < 0.15
        adjusts = ADJUSTS.get(name, ()) if dragged and rng.random() < 0.5 else ()
        if name in CONNECTOR_PRESETS:
            line = outline_xml(28575, accent, tail="triangle med med" if name != "line" else "")
            s.connector(box, preset(name, adjusts), line, rot=rot, flip_h=flip_h, flip_v=flip_v)
        else:
            shade = rng.random()
            mods = '<a:lumMod val="75000"/>' if shade < 0.2 else LIGHTER \
                if shade < 0.35 else ""
            line = (NO_LINE if rng.random() < 0.3 else
                    outline_xml(12700, accent, '<a:shade val="50000"/>') if rng.random() < 0.7 else
                    outline_xml(19050, "tx1"))
            text = words(rng.choice(WORDS), 1200) if rng.random() < (0.4 if dragged else 0.25) else ""
            s.sp(box, preset(name, adjusts), fill(accent, mods), line, rot=rot, flip_h=flip_h, flip_v=flip_v,
                 text=text, name=name)
        s.label(caption, name + (" (adjusted)" if adjusts else ""))


_END_TYPES = ("triangle", "stealth", "diamond", "oval", "arrow")
_DASHES = ("solid", "dot", "dash", "lgDash", "dashDot", "lgDashDot", "lgDashDotDot", "sysDash", "sysDot", "sysDashDot",
           "sysDashDotDot")


def _connector_ends(s: Slide, rng: random.Random, body) -> None:
    """Every line end type in every size, at the tail and at the head."""
    x, y, w, h = body
    column_w, row_h = w // 3, h // 5
    for index, (kind, size) in enumerate((k, z) for k in _END_TYPES for z in ("sm", "med", "lg")):
        row, column = index // 3, index % 3
        left, top = x + column * column_w, y + row * row_h
        head = f"{rng.choice(_END_TYPES)} {size} {size}" if rng.random() < 0.5 else ""
        box = (left + 91440, top + row_h // 3, column_w * 62 // 100, row_h // 3 if index % 4 == 3 else 0)
        width = rng.choice((12700, 19050, 28575, 38100))
        geometry = preset("straightConnector1" if index % 5 else "line")
        s.connector(box, geometry, outline_xml(width, ACCENTS[index % 6], tail=f"{kind} {size} {size}", head=head),
                    flip_v=index % 8 == 3)
        s.label((left + column_w * 66 // 100, top + row_h // 5, column_w * 34 // 100, row_h * 3 // 5),
                f"{kind} {size}" + (f" / {head.split()[0]}" if head else ""))


def _connector_routes(s: Slide, rng: random.Random, body) -> None:
    """Bent and curved connectors of three to five legs between boxes they
    are glued to, turned and flipped as PowerPoint routes them."""
    routes = (("bentConnector2", ()), ("bentConnector3", (("adj1", 30000),)),
              ("bentConnector4", (("adj1", 25000), ("adj2", 130000))),
              ("bentConnector5", (("adj1", -20000), ("adj2", 50000), ("adj3", 120000))),
              ("curvedConnector2", ()), ("curvedConnector3", (("adj1", 60000),)),
              ("curvedConnector4", (("adj1", 30000), ("adj2", 140000))),
              ("curvedConnector5", (("adj1", -25000), ("adj2", 50000), ("adj3", 125000))))
    for index, ((cell, caption), (name, adjusts)) in enumerate(zip(grid(body, 4, 2, 228600), routes)):
        x, y, w, h = cell
        box_w, box_h = w * 30 // 100, h * 22 // 100
        first = s.sp((x + 45720, y + 45720, box_w, box_h), preset("roundRect"), fill(ACCENTS[index % 6]), NO_LINE,
                     text=words(str(index + 1), 1200))
        second = s.sp((x + w - box_w - 45720, y + h - box_h - 45720, box_w, box_h), preset("roundRect"),
                      fill(ACCENTS[(index + 2) % 6]), NO_LINE, text=words(chr(65 + index), 1200))
        start = (x + 45720 + box_w, y + 45720 + box_h // 2)
        end = (x + w - box_w - 45720, y + h - box_h // 2 - 45720)
        if name.endswith("2"):  # two legs: right, then down onto the top of the second box
            end = (x + w - box_w // 2 - 45720, y + h - box_h - 45720)
        line = outline_xml(rng.choice((19050, 28575)), "tx1", '<a:lumMod val="75000"/><a:lumOff val="25000"/>',
                           tail=f"{rng.choice(('triangle', 'stealth', 'arrow'))} med med",
                           head="oval sm sm" if index % 3 == 0 else "")
        box = (start[0], start[1], end[0] - start[0], end[1] - start[1])
        s.connector(box, preset(name, adjusts), line, ends=((first, 3), (second, 0 if name.endswith("2") else 1)))
        s.label(caption, name)


def _line_styles(s: Slide, rng: random.Random, body) -> None:
    x, y, w, h = body
    column = w // 4
    # Caps on thick lines, and joins on a thick zig-zag.
    for row, cap in enumerate(("flat", "rnd", "sq")):
        top = y + 228600 + row * 457200
        s.connector((x + 182880, top, column - 457200, 0), preset("line"), outline_xml(152400, "accent1", cap=cap))
        s.label((x, top + 137160, column, 228600), f"cap {cap}")
    for row, join in enumerate(("round", "bevel", "miter")):
        top = y + 1600200 + row * 868680
        zig = [(0, 600), (250, 0), (500, 600), (750, 0), (1000, 600)]
        s.sp((x + 182880, top, column - 457200, 548640), custom(path(polyline(zig, False), 1000, 600, "none")),
             "<a:noFill/>", outline_xml(114300, "accent2", join=join), name="Freeform")
        s.label((x, top + 594360, column, 228600), f"join {join}")
    # Preset dashes and a custom one.
    left = x + column
    dashes = _DASHES + ('<a:custDash><a:ds d="400000" sp="150000"/><a:ds d="100000" sp="150000"/></a:custDash>',)
    for row, dash in enumerate(dashes):
        top = y + 91440 + row * (h - 182880) // len(dashes)
        s.connector((left + 91440, top + 91440, column - 182880, 0), preset("line"),
                    outline_xml(28575, "tx1", dash=dash, cap="flat"))
        s.label((left, top + 109728, column, 210312), dash if not dash.startswith("<") else "custom dash")
    # Compound lines.
    left = x + 2 * column
    for row, cmpd in enumerate(("sng", "dbl", "thickThin", "thinThick", "tri")):
        top = y + 228600 + row * (h - 457200) // 5
        s.connector((left + 91440, top, column - 182880, 0), preset("line"),
                    outline_xml(rng.choice((76200, 101600)), "accent4", cmpd=cmpd))
        s.label((left, top + 137160, column, 228600), f"compound {cmpd}")
    # Thick outlines on shapes.
    left = x + 3 * column
    s.sp((left + 228600, y + 228600, column - 457200, h // 3), preset("rect"), fill("bg1"),
         outline_xml(228600, "accent5", join="miter"), name="Thick")
    s.sp((left + 228600, y + h // 2 + 91440, column - 457200, h // 3), preset("ellipse"), "<a:noFill/>",
         outline_xml(127000, "accent6", dash="dash", cmpd="dbl"), name="Thick")


def _stops(rng: random.Random, count: int, with_alpha: bool) -> list[tuple[int, str]]:
    positions = sorted({0, 100000} | {rng.randrange(10, 90) * 1000 for _ in range(count - 2)})
    while len(positions) < count:
        positions = sorted(set(positions) | {rng.randrange(10, 90) * 1000})
    stops = []
    for pos in positions:
        accent = rng.choice(ACCENTS + ("bg1", "tx2"))
        mods = rng.choice(("", LIGHTER, '<a:lumMod val="75000"/>',
                           '<a:tint val="66000"/><a:satMod val="160000"/>'))
        if with_alpha and rng.random() < 0.5:
            mods += alpha(rng.choice((0, 25000, 50000, 75000)))
        stops.append((pos, colour(accent, mods)))
    return stops


def _gradients(s: Slide, rng: random.Random, body, variant: int) -> None:
    cells = list(grid(body, 4, 2, 228600))
    shapes = ("roundRect", "rect", "ellipse", "chevron", "rect", "star5", "hexagon", "roundRect")
    # A band of colour behind the lower row shows what stop alpha lets through.
    x, y, w, h = body
    s.sp((x, y + h // 2, w, h // 2), preset("rect"), fill("tx2", PALE),
         NO_LINE, name="Band")
    for index, ((cell, caption), name) in enumerate(zip(cells, shapes)):
        count = 2 + (index + variant) % 4
        stops = _stops(rng, count, with_alpha=index >= 4)
        if variant < 2:
            angle = rng.choice((0, 45, 90, 135, 180, 270, 315))
            shade, what = linear(angle, scaled=rng.random() < 0.5), f"linear {angle}°"
        else:
            kind = ("circle", "rect", "shape")[index % 3]
            focus = rng.choice(((50000, 50000, 50000, 50000), (0, 0, 100000, 100000), (100000, 100000, 0, 0),
                                (50000, 0, 50000, 100000)))
            shade, what = path_shade(kind, focus), f"path {kind}"
        rot = 30 if index == 3 and variant % 2 else 0
        text = words(f"{count} stops", 1400, "tx1") if index in (1, 4) else ""
        s.sp(inset(cell, 182880, 91440), preset(name), gradient(stops, shade, rot_with_shape=index % 2 == 0),
             outline_xml(9525, "tx1", '<a:lumMod val="50000"/>') if index == 6 else NO_LINE, rot=rot, text=text,
             name="Gradient")
        s.label(caption, what + (", stop alpha" if index >= 4 else ""))
    if variant == 1:
        # The theme's gradient fill styles, through p:style's fillRef.
        for offset, idx in enumerate((2, 3)):
            shape_id = s._id()
            box = (x + w - 2 * 1371600 + offset * 1371600, y - 1097280, 1280160, 640080)
            s.raw(f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="Styled {shape_id}"/><p:cNvSpPr/><p:nvPr/>'
                  f'</p:nvSpPr><p:spPr>{frame(box)}{preset("roundRect")}</p:spPr><p:style><a:lnRef idx="0">'
                  f'{colour("accent1")}</a:lnRef><a:fillRef idx="{idx}">{colour(ACCENTS[offset + 2])}</a:fillRef>'
                  f'<a:effectRef idx="0">{colour("accent1")}</a:effectRef><a:fontRef idx="minor">{colour("lt1")}'
                  f'</a:fontRef></p:style><p:txBody><a:bodyPr rtlCol="0" anchor="ctr"/><a:lstStyle/>'
                  f'{words(f"fillRef {idx}", 1200)}</p:txBody></p:sp>')


def _background(variant: int, rng: random.Random) -> str:
    if variant == 0:
        shade = gradient([(0, colour("accent1", PALE)), (100000, colour("accent1", LIGHTER))], linear(90))
    elif variant == 1:
        shade = gradient([(0, colour("bg1")), (45000, colour("accent2", LIGHT)),
                          (100000, colour("accent2", '<a:lumMod val="75000"/>'))], path_shade("circle"))
    else:
        shade = gradient([(0, colour("bg2")), (30000, colour("accent5", PALE)),
                          (70000, colour("accent4", LIGHT + alpha(70000))), (100000, colour("accent3", LIGHTER))],
                         linear(rng.choice((30, 45, 135))))
    return f"<p:bg><p:bgPr>{shade}<a:effectLst/></p:bgPr></p:bg>"


def _over_background(s: Slide, rng: random.Random, body) -> None:
    """Cards over a gradient background, half see-through, as title and
    section slides of designed decks lay them."""
    for index, (cell, _) in enumerate(grid(body, 3, 1)):
        x, y, w, h = inset(cell, 182880, 457200)
        s.sp((x, y, w, h), preset(("roundRect", "rect", "ellipse")[index]), fill("bg1", alpha(55000)),
             outline_xml(12700, "bg1"), text=words(rng.choice(WORDS), 2400, "tx1", True), name="Card")


def _picture_fill(s: Slide, rng: random.Random, body, variant: int) -> None:
    cells = list(grid(body, 4, 2, 228600))
    if variant == 0:
        looks = (("ellipse", "portrait-0", "", ""), ("roundRect", "landscape-0", "", ""),
                 ("hexagon", "landscape-1", "", ""), ("snip2DiagRect", "portrait-1", "", ""),
                 ("teardrop", "landscape-2", "", 'l="20000" r="10000"'),
                 ("round2DiagRect", "photo-0.6", '<a:fillRect l="-10000" r="-10000"/>', ""),
                 ("star5", "landscape-3", "", 't="15000" b="5000"'), ("cloud", "portrait-2", "", ""))
        for (cell, caption), (name, key, stretch, crop) in zip(cells, looks):
            s.sp(inset(cell, 182880, 45720), preset(name), s.picture_fill(key, stretch=stretch or "<a:fillRect/>",
                                                                          crop=crop),
                 outline_xml(19050, "accent1") if name in ("ellipse", "hexagon") else NO_LINE, name="Picture Fill")
            s.label(caption, f"{name}, stretched" + (", cropped" if crop else ", inset" if stretch else ""))
        return
    tiles = (("rect", "texture-0", 'tx="0" ty="0" sx="100000" sy="100000" flip="none" algn="tl"'),
             ("roundRect", "texture-1", 'tx="0" ty="0" sx="50000" sy="50000" flip="none" algn="ctr"'),
             ("ellipse", "texture-2", 'tx="45720" ty="0" sx="75000" sy="75000" flip="xy" algn="tl"'),
             ("cloud", "icon-1", 'tx="0" ty="0" sx="30000" sy="30000" flip="x" algn="tl"'),
             ("rect", "logo-2", 'tx="0" ty="0" sx="25000" sy="25000" flip="none" algn="tl"'),
             ("frame", "texture-3", 'tx="0" ty="0" sx="100000" sy="100000" flip="y" algn="b"'),
             ("plaque", "landscape-1", 'tx="0" ty="0" sx="20000" sy="20000" flip="none" algn="tl"'),
             ("diamond", "palette-0", 'tx="0" ty="0" sx="40000" sy="40000" flip="none" algn="ctr"'))
    for index, ((cell, caption), (name, key, tile)) in enumerate(zip(cells, tiles)):
        under = fill("accent2", LIGHT)
        if key.startswith(("icon", "logo", "palette")):
            # A tiled picture with alpha over a coloured shape behind it.
            s.sp(inset(cell, 182880, 45720), preset(name), under, NO_LINE, name="Under")
        s.sp(inset(cell, 182880, 45720), preset(name), s.picture_fill(key, tile=tile),
             outline_xml(12700, "tx1") if index % 3 == 0 else NO_LINE,
             text=words("Tiled", 1800, "tx1", True) if index == 0 else "", name="Tiled Fill")
        scale = int(tile.split()[2][4:-1]) // 1000
        s.label(caption, f"{name}, tiled at {scale}%")


def _patterns(s: Slide, rng: random.Random, body, names: tuple[str, ...]) -> None:
    for index, ((cell, caption), name) in enumerate(zip(grid(body, 6, 3, 228600), names)):
        fore = ACCENTS[index % 6]
        back = ("bg1", "bg2", "accent1")[index % 3] if index % 5 else "bg1"
        pale = PALE if back == "accent1" else ""
        fill_xml = (f'<a:pattFill prst="{name}"><a:fgClr>{colour(fore)}</a:fgClr><a:bgClr>{colour(back, pale)}'
                    "</a:bgClr></a:pattFill>")
        s.sp(inset(cell, 91440, 45720), preset("rect" if index % 4 else "roundRect"), fill_xml,
             outline_xml(9525, "tx1", '<a:lumMod val="50000"/>'), name="Pattern")
        s.label(caption, name)


def _transparent_png(s: Slide, rng: random.Random, body, variant: int) -> None:
    x, y, w, h = body
    if variant == 0:
        # Coloured bands with pictures with alpha across them.
        for band in range(3):
            s.sp((x, y + band * h // 3, w, h // 3), preset("rect"), fill(ACCENTS[band]), NO_LINE, name="Band")
        s.picture((x + 182880, y + 91440, 2286000, 762000), "logo-1")
        s.picture((x + 2743200, y + h // 6, 2743200, 2057400), "product-0")
        s.picture((x + 5943600, y + h // 8, 2286000, 2286000), "glow-0")
        s.picture((x + w - 2286000, y + h // 2, 1828800, 1143000), "palette-1")
        s.picture((x + 8686800 - 2286000, y + h * 2 // 3, 1371600, 1371600), "grey-alpha-1")
        # A photo made half transparent over the last band.
        s.picture((x + 182880, y + h // 2 + 91440, 2286000, 1524000), "landscape-4",
                  blip_extra='<a:alphaModFix amt="50000"/>')
        return
    cells = list(grid(body, 4, 2, 228600))
    shapes = ("ellipse", "roundRect", "triangle", "hexagon", "rect", "ellipse", "diamond", "roundRect")
    for index, ((cell, caption), name) in enumerate(zip(cells, shapes)):
        box = inset(cell, 182880, 45720)
        s.sp(box, preset(name), fill(ACCENTS[index % 6]), NO_LINE, name="Under")
        bx, by, bw, bh = box
        side = min(bw, bh) * 2 // 3
        key = (f"icon-{index % 4}", "product-1", "glow-2", "palette-2")[index // 2 % 4] if index % 2 == 0 else \
            f"icon-{(index + 1) % 4}"
        s.picture((bx + (bw - side) // 2, by + (bh - side) // 2, side, side), key)
        s.label(caption, key.rsplit("-", 1)[0] + " PNG on " + name)


def _picture_geometry(s: Slide, rng: random.Random, body, variant: int) -> None:
    cells = list(grid(body, 4, 2, 228600))
    grey, outline_thick = "<a:grayscl/>", outline_xml(57150, "accent1")
    looks = [("ellipse", "portrait-0", "", "", "ellipse"), ("roundRect", "landscape-0", "", "", "roundRect"),
             ("ellipse", "portrait-1", outline_thick, "", "ellipse, outlined"),
             ("roundRect", "landscape-2", outline_xml(38100, "bg1", '<a:lumMod val="85000"/>'), grey,
              "roundRect, outlined, grey"),
             ("rect", "landscape-3", outline_xml(76200, "bg1"), "", "rect, white frame"),
             ("ellipse", "portrait-2", outline_xml(28575, "accent2", dash="sysDot"), grey, "ellipse, grey, dotted"),
             ("snip2DiagRect", "landscape-1", "", '<a:lum bright="20000" contrast="-10000"/>', "snipped, brighter"),
             ("roundRect", "photo-0.6", outline_xml(19050, "tx1"), grey, "roundRect, grey")]
    if variant == 1:
        looks = looks[4:] + looks[:4]
    for index, ((cell, caption), (name, key, line, extra, what)) in enumerate(zip(cells, looks)):
        bx, by, bw, bh = inset(cell, 182880, 45720)
        adjusts = (("adj", 25000),) if name == "roundRect" and index % 2 else ()
        if name == "ellipse" or key.startswith("portrait"):
            side = min(bw, bh)
            box = (bx + (bw - side) // 2, by + (bh - side) // 2, side, side)
        else:
            box = (bx, by, bw, bh)
        # A crop keeps the picture's aspect in a box of another shape, as PowerPoint's crop to fill does.
        crop = 't="8000" b="8000"' if key.startswith("landscape") and index % 2 else ""
        s.picture(box, key, preset(name, adjusts), line, blip_extra=extra, crop=crop, rot=8 if index == 7 else 0)
        s.label(caption, what)


TABLE_URI = "http://schemas.openxmlformats.org/drawingml/2006/table"


def _table_xml(shape_id: int, table: Table, box: tuple[int, int, int, int], rng: random.Random) -> str:
    x, y, w, h = box
    header = ("Region", "Q1", "Q2", "Q3", "Q4")
    regions = ("North", "South", "East", "West", "Online")
    rows = [header] + [(region,) + tuple(f"{rng.randint(12, 480):,}" for _ in range(4)) for region in regions[:3]]
    rows.append(("Total",) + tuple(f"{rng.randint(900, 1900):,}" for _ in range(4)))
    grid_xml = "".join(f'<a:gridCol w="{w // len(header)}"/>' for _ in header)

    def cell(text: str) -> str:
        run = text_run(text, "en-US", ' sz="1400"')
        return f"<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p>{run}</a:p></a:txBody><a:tcPr/></a:tc>"

    body = "".join(f'<a:tr h="{h // len(rows)}">{"".join(cell(text) for text in row)}</a:tr>' for row in rows)
    flags = "".join(f' {flag}="1"' for flag in table.flags)
    return (f'<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="{shape_id}" name="Table {shape_id}"/>'
            '<p:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>'
            f'{xfrm(x, y, w, h, "p:xfrm")}<a:graphic><a:graphicData uri="{TABLE_URI}">'
            f"<a:tbl><a:tblPr{flags}><a:tableStyleId>{table.guid}</a:tableStyleId></a:tblPr>"
            f"<a:tblGrid>{grid_xml}</a:tblGrid>{body}</a:tbl></a:graphicData></a:graphic></p:graphicFrame>")


def _tables(s: Slide, rng: random.Random, body, tables: tuple[Table, ...]) -> None:
    x, y, w, h = body
    half = (h - 365760) // 2
    for index, table in enumerate(tables):
        top = y + index * (half + 365760)
        what = "custom style" if table.style == "custom" else \
            f"{table.style}" + (f" - Accent {table.accent}" if table.accent else "")
        s.label((x, top - 45720, w, 228600), f"{what}: {', '.join(table.flags) or 'no options'}")
        s.raw(_table_xml(s._id(), table, (x, top + 228600, w * 80 // 100, half - 228600), rng))


def _shadows(s: Slide, rng: random.Random, body, variant: int) -> None:
    cells = list(grid(body, 4, 2, 228600))
    looks = [(50800, 38100, 45, "000000", 40000, "tl", "soft, down right"),
             (254000, 0, 0, "000000", 50000, "ctr", "glow-like, no distance"),
             (0, 76200, 45, "accent2", 100000, "tl", "hard, accent colour"),
             (101600, 50800, 90, "000000", 35000, "t", "below"),
             (63500, 25400, 135, "tx2", 60000, "tr", "down left"),
             (190500, 114300, 270, "000000", 30000, "b", "above, wide")]
    if variant == 1:
        for (cell, caption), (blur, dist, angle, shade, opacity, align, what) in zip(cells, looks):
            key = rng.choice(("landscape-0", "landscape-2", "portrait-1", "photo-0.6"))
            geometry = preset("ellipse") if key.startswith("portrait") else preset("rect")
            bx, by, bw, bh = inset(cell, 228600, 91440)
            box = (bx + (bw - bh) // 2, by, bh, bh) if key.startswith("portrait") else (bx, by, bw, bh)
            s.picture(box, key, geometry, effects=shadow(blur, dist, angle, shade, opacity, align))
            s.label(caption, f"picture: {what}")
        (cell, caption), (cell2, caption2) = cells[6], cells[7]
        s.picture(inset(cell, 228600, 91440), "product-2", effects=shadow(76200, 38100, 45))
        s.label(caption, "PNG with alpha: its shadow follows the alpha")
        s.picture(inset(cell2, 228600, 91440), "icon-2", effects=shadow(38100, 25400, 90, opacity=50000))
        s.label(caption2, "icon with a shadow")
        return
    names = ("roundRect", "ellipse", "rect", "star5", "chevron", "rightArrow")
    for index, ((cell, caption), (blur, dist, angle, shade, opacity, align, what), name) in \
            enumerate(zip(cells, looks, names)):
        text = words(rng.choice(WORDS), 1800, "bg1", True) if variant == 0 else ""
        if variant == 2:
            glow = shadow(blur // 2, dist, angle, shade, opacity, align)
            text = words(rng.choice(WORDS), 2800, "accent1", True, glow)
            s.sp(inset(cell, 228600, 91440), preset(name), "<a:noFill/>", NO_LINE, text=text, name="Shadowed Text")
            s.label(caption, f"text: {what}")
            continue
        s.sp(inset(cell, 228600, 91440), preset(name), fill(ACCENTS[index]), NO_LINE,
             shadow(blur, dist, angle, shade, opacity, align), text=text, name="Shadowed")
        s.label(caption, what)
    # The theme's third effect style has an outer shadow: shapes reach it through effectRef.
    for (cell, caption), name in zip(cells[6:], ("roundRect", "ellipse")):
        s.sp(inset(cell, 228600, 91440), preset(name), fill("accent6"), NO_LINE, effect_ref=3,
             text=words("effectRef 3", 1400), name="Styled")
        s.label(caption, "theme effect style 3")


# --- mixed slides, as real decks have them --------------------------------------------------

def _process(s: Slide, rng: random.Random, body) -> None:
    x, y, w, h = body
    steps = rng.sample(("Discover", "Define", "Design", "Build", "Test", "Launch", "Learn"), 5)
    step_w = w // 5
    for index, step in enumerate(steps):
        stops = [(0, colour(ACCENTS[index], LIGHTER)),
                 (100000, colour(ACCENTS[index], '<a:lumMod val="75000"/>'))]
        s.sp((x + index * step_w, y, step_w + 91440, 1097280), preset("homePlate" if index == 0 else "chevron"),
             gradient(stops, linear(90)), NO_LINE, shadow(50800, 38100, 90, opacity=35000),
             text=words(step, 1600, "bg1", True), name="Step")
    bullets = "".join(para(text_run(line, "en-US", ' sz="1800"'), '<a:pPr marL="285750" indent="-285750">'
                           '<a:buFont typeface="Arial"/><a:buChar char="•"/></a:pPr>')
                      for line in ("Each step ends with a review", "Owners named for every stage",
                                   "Two weeks per step on average"))
    s.text_box((x, y + 1371600, w * 60 // 100, h - 1371600), bullets)


def _kpi(s: Slide, rng: random.Random, body) -> None:
    x, y, w, h = body
    card_w = (w - 3 * 228600) // 4
    for index in range(4):
        left = x + index * (card_w + 228600)
        s.sp((left, y, card_w, h * 55 // 100), preset("roundRect", (("adj", 8000),)), fill("bg1"),
             outline_xml(9525, "bg1", '<a:lumMod val="85000"/>'), shadow(76200, 25400, 90, opacity=25000),
             name="Card")
        s.picture((left + card_w // 2 - 320040, y + 182880, 640080, 640080), f"icon-{index}")
        s.text_box((left, y + 914400, card_w, 640080), words(f"{rng.randint(12, 98)}%", 3200, ACCENTS[index], True))
        s.text_box((left, y + 1554480, card_w, 365760), words(rng.choice(("Retention", "Growth", "Uptime", "NPS")),
                                                              1400, "tx1"))
    gauges = ("blockArc", "pieWedge", "donut", "pie")
    for index, name in enumerate(gauges):
        left = x + index * (card_w + 228600) + card_w // 4
        adjusts = {"blockArc": (("adj1", 10800000), ("adj2", rng.randrange(12, 21) * 900000), ("adj3", 20000)),
                   "pie": (("adj1", 0), ("adj2", rng.randrange(2, 20) * 900000))}.get(name, ())
        s.sp((left, y + h * 62 // 100, card_w // 2, card_w // 2), preset(name, adjusts), fill(ACCENTS[index]),
             NO_LINE, name="Gauge")


def _team(s: Slide, rng: random.Random, body) -> None:
    x, y, w, h = body
    people = rng.sample(("A. Rivera", "M. Chen", "J. Okafor", "S. Lindqvist", "P. Sharma", "L. Moreau"), 4)
    roles = ("Chief Executive", "Engineering", "Design", "Customer Success")
    column = w // 4
    side = min(column - 457200, h * 55 // 100)
    for index, (person, role) in enumerate(zip(people, roles)):
        left = x + index * column + (column - side) // 2
        s.picture((left, y + 91440, side, side), f"portrait-{index}", preset("ellipse"),
                  outline_xml(38100, ACCENTS[index]), shadow(63500, 25400, 90, opacity=30000))
        s.text_box((x + index * column, y + side + 182880, column, 640080),
                   words(person, 1800, "tx1", True) + words(role, 1400, "accent1"))


def _timeline(s: Slide, rng: random.Random, body) -> None:
    x, y, w, h = body
    axis = y + h // 2
    s.connector((x, axis, w, 0), preset("straightConnector1"),
                outline_xml(38100, "tx2", tail="triangle lg lg", head="oval med med"))
    for index in range(5):
        cx = x + (index + 1) * w // 6
        s.sp((cx - 137160, axis - 137160, 274320, 274320), preset("ellipse"), fill(ACCENTS[index]),
                      outline_xml(19050, "bg1"), name="Milestone")
        above = index % 2 == 0
        label_y = axis - 1463040 if above else axis + 731520
        s.connector((cx, axis - 640080 if above else axis + 137160, 0, 502920), preset("straightConnector1"),
                    outline_xml(12700, ACCENTS[index], dash="dash"))
        month = ("Jan", "Mar", "May", "Aug", "Nov")[index]
        s.sp((cx - 914400, label_y, 1828800, 731520), preset("roundRect"), fill(ACCENTS[index], PALE),
             outline_xml(9525, ACCENTS[index]), text=words(f"{month}: {rng.choice(WORDS)}", 1400, "tx1"), name="Event")


def elbow(s: Slide, start: tuple[int, int], end: tuple[int, int], glued: tuple[int, int]) -> None:
    """A bent connector from the bottom of one shape down to the top of
    another.  PowerPoint writes it as the three-leg connector turned a
    quarter (its frame's extents swapped about the centre), flipped when it
    runs to the right, rather than with a negative extent."""
    (x1, y1), (x2, y2) = start, end
    across, down = abs(x2 - x1), y2 - y1
    centre_x, centre_y = (x1 + x2) // 2, (y1 + y2) // 2
    box = (centre_x - down // 2, centre_y - across // 2, down, across)
    s.connector(box, preset("bentConnector3"), outline_xml(19050, "tx1", GREY_LINE), rot=90, flip_v=x2 > x1,
                ends=((glued[0], 2), (glued[1], 0)))


def _org_chart(s: Slide, rng: random.Random, body) -> None:
    x, y, w, h = body
    box_w, box_h = 1828800, 640080

    def node(cx: int, top: int, text: str, accent: str) -> int:
        shade = gradient([(0, colour(accent, LIGHTER)),
                          (100000, colour(accent))], path_shade("rect"))
        return s.sp((cx - box_w // 2, top, box_w, box_h), preset("rect"), shade, outline_xml(9525, "bg1"),
                    text=words(text, 1400, "bg1", True), name="Node")

    root_x = x + w // 2
    root = node(root_x, y, "Chief Executive", "accent1")
    children = []
    for index, name in enumerate(("Sales", "Engineering", "Operations")):
        cx = x + (2 * index + 1) * w // 6
        child = node(cx, y + h // 2 - box_h // 2, name, ACCENTS[index + 1])
        children.append((cx, child))
        elbow(s, (root_x, y + box_h), (cx, y + h // 2 - box_h // 2), (root, child))
    cx, child = children[1]
    for offset, name in ((-1, "Platform"), (1, "Apps")):
        gx = cx + offset * (box_w // 2 + 182880)
        grandchild = node(gx, y + h - box_h, name, "accent5")
        elbow(s, (cx, y + h // 2 + box_h // 2), (gx, y + h - box_h), (child, grandchild))


def _photo_quote(s: Slide, rng: random.Random, body) -> None:
    x, y, w, h = body
    s.sp((x, y, w * 45 // 100, h), preset("roundRect", (("adj", 6000),)), s.picture_fill("landscape-5"), NO_LINE,
         shadow(101600, 38100, 45, opacity=35000), name="Photo")
    s.sp((x + w * 50 // 100, y + 182880, 91440, h - 365760), preset("rect"), fill("accent1"), NO_LINE, name="Bar")
    quote = words("“The new process halved our lead time in a quarter.”", 2800, "tx1", align="l") + \
        words("— J. Okafor, operations", 1600, "accent1", align="l")
    s.text_box((x + w * 53 // 100, y + 182880, w * 45 // 100, h - 365760), quote, "ctr")


def _stress(s: Slide, rng: random.Random, names: tuple[str, ...], size: tuple[int, int]) -> None:
    """1,000 small presets in a 40 x 25 grid under the title."""
    w, h = size
    columns, rows = 40, 25
    left, top = 228600, 1371600
    cell_w, cell_h = (w - 2 * left) // columns, (h - top - 182880) // rows
    for index in range(columns * rows):
        column, row = index % columns, index // columns
        box = (left + column * cell_w + 9144, top + row * cell_h + 9144, cell_w - 18288, cell_h - 18288)
        s.sp(box, preset(names[index % len(names)]), fill(ACCENTS[index % 6]),
             outline_xml(6350, "tx1") if index % 3 == 0 else NO_LINE, name="Cell")


TITLES = {
    "presets": "Shapes", "connector-ends": "Line ends", "connector-routes": "Connector routes",
    "line-styles": "Lines: caps, joins, dashes, compound", "gradient-background": "A gradient background",
    "picture-fill": "Shapes filled with pictures", "patterns": "Pattern fills",
    "transparent-png": "Pictures with alpha",
    "picture-geometry": "Pictures in shapes", "tables": "Table styles", "shadows": "Shadows", "process": "Our process",
    "kpi": "The year in numbers", "team": "The team", "timeline": "Timeline", "org-chart": "Organisation",
    "photo-quote": "What customers say", "stress": "1,000 preset shapes",
}


def slide_shapes(plan: ShapesPlan, slide: SlidePlan, number: int, frame_: Frame, s: Slide) -> str:
    """Fills `s` with the slide's shapes; returns its background XML."""
    rng = random.Random(f"{plan.name}-{number}")
    kind, body = slide.kind, frame_.body
    if kind == "title":
        s.title(f"{plan.theme.name}: shapes and paints", '<p:ph type="ctrTitle"/>')
        s.shapes.append(shape(s._id(), "Subtitle 2", None, ph='<p:ph type="subTitle" idx="1"/>',
                              body=para(text_run(f"Review {2021 + plan.seed % 5} · deck {plan.seed}", "en-US"))))
        return ""
    title = TITLES.get(kind, kind)
    if kind == "presets":
        title = f"Shapes: {slide.items[0]} to {slide.items[-1]}"
    elif kind == "freeform":
        title = FREEFORM_TITLES[slide.variant]
    elif kind == "gradients":
        title = ("Linear gradients", "More linear gradients", "Path gradients", "More path gradients")[slide.variant]
    s.title(title)
    if kind == "gradient-background":
        background = _background(slide.variant, rng)
        _over_background(s, rng, body)
        return background
    if kind in _BY_VARIANT:
        _BY_VARIANT[kind](s, rng, body, slide.variant)
    elif kind in _BY_ITEMS:
        _BY_ITEMS[kind](s, rng, body, slide.items)
    elif kind == "presets":
        _presets(s, rng, body, slide.items, dragged=slide.variant == 1)
    elif kind == "freeform":
        FREEFORMS[slide.variant](s, rng, body)
    elif kind == "stress":
        if slide.items:
            _stress(s, rng, slide.items, plan.size)
    else:
        _PLAIN[kind](s, rng, body)
    return ""


# What draws each kind of slide, by what it takes from the slide's plan.
_BY_VARIANT = {"gradients": _gradients, "picture-fill": _picture_fill, "transparent-png": _transparent_png,
               "picture-geometry": _picture_geometry, "shadows": _shadows}
_BY_ITEMS = {"patterns": _patterns, "tables": _tables}
_PLAIN = {"connector-ends": _connector_ends, "connector-routes": _connector_routes, "line-styles": _line_styles,
          "process": _process, "kpi": _kpi, "team": _team, "timeline": _timeline, "org-chart": _org_chart,
          "photo-quote": _photo_quote}


# --- the package ------------------------------------------------------------------------------

def _custom_table_style() -> str:
    """A company's own table style, kept in ppt/tableStyles.xml as PowerPoint
    keeps styles that are not built in."""
    def ln(width: int, name: str, mods: str = "") -> str:
        return f'<a:ln w="{width}" cmpd="sng">{fill(name, mods)}</a:ln>'

    edge = ln(12700, "accent2")
    borders = "".join(f"<a:{side}>{edge}</a:{side}>" for side in ("left", "right", "top", "bottom", "insideH",
                                                                    "insideV"))
    tint = '<a:tint val="{}"/>'
    dark = '<a:shade val="50000"/>'
    band = f'<a:tcStyle><a:tcBdr/><a:fill>{fill("accent2", tint.format(30000))}</a:fill></a:tcStyle>'
    return (f'{DECL}<a:tblStyleLst xmlns:a="{A}" def="{{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}}">'
            f'<a:tblStyle styleId="{CUSTOM_TABLE_STYLE}" styleName="Northwind Ledger">'
            '<a:wholeTbl><a:tcTxStyle><a:fontRef idx="minor"><a:prstClr val="black"/></a:fontRef>'
            f'{colour("dk1")}</a:tcTxStyle><a:tcStyle><a:tcBdr>{borders}</a:tcBdr><a:fill>'
            f'{fill("accent2", tint.format(10000))}</a:fill></a:tcStyle></a:wholeTbl>'
            f"<a:band1H>{band}</a:band1H><a:band1V>{band}</a:band1V>"
            f'<a:firstCol><a:tcTxStyle b="on">{colour("accent2", dark)}</a:tcTxStyle>'
            '<a:tcStyle><a:tcBdr/></a:tcStyle></a:firstCol>'
            f'<a:lastRow><a:tcTxStyle b="on"/><a:tcStyle><a:tcBdr><a:top>{ln(38100, "accent2")}</a:top></a:tcBdr>'
            "<a:fill><a:noFill/></a:fill></a:tcStyle></a:lastRow>"
            f'<a:firstRow><a:tcTxStyle b="on"><a:fontRef idx="minor"/>{colour("lt1")}</a:tcTxStyle><a:tcStyle>'
            f'<a:tcBdr><a:bottom>{ln(38100, "lt1")}</a:bottom></a:tcBdr><a:fill>{fill("tx2")}</a:fill></a:tcStyle>'
            "</a:firstRow></a:tblStyle></a:tblStyleLst>")


def _master(plan: ShapesPlan) -> MasterPlan:
    art = ("band", "logo") if plan.band else ("line", "footer-text") if plan.seed % 3 == 2 else ()
    return MasterPlan(theme=plan.theme, styles="office2013", background=PLAIN, art=art, band="top", caps_title=False,
                      bullets="arial", layouts=LAYOUTS)


def build(plan: ShapesPlan, target: Path) -> None:
    parts = ShapesParts()
    master = _master(plan)
    frame_ = Frame(master, plan.size)
    add_template(parts, master, frame_, plan.seed)
    package = parts.package
    for number, slide in enumerate(plan.slides, start=1):
        layout = TITLE_LAYOUT if slide.kind == "title" else TITLE_ONLY
        rels = [("rId1", "slideLayout", f"../slideLayouts/slideLayout{layout + 1}.xml")]
        s = Slide(parts, rels)
        background = slide_shapes(plan, slide, number, frame_, s)
        package.add(f"ppt/slides/slide{number}.xml",
                    f'{DECL}<p:sld {NAMESPACES}><p:cSld>{background}{sp_tree("".join(s.shapes))}</p:cSld>'
                    '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>', CT + "slide+xml")
        package.add(f"ppt/slides/_rels/slide{number}.xml.rels", rels_xml(rels))
    add_document(package, len(plan.slides), plan.size, plan.name, plan.seed)
    if plan.custom_table_style:
        package.parts = [(name, _custom_table_style().encode("utf-8") if name == "ppt/tableStyles.xml" else data,
                          stored) for name, data, stored in package.parts]
    package.write(target)
