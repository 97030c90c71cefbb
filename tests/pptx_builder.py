"""Build small .pptx packages in memory from hand-written PresentationML.

The loader tests need packages that differ from a well-formed deck in one
precise way (a missing relationship, a reordered slide list, a broken zip
header).  Office-generated files are far too large to reason about, so the
decks here are the smallest XML that still reads as real PresentationML.

Typical use::

    parts = deck_parts(["first", "second"])       # dict: part name -> bytes
    del parts["ppt/_rels/presentation.xml.rels"]   # bend it
    data = build_zip(parts)                        # bytes of a .pptx

Zip-level faults are applied to the finished bytes with `set_encrypted`,
`set_method`, `corrupt_entry_data` and `truncated`.

Slide content is written the same way: `shape`, `group`, `pic`, `connector`,
`table`, `graphic_frame` and `alternate_content` return shape XML, `para`,
`run`, `br` and `fld` text XML, and `one_slide(*shapes)` a whole deck::

    data = one_slide(shape(["Title"]), table([["a", "b"]]))
"""

from __future__ import annotations

import dataclasses
import io
import struct
import warnings
import zipfile
import zlib
from typing import Iterable, Mapping, Sequence, Union

NS_P = "http://schemas.openxmlformats.org/presentationml/2006/main"
NS_A = "http://schemas.openxmlformats.org/drawingml/2006/main"
NS_R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NS_PKG_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
NS_CT = "http://schemas.openxmlformats.org/package/2006/content-types"

_RT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
REL_OFFICE_DOCUMENT = _RT + "officeDocument"
REL_SLIDE = _RT + "slide"
REL_SLIDE_LAYOUT = _RT + "slideLayout"
REL_SLIDE_MASTER = _RT + "slideMaster"
REL_THEME = _RT + "theme"
REL_NOTES_SLIDE = _RT + "notesSlide"
REL_IMAGE = _RT + "image"
REL_CHART = _RT + "chart"
REL_DIAGRAM_DATA = _RT + "diagramData"

_CT = "application/vnd.openxmlformats-officedocument.presentationml."
CT_PRESENTATION = _CT + "presentation.main+xml"
CT_SLIDE = _CT + "slide+xml"
CT_SLIDE_LAYOUT = _CT + "slideLayout+xml"
CT_SLIDE_MASTER = _CT + "slideMaster+xml"
CT_NOTES_SLIDE = _CT + "notesSlide+xml"
CT_THEME = "application/vnd.openxmlformats-officedocument.theme+xml"

XML_DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

# 16:9 widescreen, the default canvas of current PowerPoint versions.
WIDESCREEN = (12192000, 6858000)

Content = Union[bytes, str]


# ---------------------------------------------------------------------------
# XML snippets
# ---------------------------------------------------------------------------


def _esc(text: str) -> str:
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def _attr(text: str) -> str:
    return _esc(text).replace('"', "&quot;")


def rels_xml(rels: Iterable[tuple[str, str, str]]) -> str:
    """A relationships part from (Id, Type, Target) triples, in the given order."""
    body = "".join(
        f'<Relationship Id="{_attr(rid)}" Type="{_attr(rtype)}" Target="{_attr(target)}"/>'
        for rid, rtype, target in rels
    )
    return f'{XML_DECL}<Relationships xmlns="{NS_PKG_RELS}">{body}</Relationships>'


def paragraph(text: str) -> str:
    """One `a:p` holding `text` as a single run; an empty text gives an empty paragraph."""
    if not text:
        return "<a:p/>"
    return f'<a:p><a:r><a:rPr lang="en-US"/><a:t>{_esc(text)}</a:t></a:r></a:p>'


def sp(
    paragraphs: Sequence[str] = (),
    *,
    ph: str | None = None,
    ph_idx: int | None = None,
    shape_id: int = 2,
    name: str = "Shape",
    text_body: bool = True,
) -> str:
    """A `p:sp` shape.

    Each entry of `paragraphs` is plain text (wrapped with `paragraph`) or, when it
    starts with "<", raw XML used verbatim, so tests can place fields, breaks and
    CDATA inside a paragraph.  `ph` makes it a placeholder of that type.
    """
    ph_xml = ""
    if ph is not None or ph_idx is not None:
        attrs = ""
        if ph is not None:
            attrs += f' type="{_attr(ph)}"'
        if ph_idx is not None:
            attrs += f' idx="{ph_idx}"'
        ph_xml = f"<p:ph{attrs}/>"
    paras = "".join(p if p.startswith("<") else paragraph(p) for p in paragraphs)
    body = ""
    if text_body:
        body = f"<p:txBody><a:bodyPr/><a:lstStyle/>{paras or '<a:p/>'}</p:txBody>"
    return (
        "<p:sp>"
        f'<p:nvSpPr><p:cNvPr id="{shape_id}" name="{_attr(name)}"/>'
        f'<p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr><p:nvPr>{ph_xml}</p:nvPr></p:nvSpPr>'
        "<p:spPr/>"
        f"{body}"
        "</p:sp>"
    )


def picture(rel_id: str, *, shape_id: int = 3, name: str = "Picture") -> str:
    """A `p:pic` whose blip refers to relationship `rel_id`."""
    return (
        "<p:pic>"
        f'<p:nvPicPr><p:cNvPr id="{shape_id}" name="{_attr(name)}"/>'
        '<p:cNvPicPr><a:picLocks noChangeAspect="1"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>'
        f'<p:blipFill><a:blip r:embed="{_attr(rel_id)}"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>'
        '<p:spPr><a:xfrm><a:off x="914400" y="914400"/><a:ext cx="914400" cy="914400"/></a:xfrm>'
        '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr>'
        "</p:pic>"
    )


