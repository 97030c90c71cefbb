"""The template-fidelity corpus: decks whose slides depend on what their
masters, layouts and themes draw, mixed the way designed templates and files
converted from the binary format mix them.

Each deck has one master (a "family" of template: plain Office, corporate
with a dark band and a logo, photo, texture, gradient, theme-style
backgrounds, converted from the binary format at 4:3, serif) with eight to
ten layouts, and one to ten slides of various kinds.  `constructs` says
which of the constructs in CONSTRUCTS each slide carries, counting what its
layout and master show on it, so that a fidelity benchmark can group pages
by construct.  Everything follows from the deck's seed.
"""

from __future__ import annotations

import random
from dataclasses import dataclass, field

from .office_template import THEMES, Theme

# Tag: what a slide carrying it shows.  Pages with none of these are the
# baseline (white theme background, placeholders only, theme fonts).
CONSTRUCTS = {
    "master-logo": "the master's logo picture shows",
    "master-band": "the master's filled band shows",
    "master-line": "the master's line shows",
    "master-footer-text": "the master's footer text boxes (not placeholders) show",
    "master-legacy-group": "the master's group in 576-dpi master units shows",
    "layout-art": "the layout's own shapes or picture show",
    "layout-hides-master": "the layout has showMasterSp=0",
    "slide-hides-master": "the slide has showMasterSp=0",
    "layout-background": "the background comes from the layout",
    "bg-picture-stretch": "picture background, stretched",
    "bg-picture-tile": "picture background, tiled",
    "bg-gradient-linear": "linear gradient background",
    "bg-gradient-radial": "radial gradient background",
    "bg-ref-1001": "bgRef 1001 with a colour other than bg1",
    "bg-ref-1002": "bgRef 1002 (the theme's second background style)",
    "bg-ref-1003": "bgRef 1003 (the theme's third background style)",
    "bg-ref-picture": "a bgRef that resolves to the theme's picture",
    "title-on-band": "a white title placeholder on the master's dark band",
    "caps-title": "the master's title style has cap=all",
    "legacy-group": "the slide has a group in 576-dpi master units with text and lines",
    "hidden-shape": "a shape with hidden=1 (must not be drawn)",
    "hidden-slide": "the slide has show=0",
    "empty-paragraphs": "empty paragraphs between text and a picture",
    "autonum-empty-items": "a numbered list (buAutoNum) with empty items",
    "symbol-bullets": "Wingdings bullets (l, §, Ø, ü)",
    "serif-mono-fonts": "Palatino Linotype, Times New Roman, Cambria, Courier New or Consolas text",
    "ph-fill-style": "a placeholder filled through p:style fillRef",
    "ph-fill-layout": "a placeholder filled through its layout counterpart's spPr",
}

WIDE = (12192000, 6858000)
STANDARD = (9144000, 6858000)
# Master units of files converted from the binary format: 576 per inch.
EMU_PER_MASTER_UNIT = 914400 / 576

SERIF_THEMES = (
    Theme("Scholar", "Palatino Linotype", "Cambria",
          ("2F2A4A", "EDE8DF", "7B3F61", "C0843D", "5E7C8A", "8A9A5B", "A04A2E", "4B6C9B", "7B3F61", "5E4B8B")),
    Theme("Legacy", "Times New Roman", "Times New Roman",
          ("000080", "DDDDDD", "3366CC", "CC3333", "339966", "FF9900", "666699", "993366", "0000FF", "800080")),
)


@dataclass(frozen=True)
class Background:
    """`kind`: "solid", "ref", "gradient-linear", "gradient-radial",
    "picture-stretch" or "picture-tile"; `colours` are scheme colours (one
    for solid and ref, two for gradients); `picture` a media key."""
    kind: str
    colours: tuple[str, ...] = ("bg1",)
    idx: int = 1001
    picture: str = ""
    dark: bool = False  # text on it is white


PLAIN = Background("ref", ("bg1",), 1001)


@dataclass(frozen=True)
class LayoutPlan:
    name: str
    kind: str                  # the layout's type attribute
    role: str                  # "title", "content", "section", "two", "title-only", "blank", "picture", "quote",
    #                            "number", "closing"
    background: Background | None = None
    art: tuple[str, ...] = ()  # "panel", "stripe", "picture", "quote-mark"
    show_master_sp: bool = True


