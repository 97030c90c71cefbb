"""The shapes-and-paints corpus: decks shaped like real ones (16:9, a title
slide, a theme with its accent colours, several slides of mixed content)
whose slides carry what a PDF export has to draw beyond text: the preset
shapes, custom geometry, connectors and line ends, gradients, picture and
pattern fills, transparent pictures, pictures cut to a shape, table styles
and shadows.

`corpus` plans the decks; each slide names the constructs of CONSTRUCTS it
carries, so that a fidelity benchmark can group pages by construct.  One
more deck, `stress_plan`, holds slides of 1,000 preset shapes for timing,
with a twin of the same slides left empty.  Everything follows from seeds.
"""

from __future__ import annotations

import random
from dataclasses import dataclass

from .fidelity_plan import SERIF_THEMES
from .office_template import THEMES, Theme

CONSTRUCTS = {
    "preset-basic": "preset shapes among the 35 drawn today",
    "preset-extended": "the other preset shapes, some with text, adjust values, rotation or flips",
    "custom-geometry": "freeforms: polylines, polygons, Béziers, arcs, several paths, guides",
    "connectors": "straight, bent and curved connectors, line ends, caps, joins, dashes, compound lines",
    "gradient-linear": "linear gradient fills of 2-5 stops, some with stop alpha",
    "gradient-path": "circle, rect and shape path gradients",
    "gradient-background": "a linear or radial gradient slide background",
    "picture-fill": "shapes filled with a picture, stretched or tiled",
    "pattern-fill": "preset pattern fills",
    "transparent-png": "PNG pictures with alpha over coloured shapes and bands, a logo on the master's band",
    "picture-geometry": "pictures cut to an ellipse or a rounded rectangle, outlined or in grey",
    "table-style": "tables in the built-in styles (and one custom style)",
    "shadow": "outer shadows on shapes, pictures and text, and through a theme effect style",
}

# Every preset geometry name DrawingML defines (187).
PRESETS = (
    "accentBorderCallout1", "accentBorderCallout2", "accentBorderCallout3", "accentCallout1", "accentCallout2",
    "accentCallout3", "actionButtonBackPrevious", "actionButtonBeginning", "actionButtonBlank",
    "actionButtonDocument", "actionButtonEnd", "actionButtonForwardNext", "actionButtonHelp", "actionButtonHome",
    "actionButtonInformation", "actionButtonMovie", "actionButtonReturn", "actionButtonSound", "arc", "bentArrow",
    "bentConnector2", "bentConnector3", "bentConnector4", "bentConnector5", "bentUpArrow", "bevel", "blockArc",
    "borderCallout1", "borderCallout2", "borderCallout3", "bracePair", "bracketPair", "callout1", "callout2",
    "callout3", "can", "chartPlus", "chartStar", "chartX", "chevron", "chord", "circularArrow", "cloud",
    "cloudCallout", "corner", "cornerTabs", "cube", "curvedConnector2", "curvedConnector3", "curvedConnector4",
    "curvedConnector5", "curvedDownArrow", "curvedLeftArrow", "curvedRightArrow", "curvedUpArrow", "decagon",
    "diagStripe", "diamond", "dodecagon", "donut", "doubleWave", "downArrow", "downArrowCallout", "ellipse",
    "ellipseRibbon", "ellipseRibbon2", "flowChartAlternateProcess", "flowChartCollate", "flowChartConnector",
    "flowChartDecision", "flowChartDelay", "flowChartDisplay", "flowChartDocument", "flowChartExtract",
    "flowChartInputOutput", "flowChartInternalStorage", "flowChartMagneticDisk", "flowChartMagneticDrum",
    "flowChartMagneticTape", "flowChartManualInput", "flowChartManualOperation", "flowChartMerge",
    "flowChartMultidocument", "flowChartOfflineStorage", "flowChartOffpageConnector", "flowChartOnlineStorage",
    "flowChartOr", "flowChartPredefinedProcess", "flowChartPreparation", "flowChartProcess", "flowChartPunchedCard",
    "flowChartPunchedTape", "flowChartSort", "flowChartSummingJunction", "flowChartTerminator", "foldedCorner",
    "frame", "funnel", "gear6", "gear9", "halfFrame", "heart", "heptagon", "hexagon", "homePlate",
    "horizontalScroll", "irregularSeal1", "irregularSeal2", "leftArrow", "leftArrowCallout", "leftBrace",
    "leftBracket", "leftCircularArrow", "leftRightArrow", "leftRightArrowCallout", "leftRightCircularArrow",
    "leftRightRibbon", "leftRightUpArrow", "leftUpArrow", "lightningBolt", "line", "lineInv", "mathDivide",
    "mathEqual", "mathMinus", "mathMultiply", "mathNotEqual", "mathPlus", "moon", "nonIsoscelesTrapezoid",
    "noSmoking", "notchedRightArrow", "octagon", "parallelogram", "pentagon", "pie", "pieWedge", "plaque",
    "plaqueTabs", "plus", "quadArrow", "quadArrowCallout", "rect", "ribbon", "ribbon2", "rightArrow",
    "rightArrowCallout", "rightBrace", "rightBracket", "round1Rect", "round2DiagRect", "round2SameRect", "roundRect",
    "rtTriangle", "smileyFace", "snip1Rect", "snip2DiagRect", "snip2SameRect", "snipRoundRect", "squareTabs",
    "star10", "star12", "star16", "star24", "star32", "star4", "star5", "star6", "star7", "star8",
    "straightConnector1", "stripedRightArrow", "sun", "swooshArrow", "teardrop", "trapezoid", "triangle",
    "upArrowCallout", "upDownArrow", "upArrow", "upDownArrowCallout", "uturnArrow", "verticalScroll", "wave",
    "wedgeEllipseCallout", "wedgeRectCallout", "wedgeRoundRectCallout",
)