def sp_tree(*shapes: str) -> str:
    return (
        "<p:spTree>"
        '<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
        '<p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/>'
        '<a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>'
        f"{''.join(shapes)}"
        "</p:spTree>"
    )


def _root(tag: str, inner: str, attrs: str = "") -> str:
    return (
        f'{XML_DECL}<p:{tag} xmlns:a="{NS_A}" xmlns:r="{NS_R}" xmlns:p="{NS_P}"{attrs}>'
        f"{inner}</p:{tag}>"
    )


def slide_xml(*shapes: str) -> str:
    return _root(
        "sld",
        f"<p:cSld>{sp_tree(*shapes)}</p:cSld>"
        "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>",
    )


def notes_xml(*shapes: str) -> str:
    """A notes slide whose shape tree holds `shapes` (see `sp`)."""
    return _root(
        "notes",
        f"<p:cSld>{sp_tree(*shapes)}</p:cSld>"
        "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>",
    )


def notes_for_text(text: str) -> str:
    """A notes slide laid out as PowerPoint writes one: a slide image placeholder,
    the body placeholder holding `text` (one paragraph per line) and a slide
    number placeholder."""
    return notes_xml(
        sp(ph="sldImg", shape_id=2, name="Slide Image Placeholder 1", text_body=False),
        sp(text.split("\n"), ph="body", ph_idx=1, shape_id=3, name="Notes Placeholder 2"),
        sp(
            ['<a:p><a:fld id="{B6F15528-21DE-4FAA-801E-634DDDAF4B2B}" type="slidenum">'
             '<a:rPr lang="en-US"/><a:t>1</a:t></a:fld></a:p>'],
            ph="sldNum", ph_idx=5, shape_id=4, name="Slide Number Placeholder 3",
        ),
    )


_CLR_MAP = (
    '<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" '
    'accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" '
    'folHlink="folHlink"/>'
)


def layout_xml(display_name: str, layout_type: str = "obj") -> str:
    title = sp(ph="title", shape_id=2, name="Title 1")
    return _root(
        "sldLayout",
        f'<p:cSld name="{_attr(display_name)}">{sp_tree(title)}</p:cSld>'
        "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>",
        f' type="{_attr(layout_type)}" preserve="1"',
    )


def master_xml(layout_rel_ids: Sequence[str]) -> str:
    ids = "".join(
        f'<p:sldLayoutId id="{2147483649 + i}" r:id="{rid}"/>' for i, rid in enumerate(layout_rel_ids)
    )
    title = sp(ph="title", shape_id=2, name="Title Placeholder 1")
    return _root(
        "sldMaster",
        f"<p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>"
        f"{sp_tree(title)}</p:cSld>{_CLR_MAP}"
        f"<p:sldLayoutIdLst>{ids}</p:sldLayoutIdLst>"
        "<p:txStyles><p:titleStyle/><p:bodyStyle/><p:otherStyle/></p:txStyles>",
    )


def theme_xml(name: str = "Office Theme") -> str:
    def colour(tag: str, rgb: str) -> str:
        return f'<a:{tag}><a:srgbClr val="{rgb}"/></a:{tag}>'

    scheme = "".join(
        colour(tag, rgb)
        for tag, rgb in [
            ("dk1", "000000"), ("lt1", "FFFFFF"), ("dk2", "44546A"), ("lt2", "E7E6E6"),
            ("accent1", "4472C4"), ("accent2", "ED7D31"), ("accent3", "A5A5A5"),
            ("accent4", "FFC000"), ("accent5", "5B9BD5"), ("accent6", "70AD47"),
            ("hlink", "0563C1"), ("folHlink", "954F72"),
        ]
    )
    fonts = (
        '<a:fontScheme name="Office">'
        '<a:majorFont><a:latin typeface="Calibri Light"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont>'
        '<a:minorFont><a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont>'
        "</a:fontScheme>"
    )
    return (
        f'{XML_DECL}<a:theme xmlns:a="{NS_A}" name="{_attr(name)}"><a:themeElements>'
        f'<a:clrScheme name="Office">{scheme}</a:clrScheme>{fonts}'
        '<a:fmtScheme name="Office"><a:fillStyleLst/><a:lnStyleLst/><a:effectStyleLst/>'
        # The three background styles every real theme lists; bgRef 1001 is
        # the first, a plain fill in the reference's colour.
        '<a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
        '<a:solidFill><a:schemeClr val="phClr"><a:tint val="95000"/></a:schemeClr></a:solidFill>'
        '<a:gradFill><a:gsLst><a:gs pos="0"><a:schemeClr val="phClr"/></a:gs>'
        '<a:gs pos="100000"><a:schemeClr val="phClr"><a:shade val="80000"/></a:schemeClr></a:gs></a:gsLst>'
        "</a:gradFill></a:bgFillStyleLst></a:fmtScheme>"
        "</a:themeElements></a:theme>"
    )


