"""SmartArt diagrams assembled as PowerPoint saves them: the data model, the
layout definition, the quick style and the colour definition, and the
drawing part with every shape already laid out (what a reader without a
layout engine draws).

A diagram is one of four kinds, each a layout PowerPoint ships:

* process: boxes joined by arrows (layout process1);
* hierarchy: a root over two branches of leaves, joined by elbow lines
  (layout hierarchy1);
* cycle: discs on a ring with curved arrows between them (layout cycle2);
* list: a grid of blocks (layout default, the basic block list).

The data model has the nodes, their parent and sibling transitions, and the
presentation points and connections PowerPoint writes for its layout
engine; the drawing part's shapes name the model points they draw.
"""

from __future__ import annotations

import math
import random
from dataclasses import dataclass
from xml.sax.saxutils import escape

A = "http://schemas.openxmlformats.org/drawingml/2006/main"
DGM = "http://schemas.openxmlformats.org/drawingml/2006/diagram"
DSP = "http://schemas.microsoft.com/office/drawing/2008/diagram"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
OFFICEART = "urn:microsoft.com/office/officeart/2005/8/"
DRAWING_EXT = "http://schemas.microsoft.com/office/drawing/2008/diagram"

LAYOUTS = {"process": ("layout/process1", "process"), "hierarchy": ("layout/hierarchy1", "hierarchy"),
           "cycle": ("layout/cycle2", "cycle"), "list": ("layout/default", "list")}
QUICK_STYLE = "quickstyle/simple1"
COLOURS = "colors/accent1_2"

RELATIONSHIP_TYPES = {
    "dm": "diagramData", "lo": "diagramLayout", "qs": "diagramQuickStyle", "cs": "diagramColors",
    "drawing": "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
}
CONTENT_TYPES = {
    "dm": "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml",
    "lo": "application/vnd.openxmlformats-officedocument.drawingml.diagramLayout+xml",
    "qs": "application/vnd.openxmlformats-officedocument.drawingml.diagramStyle+xml",
    "cs": "application/vnd.openxmlformats-officedocument.drawingml.diagramColors+xml",
    "drawing": "application/vnd.ms-office.drawingml.diagramDrawing+xml",
}
PART_NAMES = {"dm": "data", "lo": "layout", "qs": "quickStyle", "cs": "colors", "drawing": "drawing"}


@dataclass(frozen=True)
class Node:
    text: str
    children: tuple["Node", ...] = ()


def _guid(rng: random.Random) -> str:
    digits = f"{rng.getrandbits(128):032X}"
    return f"{{{digits[:8]}-{digits[8:12]}-4{digits[13:16]}-A{digits[17:20]}-{digits[20:]}}}"


def _text(text: str, lang: str) -> str:
    if not text:
        return '<dgm:t><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang="en-US"/></a:p></dgm:t>'
    return (f'<dgm:t><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang="{lang}" dirty="0"/><a:t>{escape(text)}</a:t>'
            '</a:r></a:p></dgm:t>')


# --- the data model ---------------------------------------------------------------------------

