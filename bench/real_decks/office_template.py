"""The template parts of a PowerPoint 2016-style deck: themes with full colour,
font and format schemes, slide masters with their text styles, the eleven
standard layouts (plus custom ones on later masters) and the notes master.
These parts are what a one-slide deck mostly consists of."""

from __future__ import annotations

from dataclasses import dataclass

A = "http://schemas.openxmlformats.org/drawingml/2006/main"
P = "http://schemas.openxmlformats.org/presentationml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
NAMESPACES = f'xmlns:a="{A}" xmlns:r="{R}" xmlns:p="{P}"'
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'

SLIDE_W, SLIDE_H = 12192000, 6858000
NOTES_W, NOTES_H = 6858000, 9144000


@dataclass(frozen=True)
class Theme:
    name: str
    major_font: str
    minor_font: str
    colors: tuple[str, ...]  # dk2, lt2, accent1-6, hlink, folHlink


THEMES = (
    Theme("Office Theme", "Calibri Light", "Calibri",
          ("44546A", "E7E6E6", "4472C4", "ED7D31", "A5A5A5", "FFC000", "5B9BD5", "70AD47", "0563C1", "954F72")),
    Theme("Harbour", "Georgia", "Segoe UI",
          ("1F3A5F", "DCE6F0", "2E75B6", "C55A11", "7F7F7F", "BF9000", "2F5597", "548235", "0070C0", "7030A0")),
    Theme("Meadow", "Trebuchet MS", "Trebuchet MS",
          ("2B3A1F", "EEF3E2", "6A8F2E", "D9822B", "8C8C5A", "E0B020", "3E7C6B", "A23B2A", "3E7C6B", "6B4E9B")),
)

# East Asian, complex-script and other script fonts a theme names for each script.
_SCRIPT_FONTS = (
    ("Jpan", "游ゴシック"), ("Hang", "맑은 고딕"), ("Hans", "等线"), ("Hant", "新細明體"), ("Arab", "Times New Roman"),
    ("Hebr", "Times New Roman"), ("Thai", "Angsana New"), ("Ethi", "Nyala"), ("Beng", "Vrinda"),
    ("Gujr", "Shruti"), ("Khmr", "MoolBoran"), ("Knda", "Tunga"), ("Guru", "Raavi"), ("Cans", "Euphemia"),
    ("Cher", "Plantagenet Cherokee"), ("Yiii", "Microsoft Yi Baiti"), ("Tibt", "Microsoft Himalaya"),
    ("Thaa", "MV Boli"), ("Deva", "Mangal"), ("Telu", "Gautami"), ("Taml", "Latha"), ("Syrc", "Estrangelo Edessa"),
    ("Orya", "Kalinga"), ("Mlym", "Kartika"), ("Laoo", "DokChampa"), ("Sinh", "Iskoola Pota"),
    ("Mong", "Mongolian Baiti"), ("Viet", "Times New Roman"), ("Uigh", "Microsoft Uighur"), ("Geor", "Sylfaen"),
    ("Armn", "Arial"), ("Bugi", "Leelawadee UI"), ("Bopo", "Microsoft JhengHei"), ("Java", "Javanese Text"),
    ("Lisu", "Segoe UI"), ("Mymr", "Myanmar Text"), ("Nkoo", "Ebrima"), ("Olck", "Nirmala UI"),
    ("Osma", "Ebrima"), ("Phag", "Phagspa"), ("Syrn", "Estrangelo Edessa"), ("Syrj", "Estrangelo Edessa"),
    ("Syre", "Estrangelo Edessa"), ("Sora", "Nirmala UI"), ("Tale", "Microsoft Tai Le"), ("Talu", "Microsoft New Tai Lue"),
    ("Tfng", "Ebrima"),
)


def _font_collection(tag: str, latin: str) -> str:
    scripts = "".join(f'<a:font script="{script}" typeface="{face}"/>' for script, face in _SCRIPT_FONTS)
    return f'<a:{tag}><a:latin typeface="{latin}" panose="020F0302020204030204"/><a:ea typeface=""/><a:cs typeface=""/>{scripts}</a:{tag}>'