def presentation_xml(
    slide_rel_ids: Sequence[str],
    slide_size: tuple[object, object] | None = WIDESCREEN,
    master_rel_ids: Sequence[str] = ("rId1",),
) -> str:
    """`ppt/presentation.xml`.  `slide_size` values are written verbatim as the
    cx / cy attribute text (so "12.5" or "+5" can be tried); None leaves out
    `sldSz` altogether."""
    masters = "".join(
        f'<p:sldMasterId id="{2147483648 + i}" r:id="{rid}"/>' for i, rid in enumerate(master_rel_ids)
    )
    slides = "".join(f'<p:sldId id="{256 + i}" r:id="{rid}"/>' for i, rid in enumerate(slide_rel_ids))
    size = ""
    if slide_size is not None:
        cx, cy = slide_size
        size = f'<p:sldSz cx="{_attr(str(cx))}" cy="{_attr(str(cy))}"/>'
    return _root(
        "presentation",
        f"<p:sldMasterIdLst>{masters}</p:sldMasterIdLst>"
        + (f"<p:sldIdLst>{slides}</p:sldIdLst>" if slide_rel_ids else "")
        + f'{size}<p:notesSz cx="6858000" cy="9144000"/>'
        "<p:defaultTextStyle><a:lvl1pPr><a:defRPr sz=\"1800\"/></a:lvl1pPr></p:defaultTextStyle>",
        ' saveSubsetFonts="1"',
    )


def png_bytes(width: int = 2, height: int = 2, rgb: tuple[int, int, int] = (255, 0, 0)) -> bytes:
    """A valid RGB PNG of one flat colour, built with zlib alone."""

    def chunk(kind: bytes, payload: bytes) -> bytes:
        return (
            struct.pack(">I", len(payload))
            + kind
            + payload
            + struct.pack(">I", zlib.crc32(kind + payload) & 0xFFFFFFFF)
        )

    row = b"\x00" + bytes(rgb) * width
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (
        b"\x89PNG\r\n\x1a\n"
        + chunk(b"IHDR", ihdr)
        + chunk(b"IDAT", zlib.compress(row * height))
        + chunk(b"IEND", b"")
    )


# ---------------------------------------------------------------------------
# Slide content: shapes, text, tables
# ---------------------------------------------------------------------------
#
# Every function here returns an XML fragment as text, so tests can splice in a
# malformed attribute or cut a part short wherever they need to.  Attribute
# values given as str are written verbatim (escaped), which is how tests try
# "12.5" or "+5" where an integer belongs.

NS_MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
URI_TABLE = "http://schemas.openxmlformats.org/drawingml/2006/table"
URI_CHART = "http://schemas.openxmlformats.org/drawingml/2006/chart"
URI_DIAGRAM = "http://schemas.openxmlformats.org/drawingml/2006/diagram"
NS_C = URI_CHART
NS_DGM = URI_DIAGRAM

Rect = Sequence[object]


def _attrs(**values: object) -> str:
    """` name="value"` pairs for the values that are not None, in keyword order."""
    return "".join(f' {k}="{_attr(str(v))}"' for k, v in values.items() if v is not None)


def xfrm(
    rect: Rect | None = None,
    *,
    child: Rect | None = None,
    rot: object = None,
    flip_h: object = None,
    tag: str = "a:xfrm",
) -> str:
    """A transform.  `rect` is (x, y, cx, cy) for `off` and `ext`, `child` the
    same for `chOff` and `chExt`; None leaves the pair out.  `tag` is "p:xfrm"
    for a graphic frame."""
    inner = ""
    if rect is not None:
        x, y, cx, cy = rect
        inner += f"<a:off{_attrs(x=x, y=y)}/><a:ext{_attrs(cx=cx, cy=cy)}/>"
    if child is not None:
        x, y, cx, cy = child
        inner += f"<a:chOff{_attrs(x=x, y=y)}/><a:chExt{_attrs(cx=cx, cy=cy)}/>"
    return f"<{tag}{_attrs(rot=rot, flipH=flip_h)}>{inner}</{tag}>"


def solid(rgb: str) -> str:
    return f'<a:solidFill><a:srgbClr val="{_attr(rgb)}"/></a:solidFill>'


def scheme_fill(slot: str) -> str:
    return f'<a:solidFill><a:schemeClr val="{_attr(slot)}"/></a:solidFill>'


def gradient(*stops: str) -> str:
    """A linear gradient; each stop is an RGB hex text or raw colour XML."""
    gs = "".join(
        f'<a:gs pos="{i * 100000 // max(len(stops) - 1, 1)}">'
        + (stop if stop.startswith("<") else f'<a:srgbClr val="{_attr(stop)}"/>')
        + "</a:gs>"
        for i, stop in enumerate(stops)
    )
    return f'<a:gradFill rotWithShape="1"><a:gsLst>{gs}</a:gsLst><a:lin ang="5400000" scaled="0"/></a:gradFill>'


def line(rgb: str | None = None, *, w: object = None, dash: str | None = None) -> str:
    inner = (solid(rgb) if rgb is not None else "") + (f'<a:prstDash val="{_attr(dash)}"/>' if dash else "")
    return f"<a:ln{_attrs(w=w)}>{inner}</a:ln>"


def run(
    text: str,
    *,
    b: object = None,
    i: object = None,
    u: object = None,
    strike: object = None,
    sz: object = None,
    color: str | None = None,
    latin: str | None = None,
    ea: str | None = None,
    cs: str | None = None,
    tag: str = "a:r",
    extra: str = "",
) -> str:
    """An `a:r` (or, with tag="a:fld" and `extra` holding its attributes, a field)."""
    children = (
        (solid(color) if color is not None else "")
        + (f'<a:latin typeface="{_attr(latin)}"/>' if latin is not None else "")
        + (f'<a:ea typeface="{_attr(ea)}"/>' if ea is not None else "")
        + (f'<a:cs typeface="{_attr(cs)}"/>' if cs is not None else "")
    )
    rpr = f'<a:rPr lang="en-US"{_attrs(b=b, i=i, u=u, strike=strike, sz=sz)}>{children}</a:rPr>'
    return f"<{tag}{extra}>{rpr}<a:t>{_esc(text)}</a:t></{tag}>"