def data_xml(kind: str, roots: tuple[Node, ...], rng: random.Random, lang: str, drawing_rid: str | None,
             ids: dict[int, str]) -> str:
    """The data model; fills `ids` with the model id of every node (by
    id() of the Node) for the drawing part to name."""
    layout, category = LAYOUTS[kind]
    doc = _guid(rng)
    points = [f'<dgm:pt modelId="{doc}" type="doc"><dgm:prSet loTypeId="{OFFICEART}{layout}" loCatId="{category}" '
              f'qsTypeId="{OFFICEART}{QUICK_STYLE}" qsCatId="simple" csTypeId="{OFFICEART}{COLOURS}" '
              f'csCatId="accent1" phldr="0"/><dgm:spPr/>{_text("", lang)}</dgm:pt>']
    connections = []
    nodes: list[tuple[Node, int]] = []

    def add(parent: str, children: tuple[Node, ...], depth: int) -> None:
        for order, node in enumerate(children):
            node_id, cxn, par, sib = _guid(rng), _guid(rng), _guid(rng), _guid(rng)
            ids[id(node)] = node_id
            nodes.append((node, depth))
            points.append(f'<dgm:pt modelId="{node_id}"><dgm:prSet phldrT="[Text]"/><dgm:spPr/>'
                          f"{_text(node.text, lang)}</dgm:pt>")
            for kind_, pid in (("parTrans", par), ("sibTrans", sib)):
                points.append(f'<dgm:pt modelId="{pid}" type="{kind_}" cxnId="{cxn}"><dgm:prSet/><dgm:spPr/>'
                              f"{_text('', lang)}</dgm:pt>")
            connections.append(f'<dgm:cxn modelId="{cxn}" srcId="{parent}" destId="{node_id}" srcOrd="{order}" '
                               f'destOrd="0" parTransId="{par}" sibTransId="{sib}"/>')
            add(node_id, node.children, depth + 1)

    add(doc, roots, 0)
    # Presentation points: the diagram's own and one per node, as the layout engine names them.
    presentation = f"{OFFICEART}{layout}"
    diagram = _guid(rng)
    points.append(f'<dgm:pt modelId="{diagram}" type="pres"><dgm:prSet presAssocID="{doc}" presName="diagram" '
                  f'presStyleCnt="0"><dgm:presLayoutVars><dgm:dir/><dgm:resizeHandles val="exact"/>'
                  "</dgm:presLayoutVars></dgm:prSet><dgm:spPr/></dgm:pt>")
    connections.append(f'<dgm:cxn modelId="{_guid(rng)}" type="presOf" srcId="{doc}" destId="{diagram}" srcOrd="0" '
                       f'destOrd="0" presId="{presentation}"/>')
    for index, (node, depth) in enumerate(nodes):
        pres = _guid(rng)
        points.append(f'<dgm:pt modelId="{pres}" type="pres"><dgm:prSet presAssocID="{ids[id(node)]}" '
                      f'presName="node" presStyleLbl="node{min(depth, 4)}" presStyleIdx="{index}" '
                      f'presStyleCnt="{len(nodes)}"><dgm:presLayoutVars><dgm:bulletEnabled val="1"/>'
                      "</dgm:presLayoutVars></dgm:prSet><dgm:spPr/></dgm:pt>")
        connections.append(f'<dgm:cxn modelId="{_guid(rng)}" type="presOf" srcId="{ids[id(node)]}" destId="{pres}" '
                           f'srcOrd="0" destOrd="0" presId="{presentation}"/>')
        connections.append(f'<dgm:cxn modelId="{_guid(rng)}" type="presParOf" srcId="{diagram}" destId="{pres}" '
                           f'srcOrd="{index}" destOrd="0" presId="{presentation}"/>')
    ext = ""
    if drawing_rid:
        ext = (f'<dgm:extLst><a:ext uri="{DRAWING_EXT}"><dsp:dataModelExt xmlns:dsp="{DSP}" relId="{drawing_rid}" '
               'minVer="http://schemas.openxmlformats.org/drawingml/2006/diagram"/></a:ext></dgm:extLst>')
    return (f'{DECL}<dgm:dataModel xmlns:dgm="{DGM}" xmlns:a="{A}"><dgm:ptLst>{"".join(points)}</dgm:ptLst>'
            f'<dgm:cxnLst>{"".join(connections)}</dgm:cxnLst><dgm:bg/><dgm:whole/>{ext}</dgm:dataModel>')


# --- the definitions --------------------------------------------------------------------------

_ALGORITHMS = {
    "process": '<dgm:alg type="lin"/>',
    "hierarchy": '<dgm:alg type="hierRoot"/>',
    "cycle": '<dgm:alg type="cycle"><dgm:param type="stAng" val="0"/><dgm:param type="spanAng" val="360"/></dgm:alg>',
    "list": ('<dgm:alg type="snake"><dgm:param type="grDir" val="tL"/><dgm:param type="flowDir" val="row"/>'
             '<dgm:param type="contDir" val="sameDir"/><dgm:param type="off" val="ctr"/></dgm:alg>'),
}
_NODE_SHAPES = {"process": "roundRect", "hierarchy": "roundRect", "cycle": "ellipse", "list": "rect"}
_TRANSITIONS = {"process": "rightArrow", "hierarchy": "", "cycle": "circularArrow", "list": ""}


