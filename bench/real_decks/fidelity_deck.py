"""Writes the template-fidelity decks of fidelity_plan.py as PowerPoint 2016
lays out its packages: the master with its artwork (band, logo, line,
footer text boxes, groups in master units), layouts with their own artwork
and backgrounds, a theme whose background styles may hold a picture, and
slides that lean on all of it."""

from __future__ import annotations

import random
from pathlib import Path
from xml.sax.saxutils import escape

from . import media
from .content import PHRASES
from .fidelity_plan import EMU_PER_MASTER_UNIT, Background, FidelityPlan, LayoutPlan, MasterPlan, SlidePlan
from .office_deck import CT, PACKAGE_RT, THEME_CT, Package, _add_notes_master, _add_presentation, _core_xml, rels_xml
from .office_template import (
    ARIAL_BULLET, CLR_MAP, DECL, NAMESPACES, RADIAL_FROM_TOP, R, _gradient, _level_styles, creation_id, sp_tree,
    theme_xml, xfrm,
)

MARGIN = 457200
BAND = 1325563          # height of a top band, width share of a left one below
LOGO_W, LOGO_H = 1371600, 457200
LANGUAGES = ("en", "en", "de", "fr", "es")
LANG_TAGS = {"en": "en-US", "de": "de-DE", "fr": "fr-FR", "es": "es-ES"}


def wingdings(char: str) -> str:
    return f'<a:buFont typeface="Wingdings" pitchFamily="2" charset="2"/><a:buChar char="{char}"/>'


# What converted files carry in their masters: a square, an arrow head, a tick, a disc.
WINGDINGS_LEVELS = tuple(wingdings(char) for char in "§Øül")


# --- media ------------------------------------------------------------------------------

def _media(key: str) -> tuple[str, bytes]:
    family, _, number = key.rpartition("-")
    if family == "logo":
        return "png", media.logo_png(int(number))
    if family == "texture":
        return "jpeg", media.texture_jpeg(int(number))
    return media.picture(key)


def _media_size(key: str) -> tuple[int, int]:
    if key.startswith("logo-"):
        return 480, 160
    if key.startswith("texture-"):
        return 256, 256
    return media.PICTURES[key][1:]


class Parts:
    """The package and its media, each picture stored once (uncompressed, as
    PowerPoint stores them), with a relationship list per part."""

    def __init__(self):
        self.package = Package()
        self.media_names: dict[str, str] = {}

    def image(self, rels: list[tuple[str, str, str]], key: str) -> str:
        """Adds the picture (once) and a relationship to it; returns the id."""
        if key not in self.media_names:
            kind, data = _media(key)
            self.media_names[key] = f"image{len(self.media_names) + 1}.{kind}"
            self.package.add(f"ppt/media/{self.media_names[key]}", data, stored=True)
        rid = f"rId{len(rels) + 1}"
        rels.append((rid, "image", f"../media/{self.media_names[key]}"))
        return rid


# --- shapes -----------------------------------------------------------------------------

def scheme(colour: str, mods: str = "") -> str:
    return f'<a:schemeClr val="{colour}">{mods}</a:schemeClr>' if mods else f'<a:schemeClr val="{colour}"/>'


def solid(colour: str, mods: str = "") -> str:
    return f"<a:solidFill>{scheme(colour, mods)}</a:solidFill>"


def text_run(text: str, lang: str, attrs: str = "", inner: str = "") -> str:
    return f'<a:r><a:rPr lang="{lang}"{attrs} dirty="0">{inner}</a:rPr><a:t>{escape(text)}</a:t></a:r>'


def font(face: str) -> str:
    return f'<a:latin typeface="{face}"/><a:cs typeface="{face}"/>'


def para(runs: str, ppr: str = "") -> str:
    return f'<a:p>{ppr}{runs}<a:endParaRPr lang="en-US" dirty="0"/></a:p>'


def empty_para(size: int | None = None) -> str:
    attrs = f' sz="{size}"' if size else ""
    return f'<a:p><a:endParaRPr lang="en-US"{attrs} dirty="0"/></a:p>'


def level_ppr(level: int, bullet: str = "") -> str:
    if not level and not bullet:
        return ""
    lvl = f' lvl="{level}"' if level else ""
    if not bullet:
        return f"<a:pPr{lvl}/>"
    indent = 342900 + level * 457200
    return f'<a:pPr marL="{indent}"{lvl} indent="-342900">{bullet}</a:pPr>'


def shape(shape_id: int, name: str, box: tuple[int, int, int, int] | None, *, ph: str = "", body: str | None = None,
          fill: str = "", line: str = "", geometry: str = "rect", style: str = "", hidden: bool = False,
          text_box: bool = False, body_pr: str = "<a:bodyPr/>", list_style: str = "", user_drawn: bool = False,
          salt: int = 0) -> str:
    """A `p:sp`: a placeholder when `ph` is given (its spPr empty unless a
    box, fill or line is), a text box with `text_box`, else a drawn shape;
    `user_drawn` marks the artwork of masters and layouts."""
    hidden_attr = ' hidden="1"' if hidden else ""
    locks = '<a:spLocks noGrp="1"/>' if ph else ""
    nvpr = f"<p:nvPr>{ph}</p:nvPr>" if ph else '<p:nvPr userDrawn="1"/>' if user_drawn else "<p:nvPr/>"
    cnv = '<p:cNvSpPr txBox="1"/>' if text_box else f"<p:cNvSpPr>{locks}</p:cNvSpPr>" if locks else "<p:cNvSpPr/>"
    geometry_xml = "" if ph and not text_box else f'<a:prstGeom prst="{geometry}"><a:avLst/></a:prstGeom>'
    inner = (xfrm(*box) if box else "") + (geometry_xml if box else "") + fill + line
    sppr = f"<p:spPr>{inner}</p:spPr>" if inner else "<p:spPr/>"
    text = (f"<p:txBody>{body_pr}<a:lstStyle>{list_style}</a:lstStyle>{body or empty_para()}</p:txBody>"
            if body is not None or ph else "")
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="{name}"{hidden_attr}>{creation_id(shape_id, salt)}'
            f"</p:cNvPr>{cnv}{nvpr}</p:nvSpPr>{sppr}{style}{text}</p:sp>")