# The presets the PDF export draws today (34 names; it also draws a
# "flowChartData", which no file names: the parallelogram of flow charts is
# flowChartInputOutput, which stays with the others).
BASIC = (
    "rect", "roundRect", "line", "straightConnector1", "bentConnector2", "bentConnector3", "ellipse", "arc", "pie",
    "chord", "donut", "triangle", "rtTriangle", "diamond", "parallelogram", "trapezoid", "pentagon", "hexagon",
    "octagon", "plus", "star4", "star5", "star6", "chevron", "homePlate", "rightArrow", "leftArrow", "upArrow",
    "downArrow", "leftRightArrow", "flowChartProcess", "flowChartDecision", "flowChartTerminator", "wedgeRectCallout",
)
EXTENDED = tuple(name for name in PRESETS if name not in BASIC)

# Adjust values a designer drags to: (guide, value) pairs per preset.
ADJUSTS = {
    "roundRect": (("adj", 35000),), "triangle": (("adj", 20000),), "parallelogram": (("adj", 45000),),
    "trapezoid": (("adj", 40000),), "hexagon": (("adj", 35000),), "octagon": (("adj", 18000),),
    "plus": (("adj", 38000),), "star4": (("adj", 25000),), "star5": (("adj", 30000),), "star6": (("adj", 20000),),
    "chevron": (("adj", 30000),), "homePlate": (("adj", 30000),), "rightArrow": (("adj1", 30000), ("adj2", 70000)),
    "leftArrow": (("adj1", 70000), ("adj2", 30000)), "upArrow": (("adj1", 40000), ("adj2", 60000)),
    "downArrow": (("adj1", 60000), ("adj2", 40000)), "leftRightArrow": (("adj1", 40000), ("adj2", 30000)),
    "donut": (("adj", 12000),), "pie": (("adj1", 5400000), ("adj2", 18900000)),
    "arc": (("adj1", 10800000), ("adj2", 5400000)), "chord": (("adj1", 1800000), ("adj2", 12600000)),
    "wedgeRectCallout": (("adj1", 30000), ("adj2", 80000)),
    "blockArc": (("adj1", 10800000), ("adj2", 0), ("adj3", 15000)), "can": (("adj", 40000),),
    "cube": (("adj", 15000),), "bevel": (("adj", 25000),), "frame": (("adj1", 6000),),
    "halfFrame": (("adj1", 20000), ("adj2", 20000)), "foldedCorner": (("adj", 30000),), "moon": (("adj", 70000),),
    "smileyFace": (("adj", -4653),), "sun": (("adj", 15000),), "teardrop": (("adj", 150000),),
    "wave": (("adj1", 20000), ("adj2", 5000)), "doubleWave": (("adj1", 10000), ("adj2", -5000)),
    "plaque": (("adj", 30000),), "snip1Rect": (("adj", 30000),), "snip2SameRect": (("adj1", 30000), ("adj2", 10000)),
    "round2SameRect": (("adj1", 40000), ("adj2", 0)), "round1Rect": (("adj", 40000),),
    "snipRoundRect": (("adj1", 30000), ("adj2", 30000)), "star8": (("adj", 25000),), "star12": (("adj", 45000),),
    "star24": (("adj", 30000),), "gear6": (("adj1", 20000), ("adj2", 5000)), "noSmoking": (("adj", 10000),),
    "wedgeEllipseCallout": (("adj1", 40000), ("adj2", 70000)), "cloudCallout": (("adj1", -40000), ("adj2", 60000)),
    "wedgeRoundRectCallout": (("adj1", -35000), ("adj2", 75000), ("adj3", 16667)),
    "corner": (("adj1", 30000), ("adj2", 30000)), "diagStripe": (("adj", 30000),),
    "notchedRightArrow": (("adj1", 60000), ("adj2", 40000)),
    "uturnArrow": (("adj1", 20000), ("adj2", 25000), ("adj3", 25000), ("adj4", 40000), ("adj5", 80000)),
    "circularArrow": (("adj1", 10000), ("adj2", 1142319), ("adj3", 16200000), ("adj4", 10800000), ("adj5", 10000)),
    "leftBrace": (("adj1", 12000), ("adj2", 30000)), "bracketPair": (("adj", 25000),),
    "mathPlus": (("adj1", 30000),), "mathNotEqual": (("adj1", 20000), ("adj2", 7200000), ("adj3", 15000)),
    "ribbon2": (("adj1", 20000), ("adj2", 60000)), "swooshArrow": (("adj1", 30000), ("adj2", 25000)),
}