def layout_xml(kind: str) -> str:
    """The layout definition: a diagram node laying out one node per data
    point and, between them, the transitions."""
    layout, category = LAYOUTS[kind]
    transition = _TRANSITIONS[kind]
    sibling = ""
    if transition:
        sibling = ('<dgm:forEach name="Name2" axis="followSib" ptType="sibTrans" cnt="1"><dgm:layoutNode '
                   'name="sibTrans"><dgm:alg type="conn"/><dgm:shape type="' + transition + '" r:blip="">'
                   '<dgm:adjLst/></dgm:shape><dgm:presOf axis="self"/><dgm:constrLst><dgm:constr type="h" '
                   'refType="w" fact="0.62"/></dgm:constrLst><dgm:ruleLst/></dgm:layoutNode></dgm:forEach>')
    return (f'{DECL}<dgm:layoutDef xmlns:dgm="{DGM}" xmlns:a="{A}" xmlns:r="{R}" uniqueId="{OFFICEART}{layout}">'
            f'<dgm:title val=""/><dgm:desc val=""/><dgm:catLst><dgm:cat type="{category}" pri="1000"/></dgm:catLst>'
            '<dgm:sampData><dgm:dataModel><dgm:ptLst><dgm:pt modelId="0" type="doc"/><dgm:pt modelId="1"><dgm:prSet '
            'phldr="1"/></dgm:pt><dgm:pt modelId="2"><dgm:prSet phldr="1"/></dgm:pt></dgm:ptLst><dgm:cxnLst>'
            '<dgm:cxn modelId="3" srcId="0" destId="1" srcOrd="0" destOrd="0"/><dgm:cxn modelId="4" srcId="0" '
            'destId="2" srcOrd="1" destOrd="0"/></dgm:cxnLst><dgm:bg/><dgm:whole/></dgm:dataModel></dgm:sampData>'
            '<dgm:layoutNode name="diagram"><dgm:varLst><dgm:dir/><dgm:resizeHandles val="exact"/></dgm:varLst>'
            f'{_ALGORITHMS[kind]}<dgm:shape r:blip=""><dgm:adjLst/></dgm:shape><dgm:presOf/><dgm:constrLst>'
            '<dgm:constr type="w" for="ch" forName="node" refType="w"/><dgm:constr type="h" for="ch" forName="node" '
            'refType="w" refFor="ch" refForName="node" fact="0.6"/><dgm:constr type="w" for="ch" forName="sibTrans" '
            'refType="w" refFor="ch" refForName="node" fact="0.1"/><dgm:constr type="sp" refType="w" refFor="ch" '
            'refForName="sibTrans"/><dgm:constr type="primFontSz" for="ch" forName="node" op="equ" val="65"/>'
            '</dgm:constrLst><dgm:ruleLst/><dgm:forEach name="Name1" axis="ch" ptType="node"><dgm:layoutNode '
            'name="node"><dgm:varLst><dgm:bulletEnabled val="1"/></dgm:varLst><dgm:alg type="tx"/><dgm:shape '
            f'type="{_NODE_SHAPES[kind]}" r:blip=""><dgm:adjLst/></dgm:shape><dgm:presOf axis="desOrSelf" '
            'ptType="node"/><dgm:constrLst><dgm:constr type="tMarg" refType="primFontSz" fact="0.3"/><dgm:constr '
            'type="bMarg" refType="primFontSz" fact="0.3"/><dgm:constr type="lMarg" refType="primFontSz" fact="0.3"/>'
            '<dgm:constr type="rMarg" refType="primFontSz" fact="0.3"/></dgm:constrLst><dgm:ruleLst><dgm:rule '
            f'type="primFontSz" val="5" fact="NaN" max="NaN"/></dgm:ruleLst></dgm:layoutNode>{sibling}'
            "</dgm:forEach></dgm:layoutNode></dgm:layoutDef>")


_LABELS = ("node0", "node1", "node2", "node3", "node4", "lnNode1", "sibTrans2D1", "parChTrans1D1", "parChTrans1D2",
           "bgShp")


def quick_style_xml() -> str:
    """The simple quick style: every label's line, fill, effect and font
    references into the theme."""
    scene = '<dgm:scene3d><a:camera prst="orthographicFront"/><a:lightRig rig="threePt" dir="t"/></dgm:scene3d>'
    labels = "".join(
        f'<dgm:styleLbl name="{name}">{scene}<dgm:sp3d/><dgm:txPr/><dgm:style>'
        f'<a:lnRef idx="{2 if name.startswith("node") else 1}"><a:scrgbClr r="0" g="0" b="0"/></a:lnRef>'
        '<a:fillRef idx="1"><a:scrgbClr r="0" g="0" b="0"/></a:fillRef>'
        '<a:effectRef idx="0"><a:scrgbClr r="0" g="0" b="0"/></a:effectRef><a:fontRef idx="minor">'
        f'<a:schemeClr val="{"lt1" if name.startswith(("node", "sib")) else "tx1"}"/></a:fontRef></dgm:style>'
        "</dgm:styleLbl>" for name in _LABELS)
    return (f'{DECL}<dgm:styleDef xmlns:dgm="{DGM}" xmlns:a="{A}" uniqueId="{OFFICEART}{QUICK_STYLE}">'
            '<dgm:title val=""/><dgm:desc val=""/><dgm:catLst><dgm:cat type="simple" pri="10100"/></dgm:catLst>'
            f"{scene}{labels}</dgm:styleDef>")