def line_shape(shape_id: int, name: str, start: tuple[int, int], end: tuple[int, int], width: int, colour: str,
               frame=xfrm, user_drawn: bool = True) -> str:
    """A straight connector, by default as masters and layouts draw it; `frame`
    writes its frame (in EMU, or in master units inside a legacy group)."""
    (x1, y1), (x2, y2) = start, end
    nvpr = '<p:nvPr userDrawn="1"/>' if user_drawn else "<p:nvPr/>"
    return (f'<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="{shape_id}" name="{name}"/><p:cNvCxnSpPr/>{nvpr}'
            f'</p:nvCxnSpPr><p:spPr>{frame(min(x1, x2), min(y1, y2), abs(x2 - x1), abs(y2 - y1))}'
            f'<a:prstGeom prst="line"><a:avLst/></a:prstGeom><a:ln w="{width}">{solid(colour)}</a:ln></p:spPr>'
            '</p:cxnSp>')


def picture(shape_id: int, name: str, rid: str, box: tuple[int, int, int, int] | None, *, ph: str = "",
            hidden: bool = False, salt: int = 0) -> str:
    hidden_attr = ' hidden="1"' if hidden else ""
    nvpr = f"<p:nvPr>{ph}</p:nvPr>" if ph else "<p:nvPr/>"
    sppr = (f'<p:spPr>{xfrm(*box)}<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr>' if box else "<p:spPr/>")
    return (f'<p:pic><p:nvPicPr><p:cNvPr id="{shape_id}" name="{name}"{hidden_attr}>{creation_id(shape_id, salt)}'
            f'</p:cNvPr><p:cNvPicPr><a:picLocks noChangeAspect="1"/></p:cNvPicPr>{nvpr}</p:nvPicPr>'
            f'<p:blipFill><a:blip r:embed="{rid}"/><a:srcRect/><a:stretch><a:fillRect/></a:stretch></p:blipFill>'
            f"{sppr}</p:pic>")


def fitted(key: str, x: int, y: int, width: int, height: int) -> tuple[int, int, int, int]:
    """The largest box of the picture's aspect inside (x, y, width, height), centred."""
    w, h = _media_size(key)
    if width * h > height * w:
        fit_w = height * w // h
        return x + (width - fit_w) // 2, y, fit_w, height
    fit_h = width * h // w
    return x, y + (height - fit_h) // 2, width, fit_h


# --- groups in master units ---------------------------------------------------------------

def _units(emu: int) -> int:
    return round(emu / EMU_PER_MASTER_UNIT)


def _unit_frame(x: int, y: int, w: int, h: int) -> str:
    return f'<a:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{w}" cy="{h}"/></a:xfrm>'


def legacy_group(shape_id: int, origin: tuple[int, int], extent: tuple[int, int], members: str) -> str:
    """A group as files converted from the binary format have it: its
    children in master units (576 per inch), placed where those units put
    them, so that the group's extent is its child extent times 1587.5 EMU."""
    ox, oy = origin
    cx, cy = extent
    return (f'<p:grpSp><p:nvGrpSpPr><p:cNvPr id="{shape_id}" name="Group {shape_id}"/><p:cNvGrpSpPr/><p:nvPr/>'
            f'</p:nvGrpSpPr><p:grpSpPr bwMode="auto"><a:xfrm><a:off x="{int(ox * EMU_PER_MASTER_UNIT)}" '
            f'y="{int(oy * EMU_PER_MASTER_UNIT)}"/><a:ext cx="{int(cx * EMU_PER_MASTER_UNIT)}" '
            f'cy="{int(cy * EMU_PER_MASTER_UNIT)}"/><a:chOff x="{ox}" y="{oy}"/><a:chExt cx="{cx}" cy="{cy}"/>'
            f"</a:xfrm></p:grpSpPr>{members}</p:grpSp>")


def _legacy_text(shape_id: int, box: tuple[int, int, int, int], text: str, size: int, *, fill: str = "",
                 colour: str = "tx1", centred: bool = False, bold: bool = False) -> str:
    """A text box of a converted file: frame in master units, insets and
    font size as they always are (EMU and hundredths of a point)."""
    x, y, w, h = box
    algn = '<a:pPr algn="ctr"/>' if centred else ""
    attrs = f' sz="{size}"' + (' b="1"' if bold else "")
    body = para(text_run(text, "en-US", attrs, solid(colour) + font("Arial")) if text else "", algn)
    # A filled box keeps its frame and centres its text; a bare text box grows to fit it.
    anchor = ' anchor="ctr"' if fill else ""
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="Text Box {shape_id}"/><p:cNvSpPr txBox="1">'
            '<a:spLocks noChangeArrowheads="1"/></p:cNvSpPr><p:nvPr/></p:nvSpPr><p:spPr bwMode="auto">'
            f'{_unit_frame(x, y, w, h)}<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>{fill or "<a:noFill/>"}'
            f'</p:spPr><p:txBody><a:bodyPr wrap="square" lIns="91440" tIns="45720" rIns="91440" bIns="45720"{anchor}>'
            f"{'' if fill else '<a:spAutoFit/>'}</a:bodyPr><a:lstStyle/>{body}</p:txBody></p:sp>")


