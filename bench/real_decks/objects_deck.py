"""Writes the objects decks of objects_plan.py: the template of
fidelity_deck.py (a master with four layouts and its theme), slides
assembled as PowerPoint lays them out (SmartArt with its four diagram parts
and its drawing, OLE objects with an embedded workbook and an EMF preview,
EMF and WMF pictures, text in Arabic, Hebrew, Hindi, Thai, Japanese and
Chinese, vertical text), then the charts added by python-pptx
(objects_charts.py)."""

from __future__ import annotations

import io
import random
import re
from pathlib import Path

from . import metafile, smartart
from .fidelity_deck import Frame, add_document, add_template, para, shape, text_run
from .objects_charts import _steady_workbook, add_charts
from .objects_plan import CHART_TAGS, EMF_RECORDS, ObjectsPlan, SlidePlan
from .office_deck import CT, rels_xml
from .office_template import DECL, NAMESPACES, sp_tree
from .shapes_deck import LAYOUTS, TITLE_LAYOUT, TITLE_ONLY, ShapesParts, Slide, _master, words

CONTENT_LAYOUT = 2
EMU_PER_PIXEL = 9525
PICTURE_TYPES = {"emf": "image/x-emf", "wmf": "image/x-wmf"}
WORKBOOK_CT = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
OLE_URI = "http://schemas.openxmlformats.org/presentationml/2006/ole"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"

# --- what the slides say ---------------------------------------------------------------------

SCRIPTS = {
    # kind: (lang, font slot, typeface, right to left)
    "rtl": ("ar-SA", "cs", "Noto Sans Arabic", True),
    "rtl-hebrew": ("he-IL", "cs", "Noto Sans Hebrew", True),
    "indic": ("hi-IN", "cs", "Noto Sans Devanagari", False),
    "thai": ("th-TH", "cs", "Noto Sans Thai", False),
    "ja": ("ja-JP", "ea", "Noto Sans CJK JP", False),
    "zh": ("zh-CN", "ea", "Noto Sans CJK SC", False),
}
TEXTS = {
    "rtl": (("نتائج الربع الثالث 2026", "المبيعات حسب المنتج", "شركاؤنا في الخليج"),
            ("نمت الإيرادات بنسبة 12% في منطقة EMEA", "أطلقنا الإصدار 4.2 من منصة Cloud في أكتوبر",
             "انضم 1,250 عميلًا جديدًا خلال الربع", "الخطوة التالية: مراجعة مؤشرات KPI مع الفريق",
             "الأرقام بالهندية: ١٢٣٤ و ٥٦٧٨ ريال")),
    "rtl-hebrew": (("תוצאות רבעון 3 לשנת 2026", "המשרד בתל אביב"),
                   ("ההכנסות צמחו ב-12% באזור EMEA", "השקנו את גרסה 4.2 של Cloud באוקטובר",
                    "הצטרפו 1,250 לקוחות חדשים ברבעון", "הצעד הבא: סקירת KPI עם הצוות")),
    "indic": (("तीसरी तिमाही के परिणाम", "भारत में उत्पाद की शुरुआत"),
              ("राजस्व में 12% की वृद्धि हुई", "क्लाउड प्लेटफ़ॉर्म का संस्करण 4.2 जारी किया गया",
               "प्रत्येक क्षेत्र में ग्राहकों की संख्या बढ़ी", "अगला क़दम: टीम के साथ समीक्षा और प्रशिक्षण",
               "श्रीमती द्विवेदी ने कार्यक्रम का उद्घाटन किया")),
    "thai": (("ผลประกอบการไตรมาสที่ 3", "แผนงานสำนักงานกรุงเทพฯ"),
             ("รายได้เพิ่มขึ้น 12% ในทุกภูมิภาค", "เปิดตัวแพลตฟอร์มเวอร์ชัน 4.2 เมื่อเดือนตุลาคมที่ผ่านมา",
              "ลูกค้าใหม่ 1,250 รายภายในไตรมาสนี้",
              "ขั้นตอนถัดไป: ทบทวนตัวชี้วัดกับทีมงานทั้งหมดและวางแผนการฝึกอบรมสำหรับพนักงานใหม่")),
    "ja": (("四半期の業績", "東京オフィスの計画"),
           ("四半期の業績は全地域で伸びました。", "二つのリリースを予定通り出荷しました。",
            "2026年の目標：顧客満足度を高める", "次のステップはQ4のレビューです。")),
    "zh": (("季度业绩", "上海办公室"),
           ("各地区收入均有增长。", "两个版本按时发布，客户反馈积极。", "下一步：扩大云服务的规模。",
            "2026年第三季度新增客户1,250家。")),
}
DIAGRAM_WORDS = {
    "en-US": ("Plan", "Design", "Build", "Test", "Launch", "Learn"),
    "hi-IN": ("योजना", "डिज़ाइन", "निर्माण", "परीक्षण", "शुरुआत"),
    "th-TH": ("วางแผน", "ออกแบบ", "พัฒนา", "ทดสอบ", "เปิดตัว"),
}
ENGLISH = ("Revenue grew in every region", "Two releases shipped on time", "Support backlog halved since March",
           "Pilot customers renewed", "Cloud costs are the main risk", "Next review in four weeks")