def colours_xml() -> str:
    """Accent 1 fills with light lines, as the default colour set has them."""
    def label(name: str, fill: str, line: str, text: str) -> str:
        return (f'<dgm:styleLbl name="{name}"><dgm:fillClrLst meth="repeat"><a:schemeClr val="{fill}"/>'
                f'</dgm:fillClrLst><dgm:linClrLst meth="repeat"><a:schemeClr val="{line}"/></dgm:linClrLst>'
                '<dgm:effectClrLst/><dgm:txLinClrLst/><dgm:txFillClrLst meth="repeat">'
                f'<a:schemeClr val="{text}"/></dgm:txFillClrLst><dgm:txEffectClrLst/></dgm:styleLbl>')

    labels = "".join(label(name, "accent1", "lt1", "lt1") for name in _LABELS if name.startswith("node"))
    labels += label("sibTrans2D1", "accent1", "accent1", "lt1") + label("parChTrans1D1", "accent1", "accent1", "tx1")
    labels += label("parChTrans1D2", "accent1", "accent1", "tx1") + label("bgShp", "lt1", "accent1", "tx1")
    return (f'{DECL}<dgm:colorsDef xmlns:dgm="{DGM}" xmlns:a="{A}" uniqueId="{OFFICEART}{COLOURS}">'
            '<dgm:title val=""/><dgm:desc val=""/><dgm:catLst><dgm:cat type="accent1" pri="11200"/></dgm:catLst>'
            f"{labels}</dgm:colorsDef>")


# --- the drawing ------------------------------------------------------------------------------

@dataclass(frozen=True)
class Placed:
    geometry: str
    box: tuple[int, int, int, int]    # x, y, w, h from the frame's top left
    text: str = ""
    model: str = ""                    # the data point drawn
    transition: bool = False
    rot: float = 0.0
    adjusts: tuple[tuple[str, int], ...] = ()
    lighter: int = 0                   # how far along the accent's tints


def _flatten(roots: tuple[Node, ...]) -> list[Node]:
    out = []
    for node in roots:
        out.append(node)
        out += _flatten(node.children)
    return out