@dataclass(frozen=True)
class MasterPlan:
    theme: Theme
    styles: str                # the theme's background styles: "office2013", "office2007", "picture" or "texture"
    background: Background
    art: tuple[str, ...]       # "band", "logo", "line", "footer-text", "legacy-group"
    band: str                  # "top" or "left"
    caps_title: bool
    bullets: str               # "arial" or "wingdings"
    layouts: tuple[LayoutPlan, ...]

    @property
    def title_on_band(self) -> bool:
        return "band" in self.art and self.band == "top"


@dataclass(frozen=True)
class SlidePlan:
    kind: str
    layout: int                # index into the master's layouts
    hidden: bool = False
    show_master_sp: bool = True
    background: Background | None = None
    hidden_shape: bool = False
    fill_ref: int = 1          # for "callout": the p:style fillRef index


@dataclass(frozen=True)
class FidelityPlan:
    name: str
    family: str
    seed: int
    size: tuple[int, int]
    master: MasterPlan
    slides: tuple[SlidePlan, ...] = field(default=())


# Theme background styles whose third entry is a picture.
PICTURE_STYLES = ("picture", "texture")
STYLE_KINDS = {  # what bgRef 1001, 1002 and 1003 draw under each style list
    "office2013": ("solid", "solid", "gradient-linear"),
    "office2007": ("solid", "gradient-linear", "gradient-radial"),
    "picture": ("solid", "gradient-linear", "picture-stretch"),
    "texture": ("solid", "gradient-linear", "picture-tile"),
}


def _layouts(rng: random.Random, family: str) -> tuple[LayoutPlan, ...]:
    """Eight to ten layouts: the common standard ones, then custom ones
    carrying the family's layout artwork and backgrounds."""
    dark_photo = Background("picture-stretch", picture=rng.choice(("photo-0.6", "photo-1.2")), dark=True)
    title_bg = {
        "plain": None,
        "corporate": dark_photo,
        "photo": Background("ref", ("tx2",), 1003, dark=True),
        "texture": Background("gradient-radial", ("accent1", "tx2"), dark=True),
        "gradient": Background("ref", ("tx2",), 1003, dark=True),
        "theme-ref": Background("ref", ("accent1",), 1002, dark=True),
        "converted": None,
        "serif": Background("gradient-linear", ("bg2", "bg1")),
    }[family]
    hides = family in ("corporate", "photo", "gradient") or (family == "theme-ref" and rng.random() < 0.5)
    title = LayoutPlan("Title Slide", "title", "title", title_bg,
                       ("picture",) if family == "corporate" else ("stripe",) if family in ("texture", "serif") else (),
                       show_master_sp=not hides)
    section_bg = {
        "corporate": Background("gradient-linear", ("tx2", "accent1"), dark=True),
        "texture": Background("ref", ("accent1",), 1002, dark=True),
        "photo": Background("picture-tile", picture=f"texture-{rng.randrange(4)}"),
        "theme-ref": Background("ref", ("bg2",), 1001),
        "gradient": Background("gradient-radial", ("bg1", "bg2")),
    }.get(family)
    section = LayoutPlan("Section Header", "secHead", "section", section_bg,
                         ("panel",) if family in ("corporate", "serif", "plain") and rng.random() < 0.7 else ())
    layouts = [
        title,
        LayoutPlan("Title and Content", "obj", "content"),
        section,
        LayoutPlan("Two Content", "twoObj", "two"),
        LayoutPlan("Title Only", "titleOnly", "title-only"),
        LayoutPlan("Blank", "blank", "blank"),
        LayoutPlan("Picture with Caption", "picTx", "picture",
                   art=("stripe",) if family in ("corporate", "photo") else ()),
    ]
    if family != "plain":
        layouts.append(LayoutPlan("Quote", "cust", "quote", art=("quote-mark",)))
        layouts.append(LayoutPlan("Big Number", "cust", "number"))
    closing_bg = {"plain": None, "converted": None}.get(family, Background("ref", ("tx2",), 1003, dark=True))
    layouts.append(LayoutPlan("Closing", "cust", "closing", closing_bg, show_master_sp=closing_bg is None))
    return tuple(layouts)