LINEAR_DOWN = '<a:lin ang="5400000" scaled="0"/>'
# The radial shade of Office 2007's background styles: a circle centred above the top edge.
RADIAL_FROM_TOP = '<a:path path="circle"><a:fillToRect l="50000" t="-80000" r="50000" b="180000"/></a:path>'


def _gradient(*stops: tuple[int, str], shade: str = LINEAR_DOWN) -> str:
    gs = "".join(f'<a:gs pos="{pos}"><a:schemeClr val="phClr">{mods}</a:schemeClr></a:gs>' for pos, mods in stops)
    return f'<a:gradFill rotWithShape="1"><a:gsLst>{gs}</a:gsLst>{shade}</a:gradFill>'


def _line(width: int) -> str:
    return (f'<a:ln w="{width}" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
            '<a:prstDash val="solid"/><a:miter lim="800000"/></a:ln>')


def theme_xml(theme: Theme, backgrounds: str | None = None) -> str:
    """`backgrounds`: the three fills of the background style list, when not
    the Office 2013 ones (solid, tinted solid, gradient)."""
    dk2, lt2, *rest = theme.colors
    slots = ("accent1", "accent2", "accent3", "accent4", "accent5", "accent6", "hlink", "folHlink")
    accents = "".join(f'<a:{slot}><a:srgbClr val="{value}"/></a:{slot}>' for slot, value in zip(slots, rest))
    fills = ('<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
             + _gradient((0, '<a:lumMod val="110000"/><a:satMod val="105000"/><a:tint val="67000"/>'),
                         (50000, '<a:lumMod val="105000"/><a:satMod val="103000"/><a:tint val="73000"/>'),
                         (100000, '<a:lumMod val="105000"/><a:satMod val="109000"/><a:tint val="81000"/>'))
             + _gradient((0, '<a:satMod val="103000"/><a:lumMod val="102000"/><a:tint val="94000"/>'),
                         (50000, '<a:satMod val="110000"/><a:lumMod val="100000"/><a:shade val="100000"/>'),
                         (100000, '<a:lumMod val="99000"/><a:satMod val="120000"/><a:shade val="78000"/>')))
    shadow = ('<a:effectStyle><a:effectLst><a:outerShdw blurRad="57150" dist="19050" dir="5400000" algn="ctr" '
              'rotWithShape="0"><a:srgbClr val="000000"><a:alpha val="63000"/></a:srgbClr></a:outerShdw></a:effectLst>'
              '</a:effectStyle>')
    backgrounds = backgrounds or (
        '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
        '<a:solidFill><a:schemeClr val="phClr"><a:tint val="95000"/><a:satMod val="170000"/></a:schemeClr></a:solidFill>'
        + _gradient((0, '<a:tint val="93000"/><a:satMod val="150000"/><a:shade val="98000"/><a:lumMod val="102000"/>'),
                    (50000, '<a:tint val="98000"/><a:satMod val="130000"/><a:shade val="90000"/><a:lumMod val="103000"/>'),
                    (100000, '<a:shade val="63000"/><a:satMod val="120000"/>')))
    return (
        f'{DECL}<a:theme xmlns:a="{A}" name="{theme.name}"><a:themeElements>'
        f'<a:clrScheme name="{theme.name}"><a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>'
        f'<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1><a:dk2><a:srgbClr val="{dk2}"/></a:dk2>'
        f'<a:lt2><a:srgbClr val="{lt2}"/></a:lt2>{accents}</a:clrScheme>'
        f'<a:fontScheme name="{theme.name}">{_font_collection("majorFont", theme.major_font)}'
        f'{_font_collection("minorFont", theme.minor_font)}</a:fontScheme>'
        f'<a:fmtScheme name="{theme.name}"><a:fillStyleLst>{fills}</a:fillStyleLst>'
        f'<a:lnStyleLst>{_line(6350)}{_line(12700)}{_line(19050)}</a:lnStyleLst>'
        '<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>'
        f'{shadow}</a:effectStyleLst><a:bgFillStyleLst>{backgrounds}</a:bgFillStyleLst></a:fmtScheme>'
        '</a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/>'
        '<a:extLst><a:ext uri="{05A4C25C-085E-4340-85A3-A5531E510DB2}"><thm15:themeFamily '
        'xmlns:thm15="http://schemas.microsoft.com/office/thememl/2012/main" '
        f'name="{theme.name}" id="{{62F939B6-93AF-4DB8-9C6B-D6C7DFDC589F}}" vid="{{4A3C46E8-61CC-4603-A589-7422A47A8E4A}}"/>'
        '</a:ext></a:extLst></a:theme>'
    )