# Latin runs in the fonts with ligatures and kerning that the machine has.
SHAPING = (("Carlito", "Our office staff finalised fifty official filings."),
           ("Caladea", "AVATAR · WAVE · Type · VAT · LTA · To · Yo · P.A."),
           ("Liberation Serif", "Affluent, difficult, offline: ffi ffl fi fl."),
           ("Noto Serif", "The fjord office’s afflicted fireflies flew off."),
           ("DejaVu Sans", "AVATAR WAVE Yachting Tävla"))
_LATIN = re.compile(r"[A-Za-z][A-Za-z0-9.\-]*|[0-9][0-9.,%\-]*")


def script_runs(text: str, script: str, size: int = 0, bold: bool = False) -> str:
    """`text` as runs: Latin words and digits in the theme's Latin font,
    the rest in the script's font, each with its language; `size` 0 leaves
    the size to the placeholder."""
    lang, slot, face, _ = SCRIPTS[script]
    attrs = (f' sz="{size}"' if size else "") + (' b="1"' if bold else "")
    faces = f'<a:{slot} typeface="{face}"/>' if slot == "ea" else f'<a:cs typeface="{face}"/>'
    runs, at = [], 0
    for match in (_LATIN.finditer(text) if slot == "cs" else ()):
        if match.start() > at:
            runs.append(text_run(text[at:match.start()], lang, attrs + ' altLang="en-US"', faces))
        runs.append(text_run(match.group(), "en-US", attrs, faces))
        at = match.end()
    if at < len(text):
        runs.append(text_run(text[at:], lang, attrs + ' altLang="en-US"', faces))
    return "".join(runs)


def script_paragraphs(script: str, lines, size: int, bullets: bool = True) -> str:
    rtl = SCRIPTS[script][3]
    direction = ' algn="r" rtl="1"' if rtl else ""
    bullet = '<a:buFont typeface="Arial"/><a:buChar char="•"/>' if bullets else "<a:buNone/>"
    indent = ' marL="342900" indent="-342900"' if bullets else ""
    return "".join(para(script_runs(line, script, size), f"<a:pPr{indent}{direction}>{bullet}</a:pPr>")
                   for line in lines)


def english(lines, size: int = 2000) -> str:
    return "".join(para(text_run(line, "en-US", f' sz="{size}"'), '<a:pPr marL="285750" indent="-285750">'
                        '<a:buFont typeface="Arial"/><a:buChar char="•"/></a:pPr>') for line in lines)


# --- parts ---------------------------------------------------------------------------------