def br(rpr: str = "") -> str:
    """A line break; `rpr` is placed inside it (its own run properties)."""
    return f"<a:br>{rpr}</a:br>"


def fld(text: str, field_type: str | None = "slidenum", **props) -> str:
    extra = ' id="{B6F15528-21DE-4FAA-801E-634DDDAF4B2B}"' + _attrs(type=field_type)
    return run(text, tag="a:fld", extra=extra, **props)


def para(*content: str, lvl: object = None, algn: str | None = None, ppr: str = "") -> str:
    """An `a:p`.  Items of `content` starting with "<" are raw XML (runs, breaks,
    fields); other items become plain runs.  `ppr` is placed inside `a:pPr`."""
    pattrs = _attrs(lvl=lvl, algn=algn)
    head = f"<a:pPr{pattrs}>{ppr}</a:pPr>" if pattrs or ppr else ""
    body = "".join(c if c.startswith("<") else run(c) for c in content)
    return f"<a:p>{head}{body}</a:p>"


def _paras(paragraphs: Sequence[str]) -> str:
    return "".join(p if p.startswith("<") else para(p) if p else "<a:p/>" for p in paragraphs)


def tx_body(paragraphs: Sequence[str], *, tag: str = "p:txBody", body_pr: str = "<a:bodyPr/>") -> str:
    """A text body.  Plain strings become one-run paragraphs ("" an empty `a:p`)."""
    return f"<{tag}>{body_pr}<a:lstStyle/>{_paras(paragraphs)}</{tag}>"


def shape(
    paragraphs: Sequence[str] | None = None,
    *,
    rect: Rect | None = None,
    geometry: str | None = None,
    fill: str = "",
    ln: str = "",
    ph: str | None = None,
    sp_pr: str | None = None,
    shape_id: int = 10,
    name: str = "Shape",
    body_pr: str = "<a:bodyPr/>",
) -> str:
    """A `p:sp`.  Without `geometry`, `fill` and `ln` it is a plain text shape; with
    any of them an auto shape.  `paragraphs` None leaves out `p:txBody`.
    `sp_pr` replaces the whole content of `p:spPr`."""
    ph_xml = f'<p:ph type="{_attr(ph)}"/>' if ph is not None else ""
    if sp_pr is None:
        geom = f'<a:prstGeom prst="{_attr(geometry)}"><a:avLst/></a:prstGeom>' if geometry else ""
        sp_pr = (xfrm(rect) if rect is not None else "") + geom + fill + ln
    body = tx_body(paragraphs, body_pr=body_pr) if paragraphs is not None else ""
    return (
        f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="{_attr(name)}"/><p:cNvSpPr/>'
        f"<p:nvPr>{ph_xml}</p:nvPr></p:nvSpPr><p:spPr>{sp_pr}</p:spPr>{body}</p:sp>"
    )


def connector(rect: Rect | None = None, *, geometry: str = "straightConnector1", ln: str = "") -> str:
    geom = f'<a:prstGeom prst="{_attr(geometry)}"><a:avLst/></a:prstGeom>'
    return (
        '<p:cxnSp><p:nvCxnSpPr><p:cNvPr id="20" name="Connector"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr>'
        f"<p:spPr>{xfrm(rect) if rect is not None else ''}{geom}{ln}</p:spPr></p:cxnSp>"
    )


def pic(
    rel_id: str | None,
    rect: Rect | None = (0, 0, 914400, 914400),
    *,
    embed_attr: str = "r:embed",
    descr: str | None = None,
) -> str:
    """A `p:pic`; `rel_id` None leaves the blip without an embed attribute,
    `descr` is its alternative text."""
    embed = f' {embed_attr}="{_attr(rel_id)}"' if rel_id is not None else ""
    return (
        f'<p:pic><p:nvPicPr><p:cNvPr id="30" name="Picture"{_attrs(descr=descr)}/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>'
        f"<p:blipFill><a:blip{embed}/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
        f'<p:spPr>{xfrm(rect) if rect is not None else ""}<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr>'
        "</p:pic>"
    )


def group(*children: str, rect: Rect | None = None, child: Rect | None = None) -> str:
    """A `p:grpSp`; `child` defaults to `rect` (an unscaled group)."""
    tf = xfrm(rect, child=child if child is not None else rect) if rect is not None else ""
    return (
        '<p:grpSp><p:nvGrpSpPr><p:cNvPr id="40" name="Group"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
        f"<p:grpSpPr>{tf}</p:grpSpPr>{''.join(children)}</p:grpSp>"
    )


def graphic_frame(uri: str | None, rect: Rect | None = (0, 0, 914400, 914400), *, data: str = "") -> str:
    """A `p:graphicFrame` whose `graphicData` carries `uri` and holds `data`."""
    return (
        '<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="50" name="Frame"/><p:cNvGraphicFramePr/><p:nvPr/>'
        f"</p:nvGraphicFramePr>{xfrm(rect, tag='p:xfrm') if rect is not None else ''}"
        f"<a:graphic><a:graphicData{_attrs(uri=uri)}>{data}</a:graphicData></a:graphic></p:graphicFrame>"
    )