# --- shapes shared by masters, layouts, slides and notes -------------------------------

def run(text: str, lang: str = "en-US", attrs: str = "") -> str:
    return f'<a:r><a:rPr lang="{lang}"{attrs} dirty="0"/><a:t>{text}</a:t></a:r>'


def paragraph(text: str, level: int = 0, lang: str = "en-US") -> str:
    ppr = f'<a:pPr lvl="{level}"/>' if level else ""
    return f'<a:p>{ppr}{run(text, lang)}<a:endParaRPr lang="{lang}" dirty="0"/></a:p>'


EMPTY_PARAGRAPH = '<a:p><a:endParaRPr lang="en-US"/></a:p>'


def text_body(paragraphs: str, body_pr: str = "<a:bodyPr/>") -> str:
    return f"<p:txBody>{body_pr}<a:lstStyle/>{paragraphs or EMPTY_PARAGRAPH}</p:txBody>"


def xfrm(x: int, y: int, w: int, h: int, tag: str = "a:xfrm") -> str:
    return f'<{tag}><a:off x="{x}" y="{y}"/><a:ext cx="{w}" cy="{h}"/></{tag}>'


def creation_id(shape_id: int, salt: int) -> str:
    guid = f"{(shape_id * 2654435761 + salt * 40503) & 0xFFFFFFFF:08X}-{salt & 0xFFFF:04X}-4{shape_id & 0xFFF:03X}-A{salt % 997:03d}-{shape_id * 7919 + salt:012X}"
    return (f'<a:extLst><a:ext uri="{{FF2B5EF4-FFF2-40B4-BE49-F238E27FC236}}"><a16:creationId '
            f'xmlns:a16="http://schemas.microsoft.com/office/drawing/2014/main" id="{{{guid}}}"/></a:ext></a:extLst>')


def placeholder(shape_id: int, name: str, ph: str, box: tuple[int, int, int, int] | None, body: str,
                salt: int = 0, body_pr: str = "<a:bodyPr/>") -> str:
    sppr = f"<p:spPr>{xfrm(*box)}</p:spPr>" if box else "<p:spPr/>"
    return (f'<p:sp><p:nvSpPr><p:cNvPr id="{shape_id}" name="{name}">{creation_id(shape_id, salt)}</p:cNvPr>'
            f'<p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr><p:nvPr>{ph}</p:nvPr></p:nvSpPr>{sppr}'
            f"{text_body(body, body_pr)}</p:sp>")


def sp_tree(shapes: str) -> str:
    return ('<p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
            '<p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/>'
            f'<a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>{shapes}</p:spTree>')


# --- masters and layouts --------------------------------------------------------------

_TITLE_BOX = (838200, 365125, 10515600, 1325563)
_BODY_BOX = (838200, 1825625, 10515600, 4351338)
_FOOTER_BOXES = {"dt": (838200, 6356350, 2743200, 365125), "ftr": (4038600, 6356350, 4114800, 365125),
                 "sldNum": (8610600, 6356350, 2743200, 365125)}
_LEVEL_PROMPTS = ("Body text, first level", "Second level", "Third level", "Fourth level", "Fifth level")
_LEVELS_BODY = "".join(paragraph(prompt, level) for level, prompt in enumerate(_LEVEL_PROMPTS))