class ObjectsParts(ShapesParts):
    """Parts that also hold metafile pictures, embedded workbooks and
    diagrams."""

    def __init__(self):
        super().__init__()
        self.counts = {"diagram": 0, "workbook": 0}

    def image(self, rels: list, key: str) -> str:
        fmt = key.split("-")[0]
        if fmt in PICTURE_TYPES and key not in self.media_names:
            kind, _, seed = key[4:].rpartition("-")
            data = metafile.many_records(EMF_RECORDS) if kind == "stress" else metafile.clip_art(kind, fmt, int(seed))
            self.media_names[key] = f"image{len(self.media_names) + 1}.{fmt}"
            self.package.add(f"ppt/media/{self.media_names[key]}", data, PICTURE_TYPES[fmt], stored=True)
        return super().image(rels, key)

    def workbook(self, rels: list, rows: list[tuple]) -> str:
        import xlsxwriter

        self.counts["workbook"] += 1
        out = io.BytesIO()
        book = xlsxwriter.Workbook(out, {"in_memory": True})
        sheet = book.add_worksheet("Sheet1")
        for r, row in enumerate(rows):
            for c, value in enumerate(row):
                sheet.write(r, c, value)
        book.close()
        name = f"Microsoft_Excel_Worksheet{self.counts['workbook']}.xlsx"
        self.package.add(f"ppt/embeddings/{name}", _steady_workbook(out.getvalue()), WORKBOOK_CT)
        rid = f"rId{len(rels) + 1}"
        rels.append((rid, "package", f"../embeddings/{name}"))
        return rid

    def diagram(self, rels: list, kind: str, roots, size, seed: str, drawing: bool, lang: str, font: str,
                text_size: int) -> dict[str, str]:
        """The diagram's parts and the slide's relationships to them."""
        self.counts["diagram"] += 1
        number = self.counts["diagram"]
        keys = ("dm", "lo", "qs", "cs") + (("drawing",) if drawing else ())
        rids = {}
        for key in keys:
            rids[key] = f"rId{len(rels) + 1}"
            rels.append((rids[key], smartart.RELATIONSHIP_TYPES[key],
                         f"../diagrams/{smartart.PART_NAMES[key]}{number}.xml"))
        rids.setdefault("drawing", "")
        for key, xml in smartart.parts(kind, roots, size, seed, rids, lang=lang, font=font, text_size=text_size,
                                       drawing=drawing).items():
            self.package.add(f"ppt/diagrams/{smartart.PART_NAMES[key]}{number}.xml", xml, smartart.CONTENT_TYPES[key])
        return rids


# --- objects on a slide ---------------------------------------------------------------------

def _diagram_nodes(kind: str, lang: str, rng: random.Random) -> tuple:
    names = DIAGRAM_WORDS.get(lang, DIAGRAM_WORDS["en-US"])
    Node = smartart.Node
    if kind == "hierarchy":
        leads = ("Sales", "Product") if lang == "en-US" else names[1:3]
        return (Node("Board" if lang == "en-US" else names[0],
                     tuple(Node(lead, tuple(Node(f"{lead[:3]} {k + 1}") for k in range(2))) for lead in leads)),)
    count = {"process": 4, "cycle": 5, "list": 5}[kind]
    start = rng.randrange(0, max(1, len(names) - count + 1))
    return tuple(Node(text) for text in names[start:start + count])


def add_diagram(s: Slide, box, kind: str, drawing: bool, lang: str, seed: str, font: str = "") -> None:
    parts: ObjectsParts = s.parts
    rng = random.Random(seed)
    roots = _diagram_nodes(kind, lang, rng)
    rids = parts.diagram(s.rels, kind, roots, box[2:], seed, drawing, lang, font, 2000 if kind != "hierarchy" else
                         1600)
    s.raw(smartart.graphic_frame(s._id(), box, rids))