def chart_frame(rel_id: str) -> str:
    """A graphic frame showing the chart part that relationship `rel_id` names."""
    return graphic_frame(URI_CHART, data=f'<c:chart xmlns:c="{NS_C}" r:id="{_attr(rel_id)}"/>')


def diagram_frame(data_rel_id: str) -> str:
    """A SmartArt graphic frame whose data part is relationship `data_rel_id`;
    its layout, style and colour parts are named but need not exist."""
    return graphic_frame(
        URI_DIAGRAM,
        data=f'<dgm:relIds xmlns:dgm="{NS_DGM}" r:dm="{_attr(data_rel_id)}" r:lo="rIdLo" r:qs="rIdQs" r:cs="rIdCs"/>',
    )


def chart_xml(title: str | None, categories: Sequence[str], series: Mapping[str, Sequence[object]]) -> str:
    """A clustered column chart part with cached categories and values, as a
    workbook-backed chart stores them; `title` None leaves the title out."""

    def cache(tag: str, values: Sequence[object]) -> str:
        pts = "".join(f'<c:pt idx="{i}"><c:v>{_esc(str(v))}</c:v></c:pt>' for i, v in enumerate(values))
        return f'<c:{tag}><c:ptCount val="{len(values)}"/>{pts}</c:{tag}>'

    title_xml = ""
    if title is not None:
        title_xml = (f"<c:title><c:tx><c:rich><a:bodyPr/>{paragraph(title)}</c:rich></c:tx>"
                     '<c:overlay val="0"/></c:title><c:autoTitleDeleted val="0"/>')
    sers = "".join(
        f'<c:ser><c:idx val="{i}"/><c:order val="{i}"/>'
        f"<c:tx><c:strRef><c:f>Sheet1!$B$1</c:f>{cache('strCache', [name])}</c:strRef></c:tx>"
        f"<c:cat><c:strRef><c:f>Sheet1!$A$2</c:f>{cache('strCache', categories)}</c:strRef></c:cat>"
        f"<c:val><c:numRef><c:f>Sheet1!$B$2</c:f>{cache('numCache', values)}</c:numRef></c:val></c:ser>"
        for i, (name, values) in enumerate(series.items())
    )
    return (
        f'{XML_DECL}<c:chartSpace xmlns:c="{NS_C}" xmlns:a="{NS_A}" xmlns:r="{NS_R}"><c:chart>{title_xml}'
        f'<c:plotArea><c:layout/><c:barChart><c:barDir val="col"/><c:grouping val="clustered"/>{sers}'
        '<c:axId val="1"/><c:axId val="2"/></c:barChart></c:plotArea></c:chart></c:chartSpace>'
    )


DiagramNode = tuple  # (text, [child nodes])


def diagram_data_xml(nodes: Sequence[DiagramNode]) -> str:
    """A SmartArt data part shaped as PowerPoint writes one: a document point,
    one point per node with its text, parent and sibling transition points,
    presentation points, and the connections between them.  The points are
    listed in reverse, so only the connections give the order a diagram shows.
    `nodes` are (text, children) pairs."""
    points: list[str] = []
    connections: list[str] = []
    counter = iter(range(1, 1_000_000))

    def model_id() -> str:
        return f"{{00000000-0000-0000-0000-{next(counter):012d}}}"

    def text_body(text: str) -> str:
        paras = "".join(paragraph(line) for line in text.split("\n")) if text else '<a:p><a:endParaRPr lang="en-US"/></a:p>'
        return f"<dgm:t><a:bodyPr/><a:lstStyle/>{paras}</dgm:t>"

    def add(parent: str, children: Sequence[DiagramNode]) -> None:
        for order, (text, grandchildren) in enumerate(children):
            node, par, sib, pres = model_id(), model_id(), model_id(), model_id()
            points.append(f'<dgm:pt modelId="{node}"><dgm:prSet phldrT="[Text]"/><dgm:spPr/>{text_body(text)}</dgm:pt>')
            for tid, kind in ((par, "parTrans"), (sib, "sibTrans")):
                points.append(f'<dgm:pt modelId="{tid}" type="{kind}" cxnId="{node}"><dgm:prSet/><dgm:spPr/>'
                              f"{text_body('')}</dgm:pt>")
            points.append(f'<dgm:pt modelId="{pres}" type="pres"><dgm:prSet presAssocID="{node}" presName="text"/>'
                          "<dgm:spPr/></dgm:pt>")
            connections.append(f'<dgm:cxn modelId="{model_id()}" srcId="{parent}" destId="{node}" srcOrd="{order}" '
                               f'destOrd="0" parTransId="{par}" sibTransId="{sib}"/>')
            connections.append(f'<dgm:cxn modelId="{model_id()}" type="presOf" srcId="{node}" destId="{pres}" '
                               'srcOrd="0" destOrd="0"/>')
            add(node, grandchildren)

    doc = model_id()
    add(doc, nodes)
    points.append(f'<dgm:pt modelId="{doc}" type="doc"><dgm:prSet loTypeId="urn:microsoft.com/office/officeart/'
                  '2005/8/layout/hierarchy2"/><dgm:spPr/><dgm:t><a:bodyPr/><a:lstStyle/><a:p/></dgm:t></dgm:pt>')
    return (
        f'{XML_DECL}<dgm:dataModel xmlns:dgm="{NS_DGM}" xmlns:a="{NS_A}" xmlns:r="{NS_R}">'
        f"<dgm:ptLst>{''.join(reversed(points))}</dgm:ptLst><dgm:cxnLst>{''.join(connections)}</dgm:cxnLst>"
        "<dgm:bg/><dgm:whole/></dgm:dataModel>"
    )