def _master(rng: random.Random, family: str) -> MasterPlan:
    theme = {
        "plain": THEMES[0], "corporate": THEMES[1], "photo": THEMES[2], "texture": THEMES[0],
        "gradient": THEMES[1], "theme-ref": THEMES[2], "converted": SERIF_THEMES[1], "serif": SERIF_THEMES[0],
    }[family]
    styles = {
        "plain": "office2013", "corporate": rng.choice(("office2013", "picture")), "photo": "picture",
        "texture": "texture", "gradient": "office2007", "theme-ref": rng.choice(("office2007", "picture", "texture")),
        "converted": "office2007", "serif": "office2013",
    }[family]
    light_photo = rng.choice(("photo-0.6", "photo-1.2", "photo-2"))
    background = {
        "plain": PLAIN,
        "corporate": rng.choice((PLAIN, Background("gradient-linear", ("bg1", "bg2")))),
        "photo": Background("picture-stretch", picture=light_photo),
        "texture": Background("picture-tile", picture=f"texture-{rng.randrange(4)}"),
        "gradient": rng.choice((Background("gradient-linear", ("bg1", "bg2")),
                                Background("gradient-radial", ("bg1", "accent1")))),
        "theme-ref": rng.choice((Background("ref", ("bg2",), 1002), Background("ref", ("bg1",), 1003),
                                 Background("ref", ("bg2",), 1001))),
        "converted": rng.choice((Background("ref", ("bg1",), 1002), Background("solid", ("bg1",)))),
        "serif": Background("ref", ("bg2",), 1001),
    }[family]
    art = {
        "plain": (),
        "corporate": ("band", "logo", "line", "footer-text"),
        "photo": ("logo", "footer-text"),
        "texture": ("line", "footer-text"),
        "gradient": ("band", "logo", "line") if rng.random() < 0.6 else ("logo", "line"),
        "theme-ref": ("footer-text",) if rng.random() < 0.5 else (),
        "converted": ("legacy-group", "line", "footer-text"),
        "serif": ("band", "logo"),
    }[family]
    if family == "corporate" and rng.random() < 0.3:
        art = ("band", "logo", "footer-text")
    return MasterPlan(
        theme=theme, styles=styles, background=background, art=art,
        band="left" if family == "serif" else "top",
        caps_title=family in ("texture", "serif") or (family == "corporate" and rng.random() < 0.5),
        bullets="wingdings" if family == "converted" else "arial",
        layouts=_layouts(rng, family),
    )


# Slide kinds each family draws from, with their weights; kinds that need a
# layout the family lacks are not listed.
_KINDS = {
    "plain": {"bullets": 5, "two": 3, "picture": 2, "numbered": 1, "fonts": 1, "text-picture": 1, "callout": 1,
              "symbol-bullets": 1},
    "corporate": {"bullets": 4, "section": 1, "quote": 1, "number": 1, "two": 2, "callout": 1, "text-picture": 2,
                  "full-picture": 1, "numbered": 1, "symbol-bullets": 1},
    "photo": {"bullets": 3, "picture": 1, "quote": 1, "number": 1, "text-picture": 1, "full-picture": 1,
              "symbol-bullets": 1, "section": 1},
    "texture": {"bullets": 3, "section": 1, "numbered": 1, "number": 1, "two": 1, "fonts": 1, "symbol-bullets": 1,
                "text-picture": 1},
    "gradient": {"bullets": 3, "section": 1, "callout": 1, "quote": 1, "text-picture": 1, "symbol-bullets": 1,
                 "full-picture": 1},
    "theme-ref": {"bullets": 3, "section": 1, "number": 1, "quote": 1, "two": 1, "numbered": 1, "picture": 1,
                  "text-picture": 1, "callout": 1},
    "converted": {"bullets": 2, "legacy": 3, "symbol-bullets": 1, "numbered": 1, "two": 1, "text-picture": 1},
    "serif": {"bullets": 2, "fonts": 2, "quote": 1, "number": 1, "section": 1, "numbered": 1, "callout": 1},
}
FAMILIES = tuple(_KINDS)
ROLE_OF_KIND = {
    "title": "title", "bullets": "content", "symbol-bullets": "content", "numbered": "content", "fonts": "content",
    "text-picture": "title-only", "legacy": "title-only", "section": "section", "quote": "quote", "number": "number",
    "callout": "two", "two": "two", "picture": "picture", "full-picture": "blank", "closing": "closing",
}
# Slides per deck: most decks are short, a few run to ten slides.  Deck n
# takes _SLIDE_COUNTS[n] and belongs to family n mod 8.
_SLIDE_COUNTS = (1, 3, 5, 2, 8, 4, 6, 1,
                 10, 3, 2, 5, 7, 1, 4, 3,
                 6, 2, 4, 1, 3, 9, 5, 2,
                 4, 7, 1, 3, 2, 5, 8, 6,
                 3, 1, 2, 6, 4, 3, 5, 10)