def lay_out(kind: str, roots: tuple[Node, ...], w: int, h: int, ids: dict[int, str]) -> list[Placed]:
    """Where PowerPoint's layout engine puts the shapes of the diagram in a
    w x h frame."""
    placed: list[Placed] = []
    if kind == "process":
        n = len(roots)
        node_w = int(w / (n + (n - 1) * 0.4))
        gap = (w - n * node_w) // max(1, n - 1)
        node_h = min(h, int(node_w * 0.6))
        top = (h - node_h) // 2
        for index, node in enumerate(roots):
            x = index * (node_w + gap)
            placed.append(Placed("roundRect", (x, top, node_w, node_h), node.text, ids[id(node)],
                                 adjusts=(("adj", 10000),)))
            if index < n - 1:
                arrow_w = int(gap * 0.7)
                arrow_h = int(arrow_w * 1.2)
                placed.append(Placed("rightArrow", (x + node_w + (gap - arrow_w) // 2, (h - arrow_h) // 2, arrow_w,
                                                    arrow_h), transition=True, adjusts=(("adj1", 60000),
                                                                                        ("adj2", 50000)),
                                     lighter=1))
    elif kind == "hierarchy":
        root = roots[0]
        levels = [[root], list(root.children), [leaf for child in root.children for leaf in child.children]]
        levels = [level for level in levels if level]
        row_h = h // (2 * len(levels) - 1)
        centres: dict[int, tuple[int, int]] = {}
        for depth, level in enumerate(levels):
            slot = w // len(level)
            box_w = min(int(slot * 0.85), int(w * 0.3))
            y = depth * 2 * row_h
            for index, node in enumerate(level):
                x = index * slot + (slot - box_w) // 2
                centres[id(node)] = (x + box_w // 2, y)
                placed.append(Placed("roundRect", (x, y, box_w, row_h), node.text, ids[id(node)],
                                     adjusts=(("adj", 10000),), lighter=depth))
        for parent in _flatten(roots):
            for child in parent.children:
                (px, py), (cx, cy) = centres[id(parent)], centres[id(child)]
                mid = py + row_h + row_h // 2
                # An elbow as three straight lines: down from the parent, across, down to the child.
                for box in ((px, py + row_h, 0, mid - py - row_h), (min(px, cx), mid, abs(cx - px), 0),
                            (cx, mid, 0, cy - mid)):
                    placed.append(Placed("line", box, transition=True))
    elif kind == "cycle":
        n = len(roots)
        size = int(min(w, h) * 0.28)
        radius = (min(w, h) - size) // 2
        cx, cy = w // 2, h // 2
        for index, node in enumerate(roots):
            angle = math.radians(-90 + index * 360 / n)
            x, y = cx + radius * math.cos(angle), cy + radius * math.sin(angle)
            placed.append(Placed("ellipse", (round(x - size / 2), round(y - size / 2), size, size), node.text,
                                 ids[id(node)]))
            mid = math.radians(-90 + (index + 0.5) * 360 / n)
            ax, ay = cx + radius * math.cos(mid), cy + radius * math.sin(mid)
            arrow = size // 3
            placed.append(Placed("rightArrow", (round(ax - arrow / 2), round(ay - arrow * 0.3), arrow,
                                                round(arrow * 0.6)), transition=True,
                                 rot=(math.degrees(mid) + 90) % 360, adjusts=(("adj1", 60000), ("adj2", 50000)),
                                 lighter=1))
    else:
        n = len(roots)
        columns = 3 if n > 4 else 2
        rows = -(-n // columns)
        cell_w, cell_h = w // columns, h // rows
        box_w, box_h = int(cell_w * 0.9), int(cell_h * 0.85)
        for index, node in enumerate(roots):
            row, column = divmod(index, columns)
            left_in_row = n - row * columns
            offset = (columns - min(columns, left_in_row)) * cell_w // 2
            placed.append(Placed("rect", (offset + column * cell_w + (cell_w - box_w) // 2,
                                          row * cell_h + (cell_h - box_h) // 2, box_w, box_h), node.text,
                                 ids[id(node)], lighter=index % 2))
    return placed


def _shape_xml(shape: Placed, rng: random.Random, lang: str, font: str, size: int) -> str:
    tints = ("", '<a:lumMod val="75000"/>', '<a:lumMod val="60000"/><a:lumOff val="40000"/>')
    tint = tints[min(shape.lighter, 2)]
    rot = f' rot="{round(shape.rot * 60000)}"' if shape.rot else ""
    x, y, w, h = shape.box
    guides = "".join(f'<a:gd name="{name}" fmla="val {value}"/>' for name, value in shape.adjusts)
    geometry = f'<a:prstGeom prst="{shape.geometry}"><a:avLst>{guides}</a:avLst></a:prstGeom>'
    if shape.geometry == "line":
        paint = ('<a:noFill/><a:ln w="12700" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr '
                 'val="accent1"><a:shade val="60000"/></a:schemeClr></a:solidFill><a:prstDash val="solid"/>'
                 '<a:miter lim="800000"/></a:ln><a:effectLst/>')
        style_line, style_font = 1, "tx1"
    elif shape.transition:
        paint = (f'<a:solidFill><a:schemeClr val="accent1">{tint}<a:tint val="60000"/></a:schemeClr>'
                 '</a:solidFill><a:ln><a:noFill/></a:ln><a:effectLst/>')
        style_line, style_font = 0, "lt1"
    else:
        paint = (f'<a:solidFill><a:schemeClr val="accent1">{tint}<a:hueOff val="0"/><a:satOff val="0"/>'
                 '<a:lumOff val="0"/><a:alphaOff val="0"/></a:schemeClr></a:solidFill><a:ln w="12700" cap="flat" '
                 'cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="lt1"><a:hueOff val="0"/><a:satOff val="0"/>'
                 '<a:lumOff val="0"/><a:alphaOff val="0"/></a:schemeClr></a:solidFill><a:prstDash val="solid"/>'
                 '<a:miter lim="800000"/></a:ln><a:effectLst/>')
        style_line, style_font = 2, "lt1"
    style = (f'<dsp:style><a:lnRef idx="{style_line}"><a:scrgbClr r="0" g="0" b="0"/></a:lnRef><a:fillRef idx="1">'
             '<a:scrgbClr r="0" g="0" b="0"/></a:fillRef><a:effectRef idx="0"><a:scrgbClr r="0" g="0" b="0"/>'
             f'</a:effectRef><a:fontRef idx="minor"><a:schemeClr val="{style_font}"/></a:fontRef></dsp:style>')
    inset = max(7620, min(w, h) // 20)
    run = ""
    if shape.text:
        faces = f'<a:latin typeface="{font}"/><a:ea typeface="{font}"/><a:cs typeface="{font}"/>' if font else ""
        run = (f'<a:r><a:rPr lang="{lang}" sz="{size}" kern="1200" dirty="0">{faces}</a:rPr>'
               f"<a:t>{escape(shape.text)}</a:t></a:r>")
    body = (f'<dsp:txBody><a:bodyPr spcFirstLastPara="0" vert="horz" wrap="square" lIns="{inset}" tIns="{inset}" '
            f'rIns="{inset}" bIns="{inset}" numCol="1" spcCol="1270" anchor="ctr" anchorCtr="0"><a:noAutofit/>'
            '</a:bodyPr><a:lstStyle/><a:p><a:pPr marL="0" lvl="0" indent="0" algn="ctr" defTabSz="1066800">'
            '<a:lnSpc><a:spcPct val="90000"/></a:lnSpc><a:spcBef><a:spcPct val="0"/></a:spcBef><a:spcAft>'
            f'<a:spcPct val="35000"/></a:spcAft></a:pPr>{run}</a:p></dsp:txBody>')
    text_box = (f'<dsp:txXfrm{rot}><a:off x="{x + inset // 2}" y="{y + inset // 2}"/><a:ext cx="{w - inset}" '
                f'cy="{h - inset}"/></dsp:txXfrm>')
    model = shape.model or _guid(rng)
    return (f'<dsp:sp modelId="{model}"><dsp:nvSpPr><dsp:cNvPr id="0" name=""/><dsp:cNvSpPr/></dsp:nvSpPr>'
            f'<dsp:spPr><a:xfrm{rot}><a:off x="{x}" y="{y}"/><a:ext cx="{w}" cy="{h}"/></a:xfrm>{geometry}{paint}'
            f"</dsp:spPr>{style}{body}{text_box}</dsp:sp>")


def drawing_xml(placed: list[Placed], rng: random.Random, data_rid: str, lang: str, font: str, size: int) -> str:
    shapes = "".join(_shape_xml(shape, rng, lang, font, size) for shape in placed)
    return (f'{DECL}<dsp:drawing xmlns:dgm="{DGM}" xmlns:dsp="{DSP}" xmlns:a="{A}">'
            f'<dsp:dataModelExt relId="{data_rid}" minVer="http://schemas.openxmlformats.org/drawingml/2006/diagram"/>'
            '<dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id="0" name=""/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>'
            f"{shapes}</dsp:spTree></dsp:drawing>")


def graphic_frame(shape_id: int, box: tuple[int, int, int, int], rids: dict[str, str]) -> str:
    x, y, w, h = box
    return (f'<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="{shape_id}" name="Diagram {shape_id}"/>'
            '<p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>'
            f'<p:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{w}" cy="{h}"/></p:xfrm><a:graphic><a:graphicData '
            f'uri="{DGM}"><dgm:relIds xmlns:dgm="{DGM}" r:dm="{rids["dm"]}" r:lo="{rids["lo"]}" r:qs="{rids["qs"]}" '
            f'r:cs="{rids["cs"]}"/></a:graphicData></a:graphic></p:graphicFrame>')


def parts(kind: str, roots: tuple[Node, ...], size: tuple[int, int], seed: str, rids: dict[str, str], *,
          lang: str = "en-US", font: str = "", text_size: int = 2000, drawing: bool = True) -> dict[str, str]:
    """The diagram's parts by key of PART_NAMES; `rids` are the slide's
    relationship ids of them (the data part names the drawing's)."""
    rng = random.Random(seed)
    ids: dict[int, str] = {}
    out = {"dm": data_xml(kind, roots, rng, lang, rids["drawing"] if drawing else None, ids),
           "lo": layout_xml(kind), "qs": quick_style_xml(), "cs": colours_xml()}
    if drawing:
        out["drawing"] = drawing_xml(lay_out(kind, roots, *size, ids), rng, rids["dm"], lang, font, text_size)
    return out