def _legacy_line(shape_id: int, start: tuple[int, int], end: tuple[int, int], width: int, colour: str) -> str:
    return line_shape(shape_id, f"Line {shape_id}", start, end, width, colour, frame=_unit_frame, user_drawn=False)


def legacy_diagram(first_id: int, origin: tuple[int, int], rng: random.Random, words: list[str]) -> str:
    """A heading with a rule, three boxes joined by lines and notes under
    them: 5005 x 2496 master units, text of 18-24 pt, lines of 0.75-2 pt."""
    ox, oy = origin
    members = [_legacy_text(first_id, (ox, oy, 5005, 380), words[0], rng.choice((2200, 2400)), bold=True),
               _legacy_line(first_id + 1, (ox, oy + 430), (ox + 5005, oy + 430), rng.choice((12700, 19050)), "accent1")]
    box_w, gap = 1435, 350
    widths = (9525, 12700, 19050, 25400)
    for i in range(3):
        left = ox + i * (box_w + gap)
        members.append(_legacy_text(first_id + 2 + 3 * i, (left, oy + 700, box_w, 620), words[1 + i],
                                    rng.choice((1800, 2000)), fill=solid("accent1"), colour="bg1", centred=True))
        members.append(_legacy_text(first_id + 3 + 3 * i, (left, oy + 1480, box_w, 560), words[4 + i],
                                    rng.choice((1800, 2000)), centred=True))
        if i < 2:
            members.append(_legacy_line(first_id + 4 + 3 * i, (left + box_w, oy + 1010),
                                        (left + box_w + gap, oy + 1010), rng.choice(widths), "tx1"))
    members.append(_legacy_line(first_id + 12, (ox, oy + 2440), (ox + 5005, oy + 2440), rng.choice(widths), "tx2"))
    return legacy_group(first_id + 13, origin, (5005, 2496), "".join(members))


# --- backgrounds and the theme ------------------------------------------------------------

def background_xml(background: Background | None, parts: Parts, rels: list) -> str:
    if background is None:
        return ""
    kind, colours = background.kind, background.colours
    if kind == "ref":
        return f'<p:bg><p:bgRef idx="{background.idx}">{scheme(colours[0])}</p:bgRef></p:bg>'
    if kind == "solid":
        fill = solid(colours[0])
    elif kind.startswith("gradient"):
        stops = "".join(f'<a:gs pos="{pos}">{scheme(colour)}</a:gs>' for pos, colour in zip((0, 100000), colours))
        shade = ('<a:path path="circle"><a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path>'
                 if kind == "gradient-radial" else '<a:lin ang="5400000" scaled="1"/>')
        fill = f'<a:gradFill flip="none" rotWithShape="1"><a:gsLst>{stops}</a:gsLst>{shade}<a:tileRect/></a:gradFill>'
    else:
        fill = picture_fill(parts.image(rels, background.picture), tiled=kind == "picture-tile")
    return f"<p:bg><p:bgPr>{fill}<a:effectLst/></p:bgPr></p:bg>"


def picture_fill(rid: str, tiled: bool, declare: str = "") -> str:
    """`declare`: namespace declarations the blip needs where its part's root
    lacks them (a theme declares only the drawing namespace)."""
    mode = ('<a:tile tx="0" ty="0" sx="100000" sy="100000" flip="none" algn="tl"/>' if tiled
            else "<a:stretch><a:fillRect/></a:stretch>")
    return f'<a:blipFill dpi="0" rotWithShape="1"><a:blip{declare} r:embed="{rid}"/><a:srcRect/>{mode}</a:blipFill>'


def _theme_backgrounds(master: MasterPlan, parts: Parts, rels: list, seed: int) -> str | None:
    """The background style list: Office 2013's (None), Office 2007's
    (solid, linear, radial) or a designed theme's (solid, linear, picture)."""
    if master.styles == "office2013":
        return None
    fills = ['<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>',
             _gradient((0, '<a:tint val="40000"/><a:satMod val="350000"/>'),
                       (40000, '<a:tint val="45000"/><a:shade val="99000"/><a:satMod val="350000"/>'),
                       (100000, '<a:shade val="20000"/><a:satMod val="255000"/>'))]
    if master.styles == "office2007":
        fills.append(_gradient((0, '<a:tint val="80000"/><a:satMod val="300000"/>'),
                               (100000, '<a:shade val="30000"/><a:satMod val="200000"/>'), shade=RADIAL_FROM_TOP))
    else:
        key = f"texture-{seed % 4}" if master.styles == "texture" else "photo-1.2"
        fills.append(picture_fill(parts.image(rels, key), tiled=master.styles == "texture", declare=f' xmlns:r="{R}"'))
    return "".join(fills)


# --- masters and layouts ------------------------------------------------------------------