def cell(
    *paragraphs: str,
    grid_span: object = None,
    row_span: object = None,
    h_merge: object = None,
    v_merge: object = None,
    fill: str | None = None,
) -> str:
    """An `a:tc`; plain strings become one-run paragraphs, no paragraphs an empty one."""
    attrs = _attrs(gridSpan=grid_span, rowSpan=row_span, hMerge=h_merge, vMerge=v_merge)
    tc_pr = f"<a:tcPr>{solid(fill)}</a:tcPr>" if fill is not None else "<a:tcPr/>"
    body = tx_body(paragraphs or ("",), tag="a:txBody")
    return f"<a:tc{attrs}>{body}{tc_pr}</a:tc>"


def table(
    rows: Sequence[Sequence[str]],
    *,
    col_widths: Sequence[object] | None = None,
    heights: Sequence[object] | None = None,
    rect: Rect | None = (0, 0, 6096000, 1483360),
) -> str:
    """A table frame.  Each row is a list of `cell` XML or plain strings (one-run
    cells).  `col_widths` defaults to one 2032000 EMU column per cell of the
    widest row; `heights` to 370840 per row (None in the list leaves "h" out)."""
    if col_widths is None:
        col_widths = [2032000] * max((len(r) for r in rows), default=0)
    if heights is None:
        heights = [370840] * len(rows)
    grid = "".join(f"<a:gridCol{_attrs(w=w)}/>" for w in col_widths)
    trs = "".join(
        f"<a:tr{_attrs(h=h)}>" + "".join(c if c.startswith("<") else cell(c) for c in r) + "</a:tr>"
        for r, h in zip(rows, heights)
    )
    tbl = f'<a:tbl><a:tblPr firstRow="1" bandRow="1"/><a:tblGrid>{grid}</a:tblGrid>{trs}</a:tbl>'
    return graphic_frame(URI_TABLE, rect, data=tbl)


def alternate_content(choice: str, fallback: str, *, requires: str = "p14") -> str:
    """`mc:AlternateContent` with one Choice and a Fallback (raw shape XML each)."""
    return (
        f'<mc:AlternateContent xmlns:mc="{NS_MC}">'
        f'<mc:Choice xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" Requires="{requires}">'
        f"{choice}</mc:Choice><mc:Fallback>{fallback}</mc:Fallback></mc:AlternateContent>"
    )


def one_slide(*shapes: str, notes: str | None = None, rels: Sequence[tuple[str, str, str]] = (), **deck) -> bytes:
    """Bytes of a one-slide deck whose slide holds exactly `shapes`."""
    return build_deck([SlideDef(shapes=shapes, notes=notes, rels=rels)], **deck)


# ---------------------------------------------------------------------------
# Whole decks
# ---------------------------------------------------------------------------


@dataclasses.dataclass
class SlideDef:
    """One slide of `deck_parts`.

    number: N of ppt/slides/slideN.xml (default: position in the list + 1).
    layout: K of the slideLayoutK.xml it uses; None gives the slide no layout
        relationship.
    notes: speaker notes text for a PowerPoint-shaped notes slide; None for none.
    notes_xml: a complete notes slide part, used instead of `notes`.
    image: name of a file under ppt/media/ that a picture on the slide shows.
    title: text of a title placeholder on the slide.
    shapes: raw shape XML (see `shape`, `group`, `table`, ...) placed after the
        title and picture, in order.
    rels: extra (Id, Type, Target) relationships of the slide, e.g. the image
        relationships that raw `pic` shapes refer to.
    """

    number: int | None = None
    layout: int | None = 1
    notes: str | None = None
    notes_xml: str | None = None
    image: str | None = None
    title: str | None = None
    shapes: Sequence[str] = ()
    rels: Sequence[tuple[str, str, str]] = ()