# The preset pattern names of a:pattFill (54).
PATTERNS = (
    "pct5", "pct10", "pct20", "pct25", "pct30", "pct40", "pct50", "pct60", "pct70", "pct75", "pct80", "pct90",
    "horz", "vert", "ltHorz", "ltVert", "dkHorz", "dkVert", "narHorz", "narVert", "dashHorz", "dashVert", "cross",
    "dnDiag", "upDiag", "ltDnDiag", "ltUpDiag", "dkDnDiag", "dkUpDiag", "wdDnDiag", "wdUpDiag", "dashDnDiag",
    "dashUpDiag", "diagCross", "smCheck", "lgCheck", "smGrid", "lgGrid", "dotGrid", "smConfetti", "lgConfetti",
    "horzBrick", "diagBrick", "solidDmnd", "openDmnd", "dotDmnd", "plaid", "sphere", "weave", "divot", "shingle",
    "wave", "trellis", "zigZag",
)

# Built-in table styles: family -> (GUID without an accent, GUIDs of accents 1-6).
# PowerPoint writes only the GUID of a built-in style into a slide, and
# nothing into ppt/tableStyles.xml.  The families' accent-less members are
# named "No Style, No Grid" and "No Style, Table Grid" for Themed Style 1 and 2.
TABLE_STYLES = {
    "Themed Style 1": ("{2D5ABB26-0587-4C30-8999-92F81FD0307C}", (
        "{3C2FFA5D-87B4-456A-9821-1D502468CF0F}", "{284E427A-3D55-4303-BF80-6455036E1DE7}",
        "{69C7853C-536D-4A76-A0AE-DD22124D55A5}", "{775DCB02-9BB8-47FD-8907-85C794F793BA}",
        "{35758FB7-9AC5-4552-8A53-C91805E547FA}", "{08FB837D-C827-4EFA-A057-4D05807E0F7C}")),
    "Themed Style 2": ("{5940675A-B579-460E-94D1-54222C63F5DA}", (
        "{D113A9D2-9D6B-4929-AA2D-F23B5EE8CBE7}", "{18603FDC-E32A-4AB5-989C-0864C3EAD2B8}",
        "{306799F8-075E-4A3A-A7F6-7FBC6576F1A4}", "{E269D01E-BC32-4049-B463-5C60D7B0CCD2}",
        "{327F97BB-C833-4FB7-BDE5-3F7075034690}", "{638B1855-1B75-4FBE-930C-398BA8C253C6}")),
    "Light Style 1": ("{9D7B26C5-4107-4FEC-AEDC-1716B250A1EF}", (
        "{3B4B98B0-60AC-42C2-AFA5-B58CD77FA1E5}", "{0E3FDE45-AF77-4B5C-9715-49D594BDF05E}",
        "{C083E6E3-FA7D-4D7B-A595-EF9225AFEA82}", "{D27102A9-8310-4765-A935-A1911B00CA55}",
        "{5FD0F851-EC5A-4D38-B0AD-8093EC10F338}", "{68D230F3-CF80-4859-8CE7-A43EE81993B5}")),
    "Light Style 2": ("{7E9639D4-E3E2-4D34-9284-5A2195B3D0D7}", (
        "{69012ECD-51FC-41F1-AA8D-1B2483CD663E}", "{72833802-FEF1-4C79-8D5D-14CF1EAF98D9}",
        "{F2DE63D5-997A-4646-A377-4702673A728D}", "{17292A2E-F333-43FB-9621-5CBBE7FDCDCB}",
        "{5A111915-BE36-4E01-A7E5-04B1672EAD32}", "{912C8C85-51F0-491E-9774-3900AFEF0FD7}")),
    "Light Style 3": ("{616DA210-FB5B-4158-B5E0-FEB733F419BA}", (
        "{BC89EF96-8CEA-46FF-86C4-4CE0E7609802}", "{5DA37D80-6434-44D0-A028-1B22A696006F}",
        "{8799B23B-EC83-4686-B30A-512413B5E67A}", "{ED083AE6-46FA-4A59-8FB0-9F97EB10719F}",
        "{BDBED569-4797-4DF1-A0F4-6AAB3CD982D8}", "{E8B1032C-EA38-4F05-BA0D-38AFFFC7BED3}")),
    "Medium Style 1": ("{793D81CF-94F2-401A-BA57-92F5A7B2D0C5}", (
        "{B301B821-A1FF-4177-AEE7-76D212191A09}", "{9DCAF9ED-07DC-4A11-8D7F-57B35C25682E}",
        "{1FECB4D8-DB02-4DC6-A0A2-4F2EBAE1DC90}", "{1E171933-4619-4E11-9A3F-F7608DF75F80}",
        "{FABFCF23-3B69-468F-B69F-88F6DE6A72F2}", "{10A1B5D5-9B99-4C35-A422-299274C87663}")),
    "Medium Style 2": ("{073A0DAA-6AF3-43AB-8588-CEC1D06C72B9}", (
        "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}", "{21E4AEA4-8DFA-4A89-87EB-49C32662AFE0}",
        "{F5AB1C69-6EDB-4FF4-983F-18BD219EF322}", "{00A15C55-8517-42AA-B614-E9B94910E393}",
        "{7DF18680-E054-41AD-8BC1-D1AEF772440D}", "{93296810-A885-4BE3-A3E7-6D5BEEA58F35}")),
    "Medium Style 3": ("{8EC20E35-A176-4012-BC5E-935CFFF8708E}", (
        "{6E25E649-3F16-4E02-A733-19D2CDBF48F0}", "{85BE263C-DBD7-4A20-BB59-AAB30ACAA65A}",
        "{EB344D84-9AFB-497E-A393-DC336BA19D2E}", "{EB9631B5-78F2-41C9-869B-9F39066F8104}",
        "{74C1A8A3-306A-4EB7-A6B1-4F7E0EB9C5D6}", "{2A488322-F2BA-4B5B-9748-0D474271808F}")),
    "Medium Style 4": ("{D7AC3CCA-C797-4891-BE02-D94E43425B78}", (
        "{69CF1AB2-1976-4502-BF36-3FF5EA218861}", "{8A107856-5554-42FB-B03E-39F5DBC370BA}",
        "{0505E3EF-67EA-436B-97B2-0124C06EBD24}", "{C4B1156A-380E-4F78-BDF5-A606A8083BF9}",
        "{22838BEF-8BB2-4498-84A7-C5851F593DF1}", "{16D9F66E-5EB9-4882-86FB-DCBF35E3C3E4}")),
    "Dark Style 1": ("{E8034E78-7F5D-4C2E-B375-FC64B27BC917}", (
        "{125E5076-3810-47DD-B79F-674D7AD40C01}", "{37CE84F3-28C3-443E-9E96-99CF82512B78}",
        "{D03447BB-5D67-496B-8E87-E561075AD55C}", "{E929F9F4-4A8F-4326-A1B4-22849713DDAB}",
        "{8FD4443E-F989-4FC4-A0C8-D5A2AF1F390B}", "{AF606853-7671-496A-8E4F-DF71F8EC918B}")),
    # Dark Style 2 pairs accents (1 with 2, 3 with 4, 5 with 6): three accented members.
    "Dark Style 2": ("{5202B0CA-FC54-4496-8BCA-5EF66A818D29}", (
        "{0660B408-B3CF-4A94-85FC-2B1E0A45F4A2}", "{91EBBBCC-DAD2-459C-BE2E-F6DE35CF9A28}",
        "{46F890A9-2807-4EBB-B81D-B2AA78EC7F39}")),
}
CUSTOM_TABLE_STYLE = "{4E1C9B7A-2D3F-4A65-9C1E-7B5D2F8A6C31}"
TABLE_FLAGS = ("firstRow", "bandRow", "firstCol", "lastRow", "lastCol", "bandCol")