def _footers(first_id: int, salt: int) -> str:
    names = {"dt": "Date Placeholder", "ftr": "Footer Placeholder", "sldNum": "Slide Number Placeholder"}
    shapes = []
    for offset, (kind, box) in enumerate(_FOOTER_BOXES.items()):
        field = ('<a:p><a:fld id="{B6F15528-21DE-4FAA-801E-634DDDAF4B2B}" type="slidenum"><a:rPr lang="en-US"/>'
                 '<a:t>‹#›</a:t></a:fld><a:endParaRPr lang="en-US"/></a:p>') if kind == "sldNum" else ""
        idx = {"dt": 10, "ftr": 11, "sldNum": 12}[kind]
        shapes.append(placeholder(first_id + offset, f"{names[kind]} {first_id + offset - 1}",
                                  f'<p:ph type="{kind}" sz="quarter" idx="{idx}"/>', box, field, salt))
    return "".join(shapes)


ARIAL_BULLET = '<a:buFont typeface="Arial" panose="020B0604020202020204"/><a:buChar char="•"/>'


def _level_styles(base_size: int, bullet: bool, bullets: tuple[str, ...] = (ARIAL_BULLET,)) -> str:
    """The nine list levels of a text style; `bullets` are the levels' bullet
    elements, the last one repeated for the deeper levels."""
    levels = []
    for level in range(1, 10):
        indent = 228600 + (level - 1) * 457200
        char = bullets[min(level, len(bullets)) - 1] if bullet else "<a:buNone/>"
        size = max(base_size - 400 * min(level - 1, 3), 1400)
        levels.append(
            f'<a:lvl{level}pPr marL="{indent}" indent="-228600" algn="l" defTabSz="914400" rtl="0" eaLnBrk="1" '
            f'latinLnBrk="0" hangingPunct="1"><a:lnSpc><a:spcPct val="90000"/></a:lnSpc><a:spcBef><a:spcPts val="500"/>'
            f'</a:spcBef>{char}<a:defRPr sz="{size}" kern="1200"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill>'
            f'<a:latin typeface="+mn-lt"/><a:ea typeface="+mn-ea"/><a:cs typeface="+mn-cs"/></a:defRPr></a:lvl{level}pPr>')
    return "".join(levels)


CLR_MAP = ('bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" '
           'accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"')


def master_xml(layout_ids: list[tuple[int, str]], salt: int) -> str:
    """`layout_ids`: (id, relationship id) of each layout the master owns."""
    shapes = (placeholder(2, "Title Placeholder 1", '<p:ph type="title"/>', _TITLE_BOX, paragraph("Master title"), salt,
                          '<a:bodyPr vert="horz" lIns="91440" tIns="45720" rIns="91440" bIns="45720" rtlCol="0" '
                          'anchor="ctr"><a:normAutofit/></a:bodyPr>')
              + placeholder(3, "Text Placeholder 2", '<p:ph type="body" idx="1"/>', _BODY_BOX, _LEVELS_BODY, salt,
                            '<a:bodyPr vert="horz" lIns="91440" tIns="45720" rIns="91440" bIns="45720" rtlCol="0">'
                            '<a:normAutofit/></a:bodyPr>')
              + _footers(4, salt))
    layouts = "".join(f'<p:sldLayoutId id="{lid}" r:id="{rid}"/>' for lid, rid in layout_ids)
    title_style = ('<p:titleStyle><a:lvl1pPr algn="l" defTabSz="914400" rtl="0" eaLnBrk="1" latinLnBrk="0" '
                   'hangingPunct="1"><a:lnSpc><a:spcPct val="90000"/></a:lnSpc><a:spcBef><a:spcPct val="0"/></a:spcBef>'
                   '<a:buNone/><a:defRPr sz="4400" kern="1200"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill>'
                   '<a:latin typeface="+mj-lt"/><a:ea typeface="+mj-ea"/><a:cs typeface="+mj-cs"/></a:defRPr>'
                   '</a:lvl1pPr></p:titleStyle>')
    return (
        f'{DECL}<p:sldMaster {NAMESPACES}><p:cSld><p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg>'
        f'{sp_tree(shapes)}</p:cSld><p:clrMap {CLR_MAP}/><p:sldLayoutIdLst>{layouts}</p:sldLayoutIdLst>'
        f'<p:txStyles>{title_style}<p:bodyStyle>{_level_styles(2800, True)}</p:bodyStyle>'
        f'<p:otherStyle><a:defPPr><a:defRPr lang="en-US"/></a:defPPr>{_level_styles(1800, False)}</p:otherStyle>'
        '</p:txStyles></p:sldMaster>'
    )


