"""The objects corpus: decks shaped like real ones (a master with its layouts
and theme, a title slide, titled slides with one to several objects each)
whose slides carry what a PDF export meets besides shapes and text frames:
charts, SmartArt, embedded OLE objects with their previews, EMF and WMF
clip art, right-to-left and complex scripts, and vertical text.

`corpus` plans the decks; each slide names the constructs of CONSTRUCTS it
carries.  `stress_plans` are single-object decks for timing (a chart of
10,000 points, an EMF of 10^6 records) and `speed_plans` decks of one kind
of slide repeated, for the time per slide.  Everything follows from seeds.
"""

from __future__ import annotations

from .fidelity_plan import SERIF_THEMES
from .office_template import THEMES
# The decks are planned as the shapes corpus's are: a slide names its kind,
# its constructs and its items (here chart keys, diagram kinds or picture
# keys); a deck its theme and whether its master has the band and logo.
from .shapes_plan import ShapesPlan as ObjectsPlan
from .shapes_plan import SlidePlan

CONSTRUCTS = {
    "chart": "charts written by python-pptx with cached values, titles, legends, data labels, number formats",
    "chart-bar": "column and bar charts: clustered, stacked, 100% stacked, and a column-line combination",
    "chart-line": "line charts with markers, on a date axis or in a combination",
    "chart-pie": "pie and doughnut charts with percentage labels",
    "chart-area": "stacked area charts on a date axis",
    "chart-scatter": "XY scatter charts, markers and smoothed lines",
    "chart-radar": "radar charts, with markers and filled",
    "chart-bubble": "bubble charts",
    "smartart": "SmartArt with its drawing part: process, hierarchy, cycle and list diagrams",
    "smartart-nodrawing": "SmartArt without a drawing part: the data model and layout definition only",
    "ole": "an embedded worksheet shown through its EMF preview",
    "emf": "EMF clip art: polygons, Béziers, ellipses, pens and brushes, text, a DIB",
    "wmf": "WMF clip art: the same drawings, curves flattened",
    "rtl-arabic": "Arabic right-to-left paragraphs mixed with Latin words and digits",
    "rtl-hebrew": "Hebrew right-to-left paragraphs mixed with Latin words and digits",
    "indic": "Hindi in Devanagari: conjuncts and vowel signs",
    "thai": "Thai: stacked marks, lines without spaces",
    "latin-shaping": "Latin text with ligatures and kerning pairs in fonts that have them",
    "vertical": "text boxes with vert and vert270 text",
    "vertical-cjk": "Japanese and Chinese in eaVert text boxes",
}

# What each chart key draws, by the constructs it carries.
CHART_TAGS = {
    "column-clustered": ("chart-bar",), "column-stacked": ("chart-bar",), "bar-stacked-100": ("chart-bar",),
    "bar-clustered": ("chart-bar",), "combo": ("chart-bar", "chart-line"), "line-markers": ("chart-line",),
    "line-dates": ("chart-line",), "pie": ("chart-pie",), "doughnut": ("chart-pie",), "area-stacked": ("chart-area",),
    "scatter": ("chart-scatter",), "scatter-smooth": ("chart-scatter",), "radar": ("chart-radar",),
    "radar-filled": ("chart-radar",), "bubble": ("chart-bubble",), "line-10000": ("chart-line",),
}


def chart(*keys: str, kind: str = "chart", extra: tuple[str, ...] = (), variant: int = 0) -> SlidePlan:
    tags = ("chart",) + tuple(dict.fromkeys(tag for key in keys for tag in CHART_TAGS[key]))
    return SlidePlan(kind, tags + extra, keys, variant)


def smartart(kind: str, drawing: bool = True, extra: tuple[str, ...] = (), variant: int = 0) -> SlidePlan:
    return SlidePlan("smartart", ("smartart" if drawing else "smartart-nodrawing",) + extra, (kind,), variant)


def clip(*keys: str, kind: str = "clipart", extra: tuple[str, ...] = (), variant: int = 0) -> SlidePlan:
    """Pictures "emf-landscape", "wmf-logo" and so on."""
    formats = tuple(dict.fromkeys(key.split("-")[0] for key in keys))
    return SlidePlan(kind, formats + extra, keys, variant)


OLE = SlidePlan("ole", ("ole", "emf"))
OLE_CHART = SlidePlan("ole", ("ole", "emf", "chart", "chart-bar"), ("column-clustered",), 1)