class Frame:
    """Where a master puts things on a slide of `size`, given its band."""

    def __init__(self, master: MasterPlan, size: tuple[int, int]):
        self.w, self.h = size
        self.band_left = BAND * 6 // 11 if "band" in master.art and master.band == "left" else 0
        self.left = self.band_left + MARGIN
        self.title_on_band = master.title_on_band
        if self.title_on_band:
            logo = LOGO_W + MARGIN // 2 if "logo" in master.art else 0
            self.title = (self.left, 137160, self.w - self.left - MARGIN - logo, BAND - 274320)
            self.body_top = BAND + 274320
        elif "legacy-group" in master.art:
            self.title = (self.left, 914400, self.w - self.left - MARGIN, 1005840)
            self.body_top = 2057400
        else:
            self.title = (self.left, 274320, self.w - self.left - MARGIN, 1143000)
            self.body_top = 1600200
        self.body = (self.left, self.body_top, self.w - self.left - MARGIN, self.h - self.body_top - 822960)
        self.footer_y = self.h - 502920

    def half(self, right: bool) -> tuple[int, int, int, int]:
        x, y, w, h = self.body
        half = (w - MARGIN // 2) // 2
        return (x + half + MARGIN // 2 if right else x, y, half, h)


def _title_style(master: MasterPlan, size: tuple[int, int]) -> str:
    cap = ' cap="all"' if master.caps_title else ""
    colour = "bg1" if master.title_on_band else "tx1"
    sz = 3600 if size[0] < 10000000 else 4000
    return ('<p:titleStyle><a:lvl1pPr algn="l" defTabSz="914400" rtl="0" eaLnBrk="1" latinLnBrk="0" hangingPunct="1">'
            '<a:lnSpc><a:spcPct val="90000"/></a:lnSpc><a:spcBef><a:spcPct val="0"/></a:spcBef><a:buNone/>'
            f'<a:defRPr sz="{sz}"{cap} kern="1200">{solid(colour)}<a:latin typeface="+mj-lt"/><a:ea typeface="+mj-ea"/>'
            '<a:cs typeface="+mj-cs"/></a:defRPr></a:lvl1pPr></p:titleStyle>')


def _master_art(master: MasterPlan, frame: Frame, parts: Parts, rels: list, seed: int) -> str:
    shapes, next_id = [], 10
    w, h = frame.w, frame.h
    if "band" in master.art:
        box = (0, 0, w, BAND) if master.band == "top" else (0, 0, frame.band_left, h)
        shapes.append(shape(next_id, "Band", box, fill=solid("tx2"), line="<a:ln><a:noFill/></a:ln>", user_drawn=True))
        next_id += 1
    if "line" in master.art:
        if frame.title_on_band:
            start, end, width, colour = (0, BAND + 45720), (w, BAND + 45720), 28575, "accent2"
        else:
            start, end, width, colour = (frame.left, h - 640080), (w - MARGIN, h - 640080), 12700, "accent1"
        shapes.append(line_shape(next_id, "Straight Connector", start, end, width, colour))
        next_id += 1
    if "logo" in master.art:
        rid = parts.image(rels, f"logo-{seed % 5}")
        y = (BAND - LOGO_H) // 2 if frame.title_on_band else h - LOGO_H - 137160
        shapes.append(picture(next_id, "Logo", rid, (w - MARGIN - LOGO_W, y, LOGO_W, LOGO_H)))
        next_id += 1
    if "footer-text" in master.art:
        grey = solid("tx1", '<a:lumMod val="50000"/><a:lumOff val="50000"/>')
        for offset, (text, x) in enumerate((("Company confidential", frame.left),
                                            (f"© 20{20 + seed % 5} Northwind Traders", w // 2 - 1371600))):
            body = para(text_run(text, "en-US", ' sz="1000"', grey))
            shapes.append(shape(next_id + offset, f"TextBox {next_id + offset}", (x, frame.footer_y, 2743200, 307777),
                                body=body, text_box=True, fill="<a:noFill/>",
                                body_pr='<a:bodyPr wrap="square" rtlCol="0"><a:spAutoFit/></a:bodyPr>'))
        next_id += 2
    if "legacy-group" in master.art:
        width = _units(w)
        members = (_legacy_text(next_id, (width - 2304, 100, 2016, 300), "Northwind Traders", 1800, bold=True)
                   + _legacy_text(next_id + 1, (288, 130, 200, 200), "", 1800, fill=solid("accent1"))
                   + _legacy_line(next_id + 2, (288, 480), (width - 288, 480), 25400, "tx2"))
        shapes.append(legacy_group(next_id + 3, (288, 100), (width - 576, 400), members))
    return "".join(shapes)


def master_xml(master: MasterPlan, frame: Frame, layout_ids: list[tuple[int, str]], parts: Parts, rels: list,
               seed: int) -> str:
    w, h = frame.w, frame.h
    levels = "".join(para(text_run(prompt, "en-US"), level_ppr(level)) for level, prompt in enumerate(
        ("Body text, first level", "Second level", "Third level", "Fourth level", "Fifth level")))
    footers = "".join(shape(5 + i, f"{name} Placeholder {4 + i}", (x, frame.footer_y, 2743200, 365125),
                            ph=f'<p:ph type="{kind}" sz="quarter" idx="{10 + i}"/>', body="")
                      for i, (kind, name, x) in enumerate((("dt", "Date", frame.left), ("ftr", "Footer", w // 2),
                                                           ("sldNum", "Slide Number", w - MARGIN - 2743200))))
    placeholders = (shape(2, "Title Placeholder 1", frame.title, ph='<p:ph type="title"/>',
                          body=para(text_run("Click to edit Master title style", "en-US")),
                          body_pr='<a:bodyPr vert="horz" lIns="91440" tIns="45720" rIns="91440" bIns="45720" '
                                  'rtlCol="0" anchor="ctr"><a:normAutofit/></a:bodyPr>')
                    + shape(3, "Text Placeholder 2", frame.body, ph='<p:ph type="body" idx="1"/>', body=levels,
                            body_pr='<a:bodyPr vert="horz" lIns="91440" tIns="45720" rIns="91440" bIns="45720" '
                                    'rtlCol="0"><a:normAutofit/></a:bodyPr>')
                    + footers)
    art = _master_art(master, frame, parts, rels, seed)
    bullets = WINGDINGS_LEVELS if master.bullets == "wingdings" else (ARIAL_BULLET,)
    layouts = "".join(f'<p:sldLayoutId id="{lid}" r:id="{rid}"/>' for lid, rid in layout_ids)
    return (f'{DECL}<p:sldMaster {NAMESPACES}><p:cSld>{background_xml(master.background, parts, rels)}'
            f'{sp_tree(art + placeholders)}</p:cSld><p:clrMap {CLR_MAP}/><p:sldLayoutIdLst>{layouts}</p:sldLayoutIdLst>'
            f'<p:txStyles>{_title_style(master, (w, h))}<p:bodyStyle>{_level_styles(2800, True, bullets)}</p:bodyStyle>'
            f'<p:otherStyle><a:defPPr><a:defRPr lang="en-US"/></a:defPPr>{_level_styles(1800, False)}</p:otherStyle>'
            "</p:txStyles></p:sldMaster>")


NO_BULLET = "<a:buNone/>"


def _colour_style(colour: str, extra: str = "", ppr: str = "", bullet: str = "") -> str:
    """A list style's first level: its text colour and run attributes, and
    for body text set apart from lists, no bullet and no indent."""
    if bullet:
        ppr += ' marL="0" indent="0"'
    return f"<a:lvl1pPr{ppr}>{bullet}<a:defRPr{extra}>{solid(colour)}</a:defRPr></a:lvl1pPr>"


def layout_placeholders(layout: LayoutPlan, frame: Frame) -> list[tuple[str, tuple | None, str, str, str]]:
    """(ph element, box or None for the master's, prompt, spPr fill, list style) of each placeholder."""
    w, h, left, top = frame.w, frame.h, frame.left, frame.body_top
    dark = layout.background is not None and layout.background.dark
    text = "bg1" if dark else "tx1"
    white = _colour_style("bg1")
    own = _colour_style(text, bullet=NO_BULLET)
    role = layout.role
    if role in ("title", "closing"):
        width = w // 2 - left if "picture" in layout.art else w - 2 * left
        centred = ' algn="ctr"' if role == "closing" else ""
        title = ('<p:ph type="ctrTitle"/>', (left, h * 28 // 100, width, h * 25 // 100), "Title", "",
                 _colour_style(text, ppr=centred))
        if role == "closing":
            return [title]
        return [title, ('<p:ph type="subTitle" idx="1"/>', (left, h * 56 // 100, width, h * 15 // 100), "Subtitle", "",
                        _colour_style(text, ' sz="2000"', bullet=NO_BULLET))]
    if role == "content":
        return [('<p:ph type="title"/>', None, "Title", "", ""), ('<p:ph idx="1"/>', None, "", "", "")]
    if role == "section":
        if "panel" in layout.art:
            return [('<p:ph type="title"/>', (left, h * 30 // 100, w * 38 // 100 - left - MARGIN, h * 30 // 100),
                     "Section", "", white),
                    ('<p:ph type="body" idx="1"/>', (w * 42 // 100, h * 30 // 100, w * 50 // 100, h * 40 // 100),
                     "Text", "", own)]
        return [('<p:ph type="title"/>', (left, h * 25 // 100, w - left - MARGIN, h * 38 // 100), "Section", "",
                 _colour_style(text)),
                ('<p:ph type="body" idx="1"/>', (left, h * 66 // 100, w - left - MARGIN, h * 18 // 100), "Text", "", own)]
    if role in ("two", "title-only"):
        halves = [('<p:ph sz="half" idx="1"/>', frame.half(False), "", "", ""),
                  ('<p:ph sz="half" idx="2"/>', frame.half(True), "", "", "")] if role == "two" else []
        return [('<p:ph type="title"/>', None, "Title", "", "")] + halves
    if role == "picture":
        third = w * 32 // 100
        return [('<p:ph type="title"/>', (left, top, third, h * 18 // 100), "Title", "", _colour_style(text)),
                ('<p:ph type="pic" idx="1"/>', (left + third + MARGIN, top, w - 2 * left - third - MARGIN,
                                                 h - top - 914400), "", "", ""),
                ('<p:ph type="body" sz="half" idx="2"/>', (left, top + h * 20 // 100, third, h * 40 // 100),
                 "Caption", "", _colour_style(text, ' sz="1600"', bullet=NO_BULLET))]
    if role == "quote":
        fill = solid("accent1", '<a:lumMod val="20000"/><a:lumOff val="80000"/>') + f'<a:ln w="12700">{solid("accent1")}</a:ln>'
        return [('<p:ph type="body" idx="1"/>', (w * 12 // 100, h * 24 // 100, w * 76 // 100, h * 40 // 100), "Quote",
                 fill, _colour_style("tx1", ' sz="2800" i="1"', ' algn="ctr"', NO_BULLET)),
                ('<p:ph type="body" sz="quarter" idx="2"/>', (w * 12 // 100, h * 68 // 100, w * 76 // 100,
                                                              h * 10 // 100), "Who said it", "",
                 _colour_style("tx1", ' sz="1800"', ' algn="r"', NO_BULLET))]
    if role == "number":
        return [('<p:ph type="title"/>', (w * 25 // 100, h * 24 // 100, w * 50 // 100, h * 32 // 100), "42%",
                 solid("accent2"), _colour_style("bg1", ' sz="8000" b="1"', ' algn="ctr"')),
                ('<p:ph type="body" idx="1"/>', (w * 15 // 100, h * 62 // 100, w * 70 // 100, h * 18 // 100),
                 "What it means", "", _colour_style("tx1", "", ' algn="ctr"', NO_BULLET))]
    return []


def _layout_art(layout: LayoutPlan, frame: Frame, parts: Parts, rels: list, seed: int) -> str:
    w, h = frame.w, frame.h
    shapes = []
    if "panel" in layout.art:
        shapes.append(shape(20, "Panel", (0, 0, w * 38 // 100, h), fill=solid("tx2"), line="<a:ln><a:noFill/></a:ln>",
                            user_drawn=True))
    if "stripe" in layout.art:
        shapes.append(shape(21, "Stripe", (0, h - 228600, w, 228600), fill=solid("accent1"),
                            line="<a:ln><a:noFill/></a:ln>", user_drawn=True))
    if "picture" in layout.art:
        key = ("photo-0.6", "photo-1.2")[seed % 2]
        shapes.append(picture(22, "Picture", parts.image(rels, key), (w // 2, 0, w - w // 2, h)))
    if "quote-mark" in layout.art:
        mark = para(text_run("“", "en-US", ' sz="12000"', solid("accent1") + font("Georgia")))
        shapes.append(shape(23, "Quote Mark", (w * 5 // 100, h * 12 // 100, 1371600, 1828800), body=mark,
                            text_box=True, fill="<a:noFill/>", body_pr='<a:bodyPr wrap="none" rtlCol="0"/>'))
    return "".join(shapes)


def layout_xml(layout: LayoutPlan, frame: Frame, parts: Parts, rels: list, seed: int) -> str:
    shapes = [_layout_art(layout, frame, parts, rels, seed)]
    for number, (ph, box, prompt, fill, list_style) in enumerate(layout_placeholders(layout, frame), start=2):
        body = para(text_run(prompt, "en-US")) if prompt else ""
        shapes.append(shape(number, f"{prompt or 'Content'} Placeholder {number - 1}", box, ph=ph, body=body,
                            fill=fill, list_style=list_style))
    hide = ' showMasterSp="0"' if not layout.show_master_sp else ""
    preserve = ' preserve="1"' if layout.kind == "cust" else ""
    return (f'{DECL}<p:sldLayout {NAMESPACES}{hide} type="{layout.kind}"{preserve}><p:cSld name="{layout.name}">'
            f'{background_xml(layout.background, parts, rels)}{sp_tree("".join(shapes))}</p:cSld>'
            '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>')


# --- slides ---------------------------------------------------------------------------------

class Words:
    """Titles and lines in the deck's language, now and then in English."""

    def __init__(self, rng: random.Random, language: str):
        self.rng = rng
        self.titles, self.lines = PHRASES[language]

    def title(self) -> str:
        return self.rng.choice(self.titles if self.rng.random() < 0.8 else PHRASES["en"][0])

    def line(self) -> str:
        return self.rng.choice(self.lines if self.rng.random() < 0.8 else PHRASES["en"][1])


CODE = ("def quarterly(total, months=3):", "    share = total / months", "    return round(share, 2)", "",
        "for region in REGIONS:", "    print(region, quarterly(sales[region]))")
AUTONUM = ("arabicPeriod", "alphaLcParenR", "romanUcPeriod", "arabicParenR")


def _title(text: str, lang: str, ph: str = '<p:ph type="title"/>') -> str:
    return shape(2, "Title 1", None, ph=ph, body=para(text_run(text, lang)))


def _bullets(words: Words, lang: str, rng: random.Random, bullets: tuple[str, str] = ("", "")) -> str:
    items = []
    for _ in range(rng.randint(3, 5)):
        level = 0 if rng.random() < 0.65 else 1
        items.append(para(text_run(words.line(), lang), level_ppr(level, bullets[level])))
    return "".join(items)


def _body(shape_id: int, ph: str, paragraphs: str, box=None, style: str = "") -> str:
    return shape(shape_id, f"Content Placeholder {shape_id}", box, ph=ph, body=paragraphs, style=style)


def _slide_shapes(plan: FidelityPlan, slide: SlidePlan, frame: Frame, parts: Parts, rels: list, rng: random.Random,
                  words: Words, lang: str) -> list[str]:
    w, h, left, top = frame.w, frame.h, frame.left, frame.body_top
    kind = slide.kind
    shapes: list[str] = []
    if kind == "title":
        shapes += [_title(words.title(), lang, '<p:ph type="ctrTitle"/>'),
                   _body(3, '<p:ph type="subTitle" idx="1"/>', para(text_run(f"{words.line()} · FY{2021 + plan.seed % 5}",
                                                                            lang)))]
    elif kind == "closing":
        shapes.append(_title(rng.choice(("Thank you", "Questions?", "Danke", "Merci")), lang, '<p:ph type="ctrTitle"/>'))
    elif kind in ("bullets", "symbol-bullets"):
        bullets = (wingdings(rng.choice("l§")), wingdings(rng.choice("Øü"))) if kind == "symbol-bullets" else ("", "")
        shapes += [_title(words.title(), lang), _body(3, '<p:ph idx="1"/>', _bullets(words, lang, rng, bullets))]
    elif kind == "numbered":
        numbering = f'<a:buFont typeface="+mj-lt"/><a:buAutoNum type="{rng.choice(AUTONUM)}"/>'
        ppr = f'<a:pPr marL="514350" indent="-514350">{numbering}</a:pPr>'
        items = []
        for index in range(rng.randint(4, 6)):
            items.append(para(text_run(words.line(), lang), ppr))
            if index in (1, 3) or rng.random() < 0.2:
                items.append(f'<a:p>{ppr}<a:endParaRPr lang="{lang}" dirty="0"/></a:p>')
        shapes += [_title(words.title(), lang), _body(3, '<p:ph idx="1"/>', "".join(items))]
    elif kind == "fonts":
        serif = rng.sample(("Palatino Linotype", "Times New Roman", "Cambria"), 2)
        quote = para(text_run(words.line(), lang, ' i="1"', font(serif[0])))
        plain = para(text_run(words.line(), lang, "", font(serif[1])))
        x, y, width, height = frame.body
        shapes += [_title(words.title(), lang), _body(3, '<p:ph idx="1"/>', quote + plain, (x, y, width * 45 // 100, height))]
        mono = rng.choice(("Consolas", "Courier New"))
        code = "".join(para(text_run(line, "en-US", ' sz="1400"', font(mono))) if line else empty_para(1400)
                       for line in CODE)
        shapes.append(shape(4, "TextBox 3", (x + width // 2, y, width // 2, height * 60 // 100), body=code,
                            text_box=True, fill=solid("bg1", '<a:lumMod val="95000"/>'),
                            body_pr='<a:bodyPr wrap="square" rtlCol="0"/>'))
    elif kind == "text-picture":
        size = rng.choice((1800, 2000, 2400))
        attrs = f' sz="{size}"'
        empties = rng.randint(5, 8)
        body = (para(text_run(words.line(), lang, attrs)) + para(text_run(words.line(), lang, attrs))
                + empty_para(size) * empties + para(text_run(f"Figure 1. {words.line()}", lang, ' sz="1400" i="1"')))
        line_h = size * 12 * 12700 // 1000  # 1.2 lines of `size` hundredths of a point, in EMU
        shapes += [_title(words.title(), lang),
                   shape(3, "TextBox 2", (left, top, w * 55 // 100, line_h * (empties + 4)), body=body, text_box=True,
                         fill="<a:noFill/>", body_pr='<a:bodyPr wrap="square" rtlCol="0"><a:spAutoFit/></a:bodyPr>')]
        key = rng.choice(("photo-0.6", "shot-0.6", "photo-1.2"))
        box = fitted(key, left + 91440, top + 45720 + 2 * line_h + line_h // 4, w * 50 // 100,
                     empties * line_h - line_h // 2)
        shapes.append(picture(4, "Picture 3", parts.image(rels, key), box))
    elif kind == "legacy":
        shapes.append(_title(words.title(), lang))
        texts = ([words.title()] + rng.sample(("Plan", "Build", "Review", "Ship", "Measure", "Learn"), 3)
                 + [f"{rng.randint(2, 12)} weeks" for _ in range(3)])
        shapes.append(legacy_diagram(10, (_units(left), _units(top)), rng, texts))
    elif kind == "section":
        shapes += [_title(words.title(), lang), _body(3, '<p:ph type="body" idx="1"/>', para(text_run(words.line(), lang)))]
    elif kind == "quote":
        shapes += [_body(2, '<p:ph type="body" idx="1"/>', para(text_run(words.line(), lang))),
                   _body(3, '<p:ph type="body" sz="quarter" idx="2"/>',
                         para(text_run(rng.choice(("— A. Rivera, CFO", "— M. Chen, customer", "— J. Okafor")), lang)))]
    elif kind == "number":
        shapes += [_title(f"{rng.randint(12, 98)}%", lang), _body(3, '<p:ph type="body" idx="1"/>',
                                                                  para(text_run(words.line(), lang)))]
    elif kind in ("callout", "two"):
        shapes += [_title(words.title(), lang), _body(3, '<p:ph sz="half" idx="1"/>', _bullets(words, lang, rng))]
        if kind == "callout":
            style = ('<p:style><a:lnRef idx="2">' + scheme("accent1", '<a:shade val="50000"/>') + '</a:lnRef>'
                     f'<a:fillRef idx="{slide.fill_ref}">{scheme("accent1")}</a:fillRef><a:effectRef idx="0">'
                     f'{scheme("accent1")}</a:effectRef><a:fontRef idx="minor">{scheme("lt1")}</a:fontRef></p:style>')
            shapes.append(_body(4, '<p:ph sz="half" idx="2"/>', _bullets(words, lang, rng), style=style))
        elif rng.random() < 0.5:
            shapes.append(picture(4, "Content Placeholder 3", parts.image(rels, rng.choice(("photo-0.6", "shot-1"))),
                                  None, ph='<p:ph sz="half" idx="2"/>'))
        else:
            shapes.append(_body(4, '<p:ph sz="half" idx="2"/>', _bullets(words, lang, rng)))
    elif kind == "picture":
        shapes += [_title(words.title(), lang),
                   picture(3, "Picture Placeholder 2", parts.image(rels, rng.choice(("photo-1.2", "shot-1.5"))), None,
                           ph='<p:ph type="pic" idx="1"/>'),
                   _body(4, '<p:ph type="body" sz="half" idx="2"/>', para(text_run(words.line(), lang)))]
    elif kind == "full-picture":
        if slide.background is None:
            shapes.append(picture(3, "Picture 2", parts.image(rels, "photo-2"), (0, 0, w, h)))
        title = para(text_run(words.title(), lang, ' sz="4400" b="1"', solid("bg1")))
        shapes.append(shape(4, "TextBox 3", (left, h * 70 // 100, w - 2 * left, 1005840), body=title, text_box=True,
                            fill="<a:noFill/>", body_pr='<a:bodyPr wrap="square" rtlCol="0"><a:spAutoFit/></a:bodyPr>'))
    if slide.hidden_shape:
        shapes.append(_hidden_shape(rng, frame, parts, rels, lang))
    return shapes


def _hidden_shape(rng: random.Random, frame: Frame, parts: Parts, rels: list, lang: str) -> str:
    """What authors hide rather than delete: a draft stamp, an old picture, a
    reminder note, placed over the content."""
    w, h = frame.w, frame.h
    choice = rng.randrange(3)
    if choice == 0:
        stamp = para(text_run("DRAFT", lang, ' sz="4000" b="1"', solid("bg1")), '<a:pPr algn="ctr"/>')
        return shape(40, "Draft Stamp", (w * 55 // 100, h * 30 // 100, w * 35 // 100, h * 20 // 100), body=stamp,
                     fill='<a:solidFill><a:srgbClr val="C00000"/></a:solidFill>', hidden=True,
                     body_pr='<a:bodyPr rtlCol="0" anchor="ctr"/>')
    if choice == 1:
        key = rng.choice(("photo-0.6", "shot-0.6"))
        return picture(40, "Old Picture", parts.image(rels, key),
                       fitted(key, w * 20 // 100, h * 25 // 100, w * 60 // 100, h * 55 // 100), hidden=True)
    note = para(text_run("Check these figures with finance before sending", lang, ' sz="1800"'))
    return shape(40, "Reminder", (w * 60 // 100, h * 55 // 100, w * 30 // 100, h * 25 // 100), body=note,
                 fill='<a:solidFill><a:srgbClr val="FFF2A8"/></a:solidFill>', hidden=True, geometry="foldedCorner",
                 body_pr='<a:bodyPr rtlCol="0" anchor="t"/>')


def slide_xml(plan: FidelityPlan, slide: SlidePlan, number: int, frame: Frame, parts: Parts, rels: list) -> str:
    rng = random.Random(f"{plan.name}-{number}")
    lang_code = LANGUAGES[plan.seed % len(LANGUAGES)]
    shapes = _slide_shapes(plan, slide, frame, parts, rels, rng, Words(rng, lang_code), LANG_TAGS[lang_code])
    attrs = (' show="0"' if slide.hidden else "") + ("" if slide.show_master_sp else ' showMasterSp="0"')
    return (f'{DECL}<p:sld {NAMESPACES}{attrs}><p:cSld>{background_xml(slide.background, parts, rels)}'
            f'{sp_tree("".join(shapes))}</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>')


# --- the package --------------------------------------------------------------------------

def add_template(parts: Parts, master: MasterPlan, frame: Frame, seed: int) -> None:
    """The package's relationships, the master with its layouts and its
    theme, and the notes master: all of a deck but its slides and the
    presentation's own parts."""
    package = parts.package
    package.add("_rels/.rels", rels_xml([
        ("rId2", PACKAGE_RT + "core-properties", "docProps/core.xml"),
        ("rId1", "officeDocument", "ppt/presentation.xml"),
        ("rId3", PACKAGE_RT + "thumbnail", "docProps/thumbnail.jpeg"),
    ]))
    master_rels, layout_ids = [], []
    for number, layout in enumerate(master.layouts, start=1):
        rels = [("rId1", "slideMaster", "../slideMasters/slideMaster1.xml")]
        package.add(f"ppt/slideLayouts/slideLayout{number}.xml", layout_xml(layout, frame, parts, rels, seed),
                    CT + "slideLayout+xml")
        package.add(f"ppt/slideLayouts/_rels/slideLayout{number}.xml.rels", rels_xml(rels))
        master_rels.append((f"rId{number}", "slideLayout", f"../slideLayouts/slideLayout{number}.xml"))
        layout_ids.append((2147483649 + number, f"rId{number}"))
    master_rels.append((f"rId{len(master_rels) + 1}", "theme", "../theme/theme1.xml"))
    package.add("ppt/slideMasters/slideMaster1.xml", master_xml(master, frame, layout_ids, parts, master_rels, seed),
                CT + "slideMaster+xml")
    package.add("ppt/slideMasters/_rels/slideMaster1.xml.rels", rels_xml(master_rels))
    theme_rels: list = []
    package.add("ppt/theme/theme1.xml", theme_xml(master.theme, _theme_backgrounds(master, parts, theme_rels, seed)),
                THEME_CT)
    if theme_rels:
        package.add("ppt/theme/_rels/theme1.xml.rels", rels_xml(theme_rels))
    _add_notes_master(package, theme_number=2)


def add_document(package: Package, slide_count: int, size: tuple[int, int], title: str, seed: int) -> None:
    """presentation.xml and its parts, the thumbnail and the core properties."""
    _add_presentation(package, [(2147483648, "rId1")], slide_count, size)
    package.add("docProps/thumbnail.jpeg", media.thumbnail_jpeg(seed), stored=True)
    package.add("docProps/core.xml", _core_xml(title, seed),
                "application/vnd.openxmlformats-package.core-properties+xml")


def build(plan: FidelityPlan, target: Path) -> None:
    parts = Parts()
    frame = Frame(plan.master, plan.size)
    add_template(parts, plan.master, frame, plan.seed)
    package = parts.package
    for number, slide in enumerate(plan.slides, start=1):
        rels = [("rId1", "slideLayout", f"../slideLayouts/slideLayout{slide.layout + 1}.xml")]
        package.add(f"ppt/slides/slide{number}.xml", slide_xml(plan, slide, number, frame, parts, rels), CT + "slide+xml")
        package.add(f"ppt/slides/_rels/slide{number}.xml.rels", rels_xml(rels))
    add_document(package, len(plan.slides), plan.size, plan.name, plan.seed)
    package.write(target)