_HALF_LEFT = (838200, 1825625, 5181600, 4351338)
_HALF_RIGHT = (6172200, 1825625, 5181600, 4351338)

# name, type, [(placeholder element, box or None for the master's, prompt or None for the five levels)]
STANDARD_LAYOUTS = (
    ("Title Slide", "title", [('<p:ph type="ctrTitle"/>', (1524000, 1122363, 9144000, 2387600), "Title"),
                              ('<p:ph type="subTitle" idx="1"/>', (1524000, 3602038, 9144000, 1655762), "Subtitle")]),
    ("Title and Content", "obj", [('<p:ph type="title"/>', None, "Title"), ('<p:ph idx="1"/>', None, None)]),
    ("Section Header", "secHead", [('<p:ph type="title"/>', (831850, 1709738, 10515600, 2852737), "Section"),
                                   ('<p:ph type="body" idx="1"/>', (831850, 4589463, 10515600, 1500187), "Text")]),
    ("Two Content", "twoObj", [('<p:ph type="title"/>', None, "Title"),
                               ('<p:ph sz="half" idx="1"/>', _HALF_LEFT, None),
                               ('<p:ph sz="half" idx="2"/>', _HALF_RIGHT, None)]),
    ("Comparison", "twoTxTwoObj", [('<p:ph type="title"/>', (839788, 365125, 10515600, 1325563), "Title"),
                                   ('<p:ph type="body" sz="quarter" idx="1"/>', (839788, 1681163, 5157787, 823912), "Left heading"),
                                   ('<p:ph sz="half" idx="2"/>', (839788, 2505075, 5157787, 3684588), None),
                                   ('<p:ph type="body" sz="quarter" idx="3"/>', (6172200, 1681163, 5183188, 823912), "Right heading"),
                                   ('<p:ph sz="quarter" idx="4"/>', (6172200, 2505075, 5183188, 3684588), None)]),
    ("Title Only", "titleOnly", [('<p:ph type="title"/>', None, "Title")]),
    ("Blank", "blank", []),
    ("Content with Caption", "objTx", [('<p:ph type="title"/>', (839788, 457200, 3932237, 1600200), "Title"),
                                       ('<p:ph idx="1"/>', (5183188, 987425, 6172200, 4873625), None),
                                       ('<p:ph type="body" sz="half" idx="2"/>', (839788, 2057400, 3932237, 3811588), "Caption")]),
    ("Picture with Caption", "picTx", [('<p:ph type="title"/>', (839788, 457200, 3932237, 1600200), "Title"),
                                       ('<p:ph type="pic" idx="1"/>', (5183188, 987425, 6172200, 4873625), ""),
                                       ('<p:ph type="body" sz="half" idx="2"/>', (839788, 2057400, 3932237, 3811588), "Caption")]),
    ("Title and Vertical Text", "vertTx", [('<p:ph type="title"/>', None, "Title"),
                                           ('<p:ph type="body" orient="vert" idx="1"/>', None, None)]),
    ("Vertical Title and Text", "vertTitleAndTx", [
        ('<p:ph type="title" orient="vert"/>', (8724900, 365125, 2628900, 5811838), "Title"),
        ('<p:ph type="body" orient="vert" idx="1"/>', (838200, 365125, 7734300, 5811838), None)]),
)