def add_ole(s: Slide, box, seed: int) -> None:
    """An embedded worksheet: the object, and its EMF preview as the
    picture shown in its place."""
    parts: ObjectsParts = s.parts
    rows = [("Region", "Q1", "Q2", "Q3"), ("North", 120, 135, 150), ("South", 90, 110, 104), ("East", 75, 80, 96)]
    object_rid = parts.workbook(s.rels, rows)
    preview_rid = parts.image(s.rels, f"emf-sheet-{seed % 3}")
    shape_id = s._id()
    x, y, w, h = box
    size = f'imgW="{w}" imgH="{h}"'
    xfrm = f'<a:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{w}" cy="{h}"/></a:xfrm>'
    picture = ('<p:pic><p:nvPicPr><p:cNvPr id="0" name=""/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill>'
               f'<a:blip r:embed="{preview_rid}"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>{xfrm}'
               '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr></p:pic>')
    ole = f'name="Worksheet" r:id="{object_rid}" {size} progId="Excel.Sheet.12"'
    s.raw(f'<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="{shape_id}" name="Object {shape_id}"/>'
          '<p:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect="1"/></p:cNvGraphicFramePr><p:nvPr/>'
          f'</p:nvGraphicFramePr><p:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{w}" cy="{h}"/></p:xfrm><a:graphic>'
          f'<a:graphicData uri="{OLE_URI}"><mc:AlternateContent xmlns:mc="{MC}"><mc:Choice '
          f'xmlns:v="urn:schemas-microsoft-com:vml" Requires="v"><p:oleObj spid="_x0000_s{1024 + shape_id}" {ole}>'
          f"<p:embed/>{picture}</p:oleObj></mc:Choice><mc:Fallback><p:oleObj {ole}><p:embed/>{picture}"
          "</p:oleObj></mc:Fallback></mc:AlternateContent></a:graphicData></a:graphic></p:graphicFrame>")


def picture_box(key: str, cell: tuple[int, int, int, int]) -> tuple[int, int, int, int]:
    """The picture fitted into `cell`, centred, its aspect kept."""
    if key.startswith("emf-stress"):
        width, height = 800, 600
    else:
        width, height = metafile.size_of(key.split("-")[1])
    x, y, w, h = cell
    scale = min(w / width, h / height)
    pw, ph = round(width * scale), round(height * scale)
    return x + (w - pw) // 2, y + (h - ph) // 2, pw, ph


def columns(box, count: int, gap: int = 228600) -> list[tuple[int, int, int, int]]:
    x, y, w, h = box
    width = (w - gap * (count - 1)) // count
    return [(x + k * (width + gap), y, width, h) for k in range(count)]


def vertical_box(s: Slide, box, paragraphs: str, vert: str, anchor: str = "t", line: bool = True) -> None:
    """A text box whose text runs vertically (`vert`), outlined as such
    side labels usually are."""
    shape_id = s._id()
    outline = '<a:ln w="9525"><a:solidFill><a:schemeClr val="accent1"/></a:solidFill></a:ln>' if line else ""
    s.shapes.append(shape(shape_id, f"TextBox {shape_id}", box, body=paragraphs, text_box=True,
                          fill="<a:noFill/>", line=outline,
                          body_pr=f'<a:bodyPr vert="{vert}" wrap="square" rtlCol="0" anchor="{anchor}"/>'))


def layout_of(slide: SlidePlan) -> int:
    """The layout a slide of the plan uses: the title slide's, title and
    content for a slide of text in one script, else title only."""
    if slide.kind == "title":
        return TITLE_LAYOUT
    if slide.kind in ("rtl", "rtl-hebrew", "indic", "thai") and not slide.items:
        return CONTENT_LAYOUT
    return TITLE_ONLY


class Placement:
    """What a slide puts where: its layout, and the charts python-pptx adds
    afterwards."""

    def __init__(self, layout: int):
        self.layout = layout
        self.charts: list[tuple[str, tuple[int, int, int, int]]] = []


def place_items(s: Slide, items: tuple[str, ...], cells, placement: Placement, seed: str, lang: str = "en-US",
                font: str = "") -> None:
    """Each item in its cell: a chart (added later), a diagram or a picture."""
    for item, cell in zip(items, cells):
        if item in CHART_TAGS:
            placement.charts.append((item, cell))
        elif item in smartart.LAYOUTS:
            add_diagram(s, cell, item, True, lang, f"{seed}-{item}", font)
        else:
            s.picture(picture_box(item, cell), f"{item}-{sum(map(ord, seed)) % 3}")