def _slides(rng: random.Random, family: str, count: int, master: MasterPlan) -> tuple[SlidePlan, ...]:
    roles = [layout.role for layout in master.layouts]
    kinds = _KINDS[family]
    chosen = []
    for index in range(count):
        if index == 0 and count > 1:
            kind = "title"
        elif index == count - 1 and count >= 6:
            kind = "closing"
        else:
            kind = rng.choices(list(kinds), weights=list(kinds.values()))[0]
        chosen.append(kind)
    hidden_at = rng.randrange(1, count - 1) if count >= 4 and rng.random() < 0.3 else -1
    slides = []
    for index, kind in enumerate(chosen):
        hides = kind == "full-picture" or (kind in ("bullets", "numbered", "two") and rng.random() < 0.2)
        background = None
        if kind == "full-picture" and rng.random() < 0.5:
            background = Background("picture-stretch", picture="photo-0.6", dark=True)
        slides.append(SlidePlan(
            kind=kind, layout=roles.index(ROLE_OF_KIND[kind]), hidden=index == hidden_at, show_master_sp=not hides,
            background=background,
            hidden_shape=rng.random() < {"converted": 0.3, "plain": 0.05}.get(family, 0.1),
            fill_ref=rng.choice((1, 1, 2, 3)),
        ))
    return tuple(slides)


def corpus() -> list[FidelityPlan]:
    plans = []
    for seed, count in enumerate(_SLIDE_COUNTS):
        family = FAMILIES[seed % len(FAMILIES)]
        rng = random.Random(f"fidelity-{seed}")
        master = _master(rng, family)
        plans.append(FidelityPlan(
            name=f"{seed:02d}-{family}-{count}s", family=family, seed=seed,
            size=STANDARD if family == "converted" else WIDE, master=master,
            slides=_slides(rng, family, count, master)))
    return plans


# --- what each slide carries -----------------------------------------------------------

def background_tags(background: Background, styles: str) -> list[str]:
    if background.kind == "solid":
        return []
    if background.kind != "ref":
        return [f"bg-{background.kind}"]
    tags = [] if background.idx == 1001 and background.colours[0] == "bg1" else [f"bg-ref-{background.idx}"]
    if background.idx == 1003 and styles in PICTURE_STYLES:
        tags.append("bg-ref-picture")
    return tags


_TEXT_KINDS = {"symbol-bullets": "symbol-bullets", "numbered": "autonum-empty-items", "fonts": "serif-mono-fonts",
               "text-picture": "empty-paragraphs", "legacy": "legacy-group", "callout": "ph-fill-style",
               "quote": "ph-fill-layout", "number": "ph-fill-layout"}
# Kinds whose slide fills the layout's title placeholder (where the master's title style applies).
TITLED_KINDS = {"title", "bullets", "symbol-bullets", "numbered", "fonts", "text-picture", "legacy", "section",
                "number", "callout", "two", "picture", "closing"}
# Layouts whose title keeps the master's position, and so sits on a top band.
_TITLE_AT_MASTER = {"content", "two", "title-only"}


def constructs(plan: FidelityPlan, slide: SlidePlan) -> list[str]:
    """The tags of CONSTRUCTS that `slide` carries, in CONSTRUCTS order."""
    master = plan.master
    layout = master.layouts[slide.layout]
    tags = set()
    shows_layout_art = slide.show_master_sp
    shows_master_art = slide.show_master_sp and layout.show_master_sp
    if shows_master_art:
        tags.update(f"master-{art}" for art in master.art)
        if master.title_on_band and layout.role in _TITLE_AT_MASTER and slide.kind in TITLED_KINDS:
            tags.add("title-on-band")
    if shows_layout_art and layout.art:
        tags.add("layout-art")
    if not layout.show_master_sp:
        tags.add("layout-hides-master")
    if not slide.show_master_sp:
        tags.add("slide-hides-master")
    background = slide.background or layout.background or master.background
    if slide.background is None and layout.background is not None:
        tags.add("layout-background")
    tags.update(background_tags(background, master.styles))
    if master.caps_title and slide.kind in TITLED_KINDS:
        tags.add("caps-title")
    if slide.kind in _TEXT_KINDS:
        tags.add(_TEXT_KINDS[slide.kind])
    if master.bullets == "wingdings" and slide.kind in ("bullets", "two"):
        tags.add("symbol-bullets")
    if master.theme.minor_font in ("Cambria", "Times New Roman", "Palatino Linotype") and slide.kind != "full-picture":
        tags.add("serif-mono-fonts")
    if slide.hidden_shape:
        tags.add("hidden-shape")
    if slide.hidden:
        tags.add("hidden-slide")
    return [tag for tag in CONSTRUCTS if tag in tags]