# Designed templates add their own layouts after the standard ones.
CUSTOM_LAYOUTS = (
    ("Agenda", "cust", [('<p:ph type="title"/>', None, "Agenda"), ('<p:ph idx="1"/>', _HALF_LEFT, None)]),
    ("Big Number", "cust", [('<p:ph type="title"/>', (838200, 1500000, 10515600, 2500000), "42%"),
                            ('<p:ph type="body" idx="1"/>', (838200, 4200000, 10515600, 1200000), "What it means")]),
    ("Quote", "cust", [('<p:ph type="body" idx="1"/>', (1500000, 1500000, 9000000, 2800000), "Quote"),
                       ('<p:ph type="body" sz="quarter" idx="2"/>', (1500000, 4500000, 9000000, 700000), "Who said it")]),
    ("Team", "cust", [('<p:ph type="title"/>', None, "Team")]
     + [(f'<p:ph type="pic" sz="quarter" idx="{10 + i}"/>', (838200 + i * 2700000, 1900000, 2400000, 2400000), "")
        for i in range(4)]),
    ("Closing", "cust", [('<p:ph type="ctrTitle"/>', (1524000, 2200000, 9144000, 1600000), "Thank you")]),
)


def layout_xml(name: str, kind: str, placeholders, salt: int) -> str:
    shapes = []
    for number, (ph, box, prompt) in enumerate(placeholders, start=2):
        body = _LEVELS_BODY if prompt is None else paragraph(prompt) if prompt else ""
        shapes.append(placeholder(number, f"{prompt or 'Content'} Placeholder {number - 1}", ph, box, body, salt))
    shapes.append(_footers(len(placeholders) + 2, salt))
    preserve = ' preserve="1"' if kind == "cust" else ""
    return (f'{DECL}<p:sldLayout {NAMESPACES} type="{kind}"{preserve}><p:cSld name="{name}">{sp_tree("".join(shapes))}'
            '</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>')


def layouts_of_master(master_index: int) -> list[tuple]:
    """The first master has the eleven standard layouts; each further master
    (a design template pasted in) adds its custom ones."""
    if master_index == 0:
        return list(STANDARD_LAYOUTS)
    return list(STANDARD_LAYOUTS) + list(CUSTOM_LAYOUTS[:2 + master_index])


def notes_master_xml() -> str:
    shapes = (placeholder(2, "Header Placeholder 1", '<p:ph type="hdr" sz="quarter"/>', (0, 0, 2971800, 458788), "")
              + placeholder(3, "Date Placeholder 2", '<p:ph type="dt" idx="1"/>', (3884613, 0, 2971800, 458788), "")
              + '<p:sp><p:nvSpPr><p:cNvPr id="4" name="Slide Image Placeholder 3"/><p:cNvSpPr><a:spLocks noGrp="1" '
              'noRot="1" noChangeAspect="1"/></p:cNvSpPr><p:nvPr><p:ph type="sldImg" idx="2"/></p:nvPr></p:nvSpPr>'
              f'<p:spPr>{xfrm(685800, 1143000, 5486400, 3086100)}<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>'
              '<a:noFill/><a:ln w="12700"><a:solidFill><a:prstClr val="black"/></a:solidFill></a:ln></p:spPr></p:sp>'
              + placeholder(5, "Notes Placeholder 4", '<p:ph type="body" sz="quarter" idx="3"/>',
                            (685800, 4400550, 5486400, 3600450),
                            _LEVELS_BODY)
              + placeholder(6, "Footer Placeholder 5", '<p:ph type="ftr" sz="quarter" idx="4"/>',
                            (0, 8685213, 2971800, 458787), "")
              + placeholder(7, "Slide Number Placeholder 6", '<p:ph type="sldNum" sz="quarter" idx="5"/>',
                            (3884613, 8685213, 2971800, 458787), ""))
    return (f'{DECL}<p:notesMaster {NAMESPACES}><p:cSld><p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef>'
            f'</p:bg>{sp_tree(shapes)}</p:cSld><p:clrMap {CLR_MAP}/><p:notesStyle>{_level_styles(1200, False)}'
            '</p:notesStyle></p:notesMaster>')