WIDE = (12192000, 6858000)


@dataclass(frozen=True)
class Table:
    style: str            # a family of TABLE_STYLES, or "custom"
    guid: str
    accent: int           # 0: the family's accent-less member
    flags: tuple[str, ...]


@dataclass(frozen=True)
class SlidePlan:
    kind: str                        # see _slide_shapes in shapes_deck.py
    constructs: tuple[str, ...]
    items: tuple = ()                # preset or pattern names, or Tables
    variant: int = 0


@dataclass(frozen=True)
class ShapesPlan:
    name: str
    seed: int
    theme: Theme
    band: bool                       # the master has a dark top band with the logo on it
    slides: tuple[SlidePlan, ...]
    custom_table_style: bool = False
    size: tuple[int, int] = WIDE


def _chunks(names: tuple[str, ...], size: int) -> list[tuple[str, ...]]:
    return [names[at:at + size] for at in range(0, len(names), size)]


def _tables(rng: random.Random) -> list[SlidePlan]:
    """Two tables a slide, one family each: its accent-less member and an
    accented one, the style options varied as authors leave them."""
    slides = []
    for family, (plain, accents) in TABLE_STYLES.items():
        tables = []
        for accent in (0, rng.randrange(1, len(accents) + 1)):
            flags = ["firstRow", "bandRow"] if rng.random() < 0.6 else rng.sample(TABLE_FLAGS, rng.randint(0, 4))
            if rng.random() < 0.4:
                flags.append(rng.choice(("firstCol", "lastRow")))
            tables.append(Table(family, accents[accent - 1] if accent else plain, accent,
                                tuple(flag for flag in TABLE_FLAGS if flag in flags)))
        slides.append(SlidePlan("tables", ("table-style",), tuple(tables)))
    custom = (Table("custom", CUSTOM_TABLE_STYLE, 0, ("firstRow", "bandRow", "lastRow")),
              Table("custom", CUSTOM_TABLE_STYLE, 0, ("firstRow", "firstCol", "bandCol")))
    slides.append(SlidePlan("tables", ("table-style",), custom, variant=1))
    return slides


