"""Hand-assembled decks laid out as PowerPoint 2016 saves them: the template
parts of office_template.py, slides and notes slides, presProps, viewProps,
tableStyles, docProps with a thumbnail, and pictures stored uncompressed in
the ZIP (PowerPoint does not deflate JPEG or PNG)."""

from __future__ import annotations

import random
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape

from . import media
from .content import SlideContent, outline, slide_contents
from .office_template import (
    A, DECL, NAMESPACES, NOTES_H, NOTES_W, SLIDE_H, SLIDE_W, THEMES, creation_id, layout_xml,
    layouts_of_master, master_xml, notes_master_xml, paragraph, placeholder, sp_tree, text_body, theme_xml, xfrm,
)
from .plan import DeckPlan

RT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
CT = "application/vnd.openxmlformats-officedocument.presentationml."
TABLE_STYLE = "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}"
LANG_TAGS = {"en": "en-US", "de": "de-DE", "ru": "ru-RU", "zh": "zh-CN", "fr": "fr-FR", "ja": "ja-JP", "ar": "ar-SA",
             "es": "es-ES", "ko": "ko-KR", "el": "el-GR", "he": "he-IL", "hi": "hi-IN", "th": "th-TH"}
# Layout used for each kind of slide content (index into the first master's layouts).
LAYOUT_OF_KIND = {"title": 0, "content": 1, "table": 5, "heavy": 5}


PACKAGE_RT = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/"


def rels_xml(rels: list[tuple[str, str, str]]) -> str:
    """`rels`: (id, type, target); a type without a scheme is one of the office document's."""
    items = "".join(f'<Relationship Id="{rid}" Type="{kind if "://" in kind else RT + kind}" Target="{target}"/>'
                    for rid, kind, target in rels)
    return f'{DECL}<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{items}</Relationships>'