def deck_parts(
    slides: int | Sequence[SlideDef | str | None] = 1,
    *,
    slide_size: tuple[object, object] | None = WIDESCREEN,
    order: Sequence[int] | None = None,
    layout_masters: Mapping[int, int] | None = None,
    media: Mapping[str, bytes] | None = None,
) -> dict[str, bytes]:
    """The parts of a minimal, well-formed deck, in the order a zip should hold them.

    `slides` is a count or a list whose items are `SlideDef`s, or plain strings /
    None as shorthand for a slide with those speaker notes.  `order` lists slide
    numbers in the order `sldIdLst` should name them (default: list order).
    `layout_masters` maps a layout number to its master number (default: every
    layout belongs to master 1); master N uses theme N.  `media` adds files under
    ppt/media/ besides the images that slides show.

    The dict is plain data: tests delete or replace entries before `build_zip`.
    """
    if isinstance(slides, int):
        defs = [SlideDef(title=f"Slide {i + 1}") for i in range(slides)]
    else:
        defs = [s if isinstance(s, SlideDef) else SlideDef(notes=s) for s in slides]
    defs = [
        dataclasses.replace(s, number=s.number if s.number is not None else i + 1)
        for i, s in enumerate(defs)
    ]
    layout_masters = dict(layout_masters or {})
    for s in defs:
        if s.layout is not None:
            layout_masters.setdefault(s.layout, 1)
    if not layout_masters:
        layout_masters[1] = 1
    masters = sorted(set(layout_masters.values()))

    media_files: dict[str, bytes] = dict(media or {})
    for s in defs:
        if s.image is not None:
            media_files.setdefault(s.image, png_bytes())

    parts: dict[str, str | bytes] = {}
    overrides: list[tuple[str, str]] = []

    # Presentation and its relationships: masters first, then slides, as PowerPoint does.
    pres_rels: list[tuple[str, str, str]] = []
    master_rids = []
    for m in masters:
        rid = f"rId{len(pres_rels) + 1}"
        master_rids.append(rid)
        pres_rels.append((rid, REL_SLIDE_MASTER, f"slideMasters/slideMaster{m}.xml"))
    slide_rid = {}
    for s in defs:
        rid = f"rId{len(pres_rels) + 1}"
        slide_rid[s.number] = rid
        pres_rels.append((rid, REL_SLIDE, f"slides/slide{s.number}.xml"))
    pres_rels.append((f"rId{len(pres_rels) + 1}", REL_THEME, f"theme/theme{masters[0]}.xml"))
    listed = order if order is not None else [s.number for s in defs]

    parts["_rels/.rels"] = rels_xml([("rId1", REL_OFFICE_DOCUMENT, "ppt/presentation.xml")])
    parts["ppt/presentation.xml"] = presentation_xml(
        [slide_rid[n] for n in listed], slide_size, master_rids
    )
    overrides.append(("/ppt/presentation.xml", CT_PRESENTATION))
    parts["ppt/_rels/presentation.xml.rels"] = rels_xml(pres_rels)

    for s in defs:
        name = f"slide{s.number}.xml"
        rels = []
        shapes = []
        if s.layout is not None:
            rels.append(("rId1", REL_SLIDE_LAYOUT, f"../slideLayouts/slideLayout{s.layout}.xml"))
        if s.title is not None:
            shapes.append(sp([s.title], ph="title", shape_id=2, name="Title 1"))
        if s.image is not None:
            rid = f"rId{len(rels) + 1}"
            rels.append((rid, REL_IMAGE, f"../media/{s.image}"))
            shapes.append(picture(rid))
        shapes.extend(s.shapes)
        if s.notes is not None or s.notes_xml is not None:
            rid = f"rId{len(rels) + 1}"
            rels.append((rid, REL_NOTES_SLIDE, f"../notesSlides/notesSlide{s.number}.xml"))
            notes_name = f"ppt/notesSlides/notesSlide{s.number}.xml"
            parts[notes_name] = s.notes_xml if s.notes_xml is not None else notes_for_text(s.notes)
            parts[f"ppt/notesSlides/_rels/notesSlide{s.number}.xml.rels"] = rels_xml(
                [("rId1", REL_SLIDE, f"../slides/{name}")]
            )
            overrides.append(("/" + notes_name, CT_NOTES_SLIDE))
        rels.extend(s.rels)
        parts[f"ppt/slides/{name}"] = slide_xml(*shapes)
        parts[f"ppt/slides/_rels/{name}.rels"] = rels_xml(rels)
        overrides.append((f"/ppt/slides/{name}", CT_SLIDE))

    for k in sorted(layout_masters):
        parts[f"ppt/slideLayouts/slideLayout{k}.xml"] = layout_xml(f"Layout {k}")
        parts[f"ppt/slideLayouts/_rels/slideLayout{k}.xml.rels"] = rels_xml(
            [("rId1", REL_SLIDE_MASTER, f"../slideMasters/slideMaster{layout_masters[k]}.xml")]
        )
        overrides.append((f"/ppt/slideLayouts/slideLayout{k}.xml", CT_SLIDE_LAYOUT))

    for m in masters:
        own = [k for k in sorted(layout_masters) if layout_masters[k] == m]
        rels = [(f"rId{i + 1}", REL_SLIDE_LAYOUT, f"../slideLayouts/slideLayout{k}.xml") for i, k in enumerate(own)]
        rels.append((f"rId{len(rels) + 1}", REL_THEME, f"../theme/theme{m}.xml"))
        parts[f"ppt/slideMasters/slideMaster{m}.xml"] = master_xml([r[0] for r in rels[:-1]])
        parts[f"ppt/slideMasters/_rels/slideMaster{m}.xml.rels"] = rels_xml(rels)
        parts[f"ppt/theme/theme{m}.xml"] = theme_xml(f"Theme {m}")
        overrides.append((f"/ppt/slideMasters/slideMaster{m}.xml", CT_SLIDE_MASTER))
        overrides.append((f"/ppt/theme/theme{m}.xml", CT_THEME))

    for name, data in media_files.items():
        parts[f"ppt/media/{name}"] = data

    defaults = {"rels": "application/vnd.openxmlformats-package.relationships+xml", "xml": "application/xml"}
    for name in media_files:
        ext = name.rsplit(".", 1)[-1].lower() if "." in name else ""
        if ext and ext not in defaults:
            defaults[ext] = {"png": "image/png", "jpeg": "image/jpeg", "jpg": "image/jpeg"}.get(
                ext, "application/octet-stream"
            )
    ct = "".join(f'<Default Extension="{e}" ContentType="{t}"/>' for e, t in defaults.items())
    ct += "".join(f'<Override PartName="{p}" ContentType="{t}"/>' for p, t in overrides)
    content_types = f'{XML_DECL}<Types xmlns="{NS_CT}">{ct}</Types>'

    ordered = {"[Content_Types].xml": content_types, **parts}
    return {k: v.encode("utf-8") if isinstance(v, str) else v for k, v in ordered.items()}