def _categories(rng: random.Random) -> list[list[SlidePlan]]:
    """The corpus's slides by theme, before they are dealt into decks."""
    basic = [SlidePlan("presets", ("preset-basic",), names) for names in _chunks(BASIC, 12)]
    # A fourth slide of the basic presets dragged, turned and flipped.
    basic.append(SlidePlan("presets", ("preset-basic",), tuple(rng.sample(BASIC, 12)), variant=1))
    extended = [SlidePlan("presets", ("preset-extended",), names, variant=1) for names in _chunks(EXTENDED, 12)]
    custom = [SlidePlan("freeform", ("custom-geometry",), variant=v) for v in range(4)]
    connectors = [SlidePlan("connector-ends", ("connectors",)), SlidePlan("connector-routes", ("connectors",)),
                  SlidePlan("line-styles", ("connectors", "custom-geometry"))]
    linear = [SlidePlan("gradients", ("gradient-linear",), variant=v) for v in range(2)]
    path = [SlidePlan("gradients", ("gradient-path",), variant=v) for v in range(2, 4)]
    backgrounds = [SlidePlan("gradient-background", ("gradient-background", "preset-basic"), variant=v)
                   for v in range(3)]
    picture_fills = [SlidePlan("picture-fill", ("picture-fill", "preset-basic", "preset-extended"), variant=v)
                     for v in range(2)]
    patterns = [SlidePlan("patterns", ("pattern-fill",), names) for names in _chunks(PATTERNS, 18)]
    pngs = [SlidePlan("transparent-png", ("transparent-png", "preset-basic"), variant=v) for v in range(2)]
    cut = [SlidePlan("picture-geometry", ("picture-geometry",), variant=v) for v in range(2)]
    shadows = [SlidePlan("shadows", ("shadow", "preset-basic"), variant=v) for v in range(3)]
    shadows[1] = SlidePlan("shadows", ("shadow", "picture-geometry"), variant=1)
    mixed = [SlidePlan("process", ("preset-basic", "gradient-linear", "shadow")),
             SlidePlan("kpi", ("preset-basic", "preset-extended", "shadow", "transparent-png")),
             SlidePlan("team", ("picture-geometry", "shadow")),
             SlidePlan("timeline", ("preset-basic", "connectors")),
             SlidePlan("org-chart", ("preset-basic", "connectors", "gradient-path")),
             SlidePlan("photo-quote", ("picture-fill", "preset-basic", "shadow"))]
    return [basic, extended, custom, connectors, linear + path, backgrounds, picture_fills, patterns, pngs, cut,
            _tables(rng), shadows, mixed]