class Package:
    """Parts in the order they are added, with their content types."""

    def __init__(self):
        self.parts: list[tuple[str, bytes, bool]] = []  # name, data, stored uncompressed
        self.overrides: list[tuple[str, str]] = []

    def add(self, name: str, data: str | bytes, content_type: str | None = None, stored: bool = False) -> None:
        self.parts.append((name, data.encode("utf-8") if isinstance(data, str) else data, stored))
        if content_type:
            self.overrides.append((name, content_type))

    def write(self, target: Path) -> None:
        defaults = (('<Default Extension="jpeg" ContentType="image/jpeg"/><Default Extension="png" ContentType="image/png"/>'
                     '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                     '<Default Extension="xml" ContentType="application/xml"/>'))
        overrides = "".join(f'<Override PartName="/{name}" ContentType="{kind}"/>' for name, kind in self.overrides)
        types = (f'{DECL}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 f"{defaults}{overrides}</Types>")
        with zipfile.ZipFile(target, "w") as archive:
            archive.writestr(zipfile.ZipInfo("[Content_Types].xml"), types.encode("utf-8"), zipfile.ZIP_DEFLATED)
            for name, data, stored in self.parts:
                archive.writestr(zipfile.ZipInfo(name), data, zipfile.ZIP_STORED if stored else zipfile.ZIP_DEFLATED)


THEME_CT = "application/vnd.openxmlformats-officedocument.theme+xml"


def build(plan: DeckPlan, target: Path) -> None:
    package = Package()
    slides = slide_contents(plan)
    package.add("_rels/.rels", rels_xml([
        ("rId3", "extended-properties", "docProps/app.xml"),
        ("rId2", PACKAGE_RT + "core-properties", "docProps/core.xml"),
        ("rId1", "officeDocument", "ppt/presentation.xml"),
        ("rId4", PACKAGE_RT + "thumbnail", "docProps/thumbnail.jpeg"),
    ]))
    master_ids, first_layouts = _add_masters(package, plan)
    _add_notes_master(package, theme_number=plan.masters + 1)
    _add_slides(package, plan, slides, first_layouts)
    _add_presentation(package, master_ids, len(slides))
    package.add("docProps/thumbnail.jpeg", media.thumbnail_jpeg(plan.seed), stored=True)
    package.add("docProps/core.xml", _core_xml(slides[0].title, plan.seed),
                "application/vnd.openxmlformats-package.core-properties+xml")
    package.add("docProps/app.xml", _app_xml(slides, plan),
                "application/vnd.openxmlformats-officedocument.extended-properties+xml")
    package.write(target)


def _add_masters(package: Package, plan: DeckPlan) -> tuple[list[tuple[int, str]], list[int]]:
    """Masters with their layouts and themes.  Returns the masters' (id,
    presentation relationship id) and the part numbers of the first master's
    layouts.  Layout part numbers run on across masters; masters and layouts
    share one run of ids."""
    master_ids, first_layouts = [], []
    layout_number, next_id = 0, 2147483648
    for m in range(plan.masters):
        master = f"slideMaster{m + 1}.xml"
        master_ids.append((next_id, f"rId{m + 1}"))
        next_id += 1
        layouts = layouts_of_master(m)
        rels, ids = [], []
        for i, (name, kind, placeholders) in enumerate(layouts, start=1):
            layout_number += 1
            if m == 0:
                first_layouts.append(layout_number)
            package.add(f"ppt/slideLayouts/slideLayout{layout_number}.xml",
                        layout_xml(name, kind, placeholders, plan.seed * 31 + layout_number), CT + "slideLayout+xml")
            package.add(f"ppt/slideLayouts/_rels/slideLayout{layout_number}.xml.rels",
                        rels_xml([("rId1", "slideMaster", f"../slideMasters/{master}")]))
            rels.append((f"rId{i}", "slideLayout", f"../slideLayouts/slideLayout{layout_number}.xml"))
            ids.append((next_id, f"rId{i}"))
            next_id += 1
        rels.append((f"rId{len(layouts) + 1}", "theme", f"../theme/theme{m + 1}.xml"))
        package.add(f"ppt/slideMasters/{master}", master_xml(ids, plan.seed + m), CT + "slideMaster+xml")
        package.add(f"ppt/slideMasters/_rels/{master}.rels", rels_xml(rels))
        package.add(f"ppt/theme/theme{m + 1}.xml", theme_xml(THEMES[(plan.seed + m) % len(THEMES)]), THEME_CT)
    return master_ids, first_layouts


def _add_notes_master(package: Package, theme_number: int) -> None:
    package.add("ppt/notesMasters/notesMaster1.xml", notes_master_xml(), CT + "notesMaster+xml")
    package.add("ppt/notesMasters/_rels/notesMaster1.xml.rels",
                rels_xml([("rId1", "theme", f"../theme/theme{theme_number}.xml")]))
    package.add(f"ppt/theme/theme{theme_number}.xml", theme_xml(THEMES[0]), THEME_CT)


def _add_slides(package: Package, plan: DeckPlan, slides: list[SlideContent], first_layouts: list[int]) -> None:
    """Slides with their notes slides and pictures; a picture shown on
    several slides is stored once."""
    lang = LANG_TAGS[plan.language]
    media_names: dict[str, str] = {}
    for number, slide in enumerate(slides, start=1):
        rels = [("rId1", "slideLayout", f"../slideLayouts/slideLayout{first_layouts[LAYOUT_OF_KIND[slide.kind]]}.xml")]
        pictures = []
        for key in slide.pictures:
            if key not in media_names:
                kind, data = media.picture(key)
                media_names[key] = f"image{len(media_names) + 1}.{kind}"
                package.add(f"ppt/media/{media_names[key]}", data, stored=True)
            rid = f"rId{len(rels) + 1}"
            rels.append((rid, "image", f"../media/{media_names[key]}"))
            pictures.append((rid, key))
        if slide.notes:
            rels.append((f"rId{len(rels) + 1}", "notesSlide", f"../notesSlides/notesSlide{number}.xml"))
            package.add(f"ppt/notesSlides/notesSlide{number}.xml", _notes_xml(slide.notes, number, lang),
                        CT + "notesSlide+xml")
            package.add(f"ppt/notesSlides/_rels/notesSlide{number}.xml.rels", rels_xml([
                ("rId1", "notesMaster", "../notesMasters/notesMaster1.xml"),
                ("rId2", "slide", f"../slides/slide{number}.xml")]))
        package.add(f"ppt/slides/slide{number}.xml", _slide_xml(slide, pictures, plan, number, lang), CT + "slide+xml")
        package.add(f"ppt/slides/_rels/slide{number}.xml.rels", rels_xml(rels))


def _add_presentation(package: Package, master_ids: list[tuple[int, str]], slide_count: int,
                      size: tuple[int, int] = (SLIDE_W, SLIDE_H)) -> None:
    """presentation.xml and its relationships, presProps, viewProps and
    tableStyles.  Relationship ids follow the masters: notes master, slides,
    then the document-wide parts."""
    rels = [(rid, "slideMaster", f"slideMasters/slideMaster{m}.xml") for m, (_, rid) in enumerate(master_ids, 1)]
    notes_rid = f"rId{len(master_ids) + 1}"
    rels.append((notes_rid, "notesMaster", "notesMasters/notesMaster1.xml"))
    slide_ids = [(255 + number, f"rId{len(rels) + number}") for number in range(1, slide_count + 1)]
    rels += [(rid, "slide", f"slides/slide{number}.xml") for number, (_, rid) in enumerate(slide_ids, 1)]
    for kind, part, xml in (
            ("presProps", "presProps.xml", _PRES_PROPS),
            ("viewProps", "viewProps.xml", _VIEW_PROPS),
            ("theme", "theme/theme1.xml", None),  # the first master's, written with it
            ("tableStyles", "tableStyles.xml", f'{DECL}<a:tblStyleLst xmlns:a="{A}" def="{TABLE_STYLE}"/>')):
        rels.append((f"rId{len(rels) + 1}", kind, part))
        if xml:
            package.add(f"ppt/{part}", xml, f"{CT}{kind}+xml")
    package.add("ppt/presentation.xml", _presentation_xml(master_ids, notes_rid, slide_ids, size),
                CT + "presentation.main+xml")
    package.add("ppt/_rels/presentation.xml.rels", rels_xml(rels))


# --- slides -----------------------------------------------------------------------------

def _slide_xml(slide: SlideContent, pictures: list[tuple[str, str]], plan: DeckPlan, number: int, lang: str) -> str:
    salt = plan.seed * 1000 + number
    title = escape(slide.title)
    shapes = []
    if slide.kind == "title":
        shapes.append(placeholder(2, "Title 1", '<p:ph type="ctrTitle"/>', None, paragraph(title, 0, lang), salt))
        shapes.append(placeholder(3, "Subtitle 2", '<p:ph type="subTitle" idx="1"/>', None,
                                  paragraph(escape(slide.subtitle), 0, lang), salt))
    else:
        shapes.append(placeholder(2, "Title 1", '<p:ph type="title"/>', None, paragraph(title, 0, lang), salt))
    if slide.kind == "content":
        body = "".join(paragraph(escape(text), level, lang) for level, text in slide.bullets)
        shapes.append(placeholder(3, "Content Placeholder 2", '<p:ph idx="1"/>', None, body, salt,
                                  "<a:bodyPr><a:normAutofit/></a:bodyPr>"))
    elif slide.kind == "table":
        shapes.append(_table(4, slide.table, (838200, 1825625, 10515600, 3000000), lang, salt))
    elif slide.kind == "heavy":
        shapes.append(_heavy_drawing(random.Random(salt), plan.heavy_kib * 1024, lang, salt))
    for offset, (rid, key) in enumerate(pictures):
        shapes.append(_picture(10 + offset, rid, key, offset, salt))
    return (f'{DECL}<p:sld {NAMESPACES}><p:cSld>{sp_tree("".join(shapes))}<p:extLst>'
            '<p:ext uri="{BB962C8B-B14F-4D97-AF65-F5344CB8AC3E}"><p14:creationId '
            f'xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" val="{salt * 7919 % 4294967295}"/>'
            '</p:ext></p:extLst></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>')


def _picture(shape_id: int, rid: str, key: str, offset: int, salt: int) -> str:
    _, width, height = media.PICTURES[key]
    cx = 4800000
    cy = cx * height // width
    x, y = 6553200 - offset * 400000, 1825625 + offset * 300000
    return (f'<p:pic><p:nvPicPr><p:cNvPr id="{shape_id}" name="Picture {shape_id - 1}" descr="{key}">'
            f'{creation_id(shape_id, salt)}</p:cNvPr><p:cNvPicPr><a:picLocks noChangeAspect="1"/></p:cNvPicPr><p:nvPr/>'
            f'</p:nvPicPr><p:blipFill><a:blip r:embed="{rid}"><a:extLst><a:ext uri="{{28A0092B-C50C-407E-A947-70E740481C1C}}">'
            '<a14:useLocalDpi xmlns:a14="http://schemas.microsoft.com/office/drawing/2010/main" val="0"/></a:ext>'
            '</a:extLst></a:blip><a:stretch><a:fillRect/></a:stretch></p:blipFill>'
            f'<p:spPr>{xfrm(x, y, cx, cy)}<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>')


def _cell(text: str, lang: str) -> str:
    return (f'<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="{lang}" dirty="0"/><a:t>{escape(text)}</a:t>'
            f'</a:r><a:endParaRPr lang="{lang}" dirty="0"/></a:p></a:txBody><a:tcPr/></a:tc>')


def _table(shape_id: int, rows: list[list[str]], box: tuple[int, int, int, int], lang: str, salt: int) -> str:
    x, y, w, h = box
    columns = len(rows[0])
    grid = "".join(f'<a:gridCol w="{w // columns}"/>' for _ in range(columns))
    body = "".join(f'<a:tr h="{h // len(rows)}">{"".join(_cell(text, lang) for text in row)}</a:tr>' for row in rows)
    return (f'<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="{shape_id}" name="Table {shape_id - 1}">'
            f'{creation_id(shape_id, salt)}</p:cNvPr><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/>'
            f'</p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr>{xfrm(x, y, w, h, "p:xfrm")}<a:graphic>'
            '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl>'
            f'<a:tblPr firstRow="1" bandRow="1"><a:tableStyleId>{TABLE_STYLE}</a:tableStyleId></a:tblPr>'
            f"<a:tblGrid>{grid}</a:tblGrid>{body}</a:tbl></a:graphicData></a:graphic></p:graphicFrame>")


_CENTRED_BODY = '<a:bodyPr rtlCol="0" anchor="ctr"/>'
_FITTED_BODY = '<a:bodyPr wrap="none" rtlCol="0"><a:spAutoFit/></a:bodyPr>'


def _freeform(shape_id: int, rng: random.Random, box: tuple[int, int, int, int], points: int, salt: int) -> str:
    """A filled outline drawn as custom geometry: a path of line and Bézier
    segments through `points` points, as traced shapes and pasted vector
    art come out."""
    x, y, w, h = box
    path_w, path_h = w, h
    coords = [(int(px * path_w), int(py * path_h)) for px, py in outline(rng, points)]
    segments = [f'<a:moveTo><a:pt x="{coords[0][0]}" y="{coords[0][1]}"/></a:moveTo>']
    i = 1
    while i < len(coords):
        if rng.random() < 0.5 and i + 2 < len(coords):
            segments.append("<a:cubicBezTo>" + "".join(f'<a:pt x="{px}" y="{py}"/>' for px, py in coords[i:i + 3])
                            + "</a:cubicBezTo>")
            i += 3
        else:
            segments.append(f'<a:lnTo><a:pt x="{coords[i][0]}" y="{coords[i][1]}"/></a:lnTo>')
            i += 1
    colour = f"{rng.randrange(0x1000000):06X}"
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="Freeform {shape_id}">{creation_id(shape_id, salt)}'
            f'</p:cNvPr><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>{xfrm(x, y, w, h)}<a:custGeom><a:avLst/><a:gdLst/>'
            '<a:ahLst/><a:cxnLst/><a:rect l="l" t="t" r="r" b="b"/><a:pathLst>'
            f'<a:path w="{path_w}" h="{path_h}">{"".join(segments)}<a:close/></a:path></a:pathLst></a:custGeom>'
            f'<a:solidFill><a:srgbClr val="{colour}"><a:alpha val="80000"/></a:srgbClr></a:solidFill>'
            '<a:ln w="3175"><a:solidFill><a:srgbClr val="FFFFFF"/></a:solidFill></a:ln></p:spPr>'
            '<p:style><a:lnRef idx="2"><a:schemeClr val="accent1"><a:shade val="50000"/></a:schemeClr></a:lnRef>'
            '<a:fillRef idx="1"><a:schemeClr val="accent1"/></a:fillRef><a:effectRef idx="0"><a:schemeClr val="accent1"/>'
            '</a:effectRef><a:fontRef idx="minor"><a:schemeClr val="lt1"/></a:fontRef></p:style>'
            f'{text_body("", _CENTRED_BODY)}</p:sp>')


def _label(shape_id: int, box: tuple[int, int, int, int], text: str, lang: str, salt: int) -> str:
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="TextBox {shape_id}">{creation_id(shape_id, salt)}'
            f'</p:cNvPr><p:cNvSpPr txBox="1"/><p:nvPr/></p:nvSpPr><p:spPr>{xfrm(*box)}<a:prstGeom prst="rect">'
            '<a:avLst/></a:prstGeom><a:noFill/></p:spPr>'
            f'{text_body(paragraph(escape(text), 0, lang), _FITTED_BODY)}'
            '</p:sp>')


def _group(shape_id: int, members: str, box: tuple[int, int, int, int], salt: int) -> str:
    x, y, w, h = box
    return (f'<p:grpSp><p:nvGrpSpPr><p:cNvPr id="{shape_id}" name="Group {shape_id}">{creation_id(shape_id, salt)}'
            f'</p:cNvPr><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x="{x}" y="{y}"/>'
            f'<a:ext cx="{w}" cy="{h}"/><a:chOff x="{x}" y="{y}"/><a:chExt cx="{w}" cy="{h}"/></a:xfrm></p:grpSpPr>'
            f"{members}</p:grpSp>")


def _heavy_drawing(rng: random.Random, target_bytes: int, lang: str, salt: int) -> str:
    """Groups of traced regions with their labels, and a data table, until
    the drawing reaches `target_bytes` of XML: a map or a pasted diagram."""
    parts, size, shape_id = [], 0, 100
    while size < target_bytes:
        members = []
        for _ in range(rng.randint(3, 6)):
            x, y = rng.randrange(0, 9000000), rng.randrange(1400000, 5500000)
            w, h = rng.randrange(600000, 2500000), rng.randrange(500000, 1500000)
            members.append(_freeform(shape_id, rng, (x, y, w, h), rng.randint(200, 1500), salt))
            members.append(_label(shape_id + 1, (x, y, 900000, 300000), f"R{shape_id}", lang, salt))
            shape_id += 2
        group = _group(shape_id, "".join(members), (0, 1400000, SLIDE_W, 5000000), salt)
        shape_id += 1
        parts.append(group)
        size += len(group)
    rows = [["Region", "Area", "Share"]] + [[f"R{100 + 2 * i}", f"{rng.randint(10, 900)}", f"{rng.randint(1, 40)}%"]
                                            for i in range(12)]
    parts.append(_table(shape_id, rows, (9500000, 1400000, 2400000, 4200000), lang, salt))
    return "".join(parts)


def _notes_xml(text: str, number: int, lang: str) -> str:
    image = ('<p:sp><p:nvSpPr><p:cNvPr id="2" name="Slide Image Placeholder 1"/><p:cNvSpPr><a:spLocks noGrp="1" '
             'noRot="1" noChangeAspect="1"/></p:cNvSpPr><p:nvPr><p:ph type="sldImg"/></p:nvPr></p:nvSpPr><p:spPr/></p:sp>')
    body = placeholder(3, "Notes Placeholder 2", '<p:ph type="body" idx="1"/>', None, paragraph(escape(text), 0, lang))
    number_field = ('<a:p><a:fld id="{8C8D1B1C-5A3B-4C1C-9F1E-2B7D3A4E5F60}" type="slidenum"><a:rPr lang="en-US"/>'
                    f'<a:t>{number}</a:t></a:fld><a:endParaRPr lang="en-US"/></a:p>')
    slide_number = placeholder(4, "Slide Number Placeholder 3", '<p:ph type="sldNum" sz="quarter" idx="5"/>', None,
                               number_field)
    return (f'{DECL}<p:notes {NAMESPACES}><p:cSld>{sp_tree(image + body + slide_number)}</p:cSld>'
            '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:notes>')


# --- presentation and document properties ----------------------------------------------

def _presentation_xml(master_ids: list[tuple[int, str]], notes_rid: str, slide_ids: list[tuple[int, str]],
                      size: tuple[int, int]) -> str:
    masters = "".join(f'<p:sldMasterId id="{mid}" r:id="{rid}"/>' for mid, rid in master_ids)
    slides = "".join(f'<p:sldId id="{sid}" r:id="{rid}"/>' for sid, rid in slide_ids)
    levels = "".join(
        f'<a:lvl{n}pPr marL="{(n - 1) * 457200}" algn="l" defTabSz="914400" rtl="0" eaLnBrk="1" latinLnBrk="0" '
        'hangingPunct="1"><a:defRPr sz="1800" kern="1200"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill>'
        f'<a:latin typeface="+mn-lt"/><a:ea typeface="+mn-ea"/><a:cs typeface="+mn-cs"/></a:defRPr></a:lvl{n}pPr>'
        for n in range(1, 10))
    return (f'{DECL}<p:presentation {NAMESPACES} saveSubsetFonts="1"><p:sldMasterIdLst>{masters}</p:sldMasterIdLst>'
            f'<p:notesMasterIdLst><p:notesMasterId r:id="{notes_rid}"/></p:notesMasterIdLst><p:sldIdLst>{slides}</p:sldIdLst>'
            f'<p:sldSz cx="{size[0]}" cy="{size[1]}"/><p:notesSz cx="{NOTES_W}" cy="{NOTES_H}"/>'
            f'<p:defaultTextStyle><a:defPPr><a:defRPr lang="en-US"/></a:defPPr>{levels}</p:defaultTextStyle>'
            '<p:extLst><p:ext uri="{EFAFB233-063F-42B5-8137-9DF3F51BA10A}"><p15:sldGuideLst '
            'xmlns:p15="http://schemas.microsoft.com/office/powerpoint/2012/main"/></p:ext></p:extLst></p:presentation>')


_PRES_PROPS = (
    f'{DECL}<p:presentationPr {NAMESPACES}><p:extLst>'
    '<p:ext uri="{E76CE94A-603C-4142-B9EB-6D1370010A27}"><p14:discardImageEditData '
    'xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" val="0"/></p:ext>'
    '<p:ext uri="{D31A062A-798A-4329-ABDD-BBA856620510}"><p14:defaultImageDpi '
    'xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main" val="220"/></p:ext>'
    '<p:ext uri="{FD5EFAAD-0ECE-453E-9831-46B23BE46B34}"><p15:chartTrackingRefBased '
    'xmlns:p15="http://schemas.microsoft.com/office/powerpoint/2012/main"/></p:ext></p:extLst></p:presentationPr>'
)

_VIEW_PROPS = (
    f'{DECL}<p:viewPr {NAMESPACES}><p:normalViewPr horzBarState="maximized"><p:restoredLeft sz="15987" autoAdjust="0"/>'
    '<p:restoredTop sz="94660"/></p:normalViewPr><p:slideViewPr><p:cSldViewPr snapToGrid="0"><p:cViewPr varScale="1">'
    '<p:scale><a:sx n="114" d="100"/><a:sy n="114" d="100"/></p:scale><p:origin x="414" y="108"/></p:cViewPr>'
    '<p:guideLst/></p:cSldViewPr></p:slideViewPr><p:notesTextViewPr><p:cViewPr><p:scale><a:sx n="1" d="1"/>'
    '<a:sy n="1" d="1"/></p:scale><p:origin x="0" y="0"/></p:cViewPr></p:notesTextViewPr>'
    '<p:gridSpacing cx="76200" cy="76200"/></p:viewPr>'
)


def _core_xml(title: str, seed: int) -> str:
    stamp = f"2024-{seed % 12 + 1:02d}-{seed % 27 + 1:02d}T09:{seed % 60:02d}:00Z"
    return (f'{DECL}<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" '
            'xmlns:dcmitype="http://purl.org/dc/dcmitype/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
            f"<dc:title>{escape(title)}</dc:title><dc:creator>Bench Author</dc:creator>"
            f"<cp:lastModifiedBy>Bench Author</cp:lastModifiedBy><cp:revision>{seed % 40 + 2}</cp:revision>"
            f'<dcterms:created xsi:type="dcterms:W3CDTF">{stamp}</dcterms:created>'
            f'<dcterms:modified xsi:type="dcterms:W3CDTF">{stamp}</dcterms:modified></cp:coreProperties>')


def _app_xml(slides: list[SlideContent], plan: DeckPlan) -> str:
    notes = sum(1 for slide in slides if slide.notes)
    themes = [THEMES[(plan.seed + m) % len(THEMES)] for m in range(plan.masters)]
    fonts = sorted({face for theme in themes for face in (theme.major_font, theme.minor_font)} | {"Arial"})
    titles = fonts + [theme.name for theme in themes] + [slide.title for slide in slides]
    parts = "".join(f"<vt:lpstr>{escape(title)}</vt:lpstr>" for title in titles)
    words = sum(len(text.split()) for slide in slides for _, text in slide.bullets) + len(slides) * 3
    return (f'{DECL}<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" '
            'xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
            f"<TotalTime>{plan.seed * 13 % 500}</TotalTime><Words>{words}</Words>"
            "<Application>Microsoft Office PowerPoint</Application><PresentationFormat>Widescreen</PresentationFormat>"
            f"<Paragraphs>{words // 4 + len(slides)}</Paragraphs><Slides>{len(slides)}</Slides><Notes>{notes}</Notes>"
            "<HiddenSlides>0</HiddenSlides><MMClips>0</MMClips><ScaleCrop>false</ScaleCrop>"
            '<HeadingPairs><vt:vector size="6" baseType="variant">'
            f"<vt:variant><vt:lpstr>Fonts Used</vt:lpstr></vt:variant><vt:variant><vt:i4>{len(fonts)}</vt:i4></vt:variant>"
            f"<vt:variant><vt:lpstr>Theme</vt:lpstr></vt:variant><vt:variant><vt:i4>{len(themes)}</vt:i4></vt:variant>"
            f"<vt:variant><vt:lpstr>Slide Titles</vt:lpstr></vt:variant><vt:variant><vt:i4>{len(slides)}</vt:i4></vt:variant>"
            f'</vt:vector></HeadingPairs><TitlesOfParts><vt:vector size="{len(titles)}" baseType="lpstr">{parts}'
            "</vt:vector></TitlesOfParts><LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
            "<HyperlinksChanged>false</HyperlinksChanged><AppVersion>16.0000</AppVersion></Properties>")