# ---------------------------------------------------------------------------
# Zip writing and zip-level faults
# ---------------------------------------------------------------------------

# A fixed timestamp keeps the bytes of a built deck stable between runs.
_DATE_TIME = (2020, 1, 1, 0, 0, 0)


def build_zip(
    parts: Mapping[str, Content | None] | Iterable[tuple[str, Content | None]],
    *,
    directories: Iterable[str] = (),
    compression: int = zipfile.ZIP_DEFLATED,
) -> bytes:
    """Zip `parts` (name -> bytes or str) in order into the bytes of a package.

    A name ending in "/" (or given in `directories`, which are written first)
    becomes a directory entry.  Passing (name, content) pairs instead of a mapping
    allows the same name twice.
    """
    items = list(parts.items()) if isinstance(parts, Mapping) else list(parts)
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as zf:
        for d in directories:
            _write_dir(zf, d if d.endswith("/") else d + "/")
        for name, content in items:
            if name.endswith("/"):
                _write_dir(zf, name)
                continue
            info = zipfile.ZipInfo(name, date_time=_DATE_TIME)
            info.compress_type = compression
            info.external_attr = 0o644 << 16
            data = content.encode("utf-8") if isinstance(content, str) else (content or b"")
            with warnings.catch_warnings():
                # zipfile warns about a repeated name; tests repeat names on purpose.
                warnings.simplefilter("ignore", UserWarning)
                zf.writestr(info, data)
    return buf.getvalue()


def _write_dir(zf: zipfile.ZipFile, name: str) -> None:
    info = zipfile.ZipInfo(name, date_time=_DATE_TIME)
    info.external_attr = (0o40755 << 16) | 0x10
    zf.writestr(info, b"")


def build_deck(*args, **kwargs) -> bytes:
    """`build_zip(deck_parts(...))`."""
    return build_zip(deck_parts(*args, **kwargs))


_LOCAL_SIG = b"PK\x03\x04"
_CENTRAL_SIG = b"PK\x01\x02"
_EOCD_SIG = b"PK\x05\x06"


@dataclasses.dataclass
class _Entry:
    index: int
    name: str
    central_offset: int
    local_offset: int
    compressed_size: int


def _entries(data: bytes) -> list[_Entry]:
    eocd = data.rfind(_EOCD_SIG)
    if eocd < 0:
        raise ValueError("no end of central directory record")
    count, _size, offset = struct.unpack_from("<HII", data, eocd + 10)
    out = []
    pos = offset
    for index in range(count):
        if data[pos:pos + 4] != _CENTRAL_SIG:
            raise ValueError(f"bad central directory header at {pos}")
        csize, _usize, nlen, xlen, clen = struct.unpack_from("<IIHHH", data, pos + 20)
        local = struct.unpack_from("<I", data, pos + 42)[0]
        name = data[pos + 46:pos + 46 + nlen].decode("utf-8")
        out.append(_Entry(index, name, pos, local, csize))
        pos += 46 + nlen + xlen + clen
    return out


def _find(data: bytes, name: str) -> _Entry:
    for e in _entries(data):
        if e.name == name:
            return e
    raise KeyError(name)


def entry_index(data: bytes, name: str) -> int:
    """Central-directory index of the (first) entry called `name`."""
    return _find(data, name).index


def _patch_u16(buf: bytearray, offset: int, update) -> None:
    value = struct.unpack_from("<H", buf, offset)[0]
    struct.pack_into("<H", buf, offset, update(value))


def set_encrypted(data: bytes, name: str) -> bytes:
    """Set the "encrypted" general-purpose flag of entry `name` in both its local
    and central headers.  The data itself stays plain; a reader must still refuse
    it because it has no password."""
    e = _find(data, name)
    buf = bytearray(data)
    _patch_u16(buf, e.local_offset + 6, lambda v: v | 0x0001)
    _patch_u16(buf, e.central_offset + 8, lambda v: v | 0x0001)
    return bytes(buf)


# PPMd: a registered zip method that stored/deflate readers do not implement.
UNSUPPORTED_METHOD = 98


def set_method(data: bytes, name: str, method: int = UNSUPPORTED_METHOD) -> bytes:
    """Rewrite the compression method of entry `name` in both headers."""
    e = _find(data, name)
    buf = bytearray(data)
    _patch_u16(buf, e.local_offset + 8, lambda _v: method)
    _patch_u16(buf, e.central_offset + 10, lambda _v: method)
    return bytes(buf)


def corrupt_entry_data(data: bytes, name: str) -> bytes:
    """Overwrite the compressed data of entry `name` with 0xFF bytes.  For a
    deflated entry the first block then has the reserved block type, so
    inflating it must fail; headers stay intact."""
    e = _find(data, name)
    nlen, xlen = struct.unpack_from("<HH", data, e.local_offset + 26)
    start = e.local_offset + 30 + nlen + xlen
    buf = bytearray(data)
    buf[start:start + e.compressed_size] = b"\xff" * e.compressed_size
    return bytes(buf)


def truncated(data: bytes, size: int) -> bytes:
    """The first `size` bytes of the archive (negative: drop that many from the end)."""
    return data[:size]


EMPTY_ZIP = _EOCD_SIG + b"\x00" * 18
"""A valid archive with no entries at all."""