# Slides per deck after its title slide; the last deck takes what is left.
_DECK_SIZES = (4, 6, 3, 5, 7, 4, 5, 3, 6, 4, 5, 7, 4, 6)
_THEMES = THEMES + SERIF_THEMES[:1]
# Decks whose master has the dark band with the logo on it (short ones: every
# slide of theirs shows the logo).
_BANDED = (2, 7)


def corpus() -> list[ShapesPlan]:
    rng = random.Random("shapes-corpus")
    categories = _categories(rng)
    # Spread each category evenly along the corpus, so that every deck mixes several.
    order = sorted((((index + 0.5) / len(category), number), slide) for number, category in enumerate(categories)
                   for index, slide in enumerate(category))
    queue = [slide for _, slide in order]
    plans = []
    seed = 0
    while queue:
        size = _DECK_SIZES[seed % len(_DECK_SIZES)]
        body, queue = queue[:size], queue[size:]
        if len(queue) < 3:
            body, queue = body + queue, []
        band = seed in _BANDED
        title = SlidePlan("title", ("transparent-png",) if band else ())
        # On a banded master, every slide shows the logo over the band.
        slides = (title,) + tuple(SlidePlan(s.kind, tuple(dict.fromkeys(s.constructs + ("transparent-png",))), s.items,
                                            s.variant) if band else s for s in body)
        custom = any(t.style == "custom" for s in body if s.kind == "tables" for t in s.items)
        plans.append(ShapesPlan(name=f"s{seed:02d}-{_THEMES[seed % len(_THEMES)].name.split()[0].lower()}-"
                                     f"{len(slides)}s", seed=seed, theme=_THEMES[seed % len(_THEMES)], band=band,
                                slides=slides, custom_table_style=custom))
        seed += 1
    return plans


STRESS_SHAPES = 1000


def stress_plan(empty: bool = False) -> ShapesPlan:
    """Two slides of 1,000 small preset shapes each (the presets drawn today,
    then all of them), for timing; `empty` leaves the slides with their
    titles only, to time what the deck costs besides its shapes."""
    slides = (SlidePlan("stress", (), BASIC), SlidePlan("stress", (), PRESETS))
    if empty:
        slides = tuple(SlidePlan("stress", (), (), variant=1) for _ in slides)
    return ShapesPlan(name="stress-1000-presets" + ("-empty" if empty else ""), seed=99, theme=THEMES[0], band=False,
                      slides=slides)