def _script_title(s: Slide, script: str, text: str) -> None:
    rtl = SCRIPTS[script][3]
    s.shapes.append(shape(s._id(), "Title 1", None, ph='<p:ph type="title"/>',
                          body=para(script_runs(text, script),
                                    '<a:pPr algn="r" rtl="1"/>' if rtl else "")))


def slide_shapes(plan: ObjectsPlan, slide: SlidePlan, number: int, frame_: Frame, s: Slide) -> Placement:
    """Fills `s` with the slide's shapes; returns its layout and charts."""
    placement = Placement(layout_of(slide))
    seed = f"{plan.name}-{number}"
    rng = random.Random(seed)
    kind, body, items = slide.kind, frame_.body, slide.items
    if kind == "title":
        s.title(plan.name.split("-", 1)[1].rsplit("-", 1)[0].replace("-", " ").title(), '<p:ph type="ctrTitle"/>')
        s.shapes.append(shape(s._id(), "Subtitle 2", None, ph='<p:ph type="subTitle" idx="1"/>',
                              body=para(text_run(f"Review {2021 + plan.seed % 5} · deck {plan.seed}", "en-US"))))
    elif kind == "chart":
        s.title(" and ".join(item.replace("-", " ") for item in items).capitalize()
                if slide.variant else "Where we stand")
        place_items(s, items, columns(body, len(items)), placement, seed)
    elif kind == "smartart":
        diagram = items[0]
        drawing = "smartart-nodrawing" not in slide.constructs
        s.title({"process": "How we work", "hierarchy": "Who does what", "cycle": "The yearly cycle",
                 "list": "What we offer"}[diagram])
        if slide.variant:
            left, right = columns(body, 2)
            add_diagram(s, left, diagram, drawing, "en-US", seed)
            s.text_box(right, english(rng.sample(ENGLISH, 3)))
        else:
            add_diagram(s, body, diagram, drawing, "en-US", seed)
    elif kind == "clipart":
        s.title("Pictures" if len(items) > 1 else "A picture")
        cells = columns(body, len(items)) if len(items) > 1 else [body]
        x, y, w, h = body
        cells = [(cx, cy, cw, h * 80 // 100) for cx, cy, cw, _ in cells]
        place_items(s, items, cells, placement, seed)
        for item, (cx, _, cw, _) in zip(items, cells):
            if not item.endswith("stress"):
                s.label((cx, y + h * 84 // 100, cw, 320040), f"{item.split('-')[1].title()} ({item[:3].upper()})",
                        1200)
    elif kind == "ole":
        s.title("Figures from the workbook")
        left, right = columns(body, 2)
        ole_w = left[2]
        ole_h = ole_w * 180 // 400
        add_ole(s, (left[0], left[1], ole_w, ole_h), plan.seed)
        if items:
            place_items(s, items, [right], placement, seed)
            s.text_box((left[0], left[1] + ole_h + 228600, ole_w, left[3] - ole_h - 228600),
                       english(rng.sample(ENGLISH, 2), 1800))
        else:
            s.text_box(right, english(rng.sample(ENGLISH, 4)))
    elif kind in ("rtl", "rtl-hebrew", "indic", "thai"):
        titles, lines = TEXTS[kind]
        _script_title(s, kind, titles[slide.variant % len(titles)])
        chosen = lines[:4] if slide.variant == 0 else lines[slide.variant % 2::2][:3] or lines[:3]
        if not items:
            s.shapes.append(shape(s._id(), "Content Placeholder 2", None, ph='<p:ph idx="1"/>',
                                  body=script_paragraphs(kind, chosen, 2400)))
        else:
            text_cell, item_cell = columns(body, 2)
            if SCRIPTS[kind][3]:  # right-to-left decks put their text on the right
                text_cell, item_cell = item_cell, text_cell
            s.text_box(text_cell, script_paragraphs(kind, chosen, 2000))
            lang, _, face, _ = SCRIPTS[kind]
            place_items(s, items, [item_cell], placement, seed, lang, face)
    elif kind == "latin-shaping":
        s.title("Office efficiency: the AVATAR workflow")
        paragraphs = "".join(para(text_run(text, "en-US", ' sz="2400"', f'<a:latin typeface="{face}"/>'))
                             for face, text in SHAPING)
        if items:
            text_cell, item_cell = columns(body, 2)
            s.text_box((text_cell[0], text_cell[1], text_cell[2] * 3 // 2, text_cell[3]), paragraphs)
            place_items(s, items, [(item_cell[0] + item_cell[2] // 2, item_cell[1], item_cell[2] // 2,
                                    item_cell[3] // 2)], placement, seed)
        else:
            s.text_box(body, paragraphs)
    elif kind == "vertical":
        s.title("Quarterly review")
        x, y, w, h = body
        vertical_box(s, (x, y, 640080, h), words("Quarterly review · Q3 2026", 2000, "tx1", True, align=""), "vert")
        vertical_box(s, (x + w - 548640, y, 548640, h), words("Draft for discussion", 1600, "accent1", align=""),
                     "vert270", line=False)
        text_w = (w - 1371600) // (2 if items else 1)
        s.text_box((x + 822960, y, text_w, h), english(rng.sample(ENGLISH, 4)))
        if items:
            place_items(s, items, [(x + 822960 + text_w + 182880, y, text_w - 182880, h // 2)], placement, seed)
    elif kind == "vertical-cjk":
        x, y, w, h = body
        s.title("東京・上海" if slide.variant else "四半期の業績 · 季度业绩")
        boxes = columns((x, y, w, h), 4 if slide.variant else 3, 182880)
        for index, box in enumerate(boxes):
            script = ("ja", "zh")[index % 2]
            if slide.variant and index == 3:
                vertical_box(s, box, words("Tokyo · Shanghai 2026", 2000, "tx1", align=""), "vert")
                continue
            lines = TEXTS[script][1][index // 2::2][:2] if slide.variant else TEXTS[script][1][index:index + 2]
            vertical_box(s, box, script_paragraphs(script, lines, 2000, bullets=False), "eaVert")
    elif kind == "speed-latin":
        s.title(("Quarterly results", "Launch timeline", "Hiring plan")[slide.variant])
        s.text_box(body, english(ENGLISH))
    elif kind == "speed-cjk":
        script = ("ja", "zh")[slide.variant % 2]
        _script_title(s, script, TEXTS[script][0][0])
        s.text_box(body, script_paragraphs(script, TEXTS[script][1] + TEXTS["ja" if script == "zh" else "zh"][1],
                                           2000))
    else:
        raise KeyError(kind)
    return placement


# --- the package ------------------------------------------------------------------------------

def build(plan: ObjectsPlan, target: Path) -> None:
    parts = ObjectsParts()
    master = _master(plan)
    frame_ = Frame(master, plan.size)
    add_template(parts, master, frame_, plan.seed)
    package = parts.package
    charts = []
    for number, slide in enumerate(plan.slides, start=1):
        rels = [("rId1", "slideLayout", "")]
        s = Slide(parts, rels)
        placement = slide_shapes(plan, slide, number, frame_, s)
        rels[0] = ("rId1", "slideLayout", f"../slideLayouts/slideLayout{placement.layout + 1}.xml")
        charts += [(number, key, box) for key, box in placement.charts]
        package.add(f"ppt/slides/slide{number}.xml",
                    f'{DECL}<p:sld {NAMESPACES}><p:cSld>{sp_tree("".join(s.shapes))}</p:cSld>'
                    '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>', CT + "slide+xml")
        package.add(f"ppt/slides/_rels/slide{number}.xml.rels", rels_xml(rels))
    add_document(package, len(plan.slides), plan.size, plan.name, plan.seed)
    assembled = io.BytesIO()
    package.write(assembled)
    data = add_charts(assembled.getvalue(), charts, plan.name) if charts else assembled.getvalue()
    target.write_bytes(data)