def _decks() -> list[tuple[str, tuple[SlidePlan, ...]]]:
    """The decks' bodies (after their title slides), as a team would make
    them: a sales review, a product update, a regional deck in Arabic, one
    in Hebrew, and so on."""
    return [
        ("sales-review", (chart("column-clustered"), chart("line-dates"), chart("pie", "bar-clustered"),
                          smartart("process"), clip("emf-logo", "emf-icons", extra=()))),
        ("product-update", (smartart("hierarchy"), chart("combo"), OLE, clip("wmf-landscape", "wmf-icons"),
                            SlidePlan("latin-shaping", ("latin-shaping",)))),
        ("gulf-region", (SlidePlan("rtl", ("rtl-arabic",), variant=0), SlidePlan("rtl", ("rtl-arabic", "chart",
                                                                                          "chart-bar"),
                                                                                ("column-stacked",), 1),
                         SlidePlan("rtl", ("rtl-arabic", "emf"), ("emf-logo",), 2), chart("doughnut"))),
        ("israel-office", (SlidePlan("rtl-hebrew", ("rtl-hebrew",)), SlidePlan("rtl-hebrew", ("rtl-hebrew", "wmf"),
                                                                               ("wmf-logo",), 1),
                           smartart("cycle"), chart("radar"))),
        ("india-launch", (SlidePlan("indic", ("indic",)), SlidePlan("indic", ("indic", "smartart"), ("process",), 1),
                          chart("bar-stacked-100"), chart("area-stacked"))),
        ("bangkok-plan", (SlidePlan("thai", ("thai",)), SlidePlan("thai", ("thai", "smartart"), ("list",), 1),
                          clip("emf-landscape", "wmf-logo"), chart("scatter"))),
        ("tokyo-shanghai", (SlidePlan("vertical-cjk", ("vertical-cjk",)),
                            SlidePlan("vertical-cjk", ("vertical-cjk", "vertical"), variant=1),
                            SlidePlan("vertical", ("vertical",)), chart("bubble"))),
        ("research-notes", (chart("scatter-smooth"), chart("radar-filled"), OLE_CHART,
                            clip("emf-sheet", "wmf-sheet"), SlidePlan("vertical", ("vertical", "emf"),
                                                                      ("emf-icons",), 1))),
        ("partner-kit", (smartart("list"), smartart("process", drawing=False), smartart("hierarchy", variant=1),
                         clip("emf-logo", "wmf-icons", "emf-landscape"))),
        ("board-pack", (chart("line-markers", "column-stacked"), chart("bar-clustered", "pie"), OLE,
                        SlidePlan("latin-shaping", ("latin-shaping", "emf"), ("emf-logo",), 1),
                        smartart("cycle", variant=1), chart("doughnut", "area-stacked"))),
        ("legacy-import", (smartart("list", drawing=False), smartart("cycle", drawing=False),
                           clip("wmf-landscape", "wmf-sheet"), chart("bubble"))),
    ]


_THEMES = THEMES + SERIF_THEMES[:1]
_BANDED = (1, 6)


def corpus() -> list[ObjectsPlan]:
    plans = []
    for seed, (name, body) in enumerate(_decks()):
        band = seed in _BANDED
        # Every slide of a banded master shows its logo, a PNG; the constructs stay the slide's own.
        slides = (SlidePlan("title", ()),) + body
        plans.append(ObjectsPlan(f"o{seed:02d}-{name}-{len(slides)}s", seed, _THEMES[seed % len(_THEMES)], band,
                                 slides))
    return plans


CHART_POINTS = 10_000
EMF_RECORDS = 1_000_000


def stress_plans() -> list[ObjectsPlan]:
    """One slide each: a line chart of 10,000 points, an EMF picture of
    10^6 records."""
    return [ObjectsPlan("stress-chart-10000-points", 90, THEMES[0], False,
                        (SlidePlan("chart", ("chart", "chart-line"), ("line-10000",)),)),
            ObjectsPlan("stress-emf-1e6-records", 91, THEMES[0], False,
                        (SlidePlan("clipart", ("emf",), ("emf-stress",)),))]


SPEED_KINDS = {
    "latin": SlidePlan("speed-latin", ()),
    "cjk": SlidePlan("speed-cjk", ()),
    "arabic": SlidePlan("rtl", ("rtl-arabic",)),
    "chart": chart("column-clustered", "line-dates"),
}


def speed_plans(slides: int) -> list[ObjectsPlan]:
    """Per kind of slide, a deck of one such slide and one of `slides`."""
    plans = []
    for index, (kind, slide) in enumerate(SPEED_KINDS.items()):
        for count in (1, slides):
            variants = tuple(SlidePlan(slide.kind, slide.constructs, slide.items, number % 3)
                             for number in range(count))
            plans.append(ObjectsPlan(f"speed-{kind}-{count}", 80 + index, THEMES[0], False, variants))
    return plans
