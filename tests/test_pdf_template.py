"""The PDF page as the slide's template draws it: master and layout artwork,
inherited backgrounds, groups in other units, hidden shapes and slides, and
placeholders that inherit their look.  Each case asserts what a person sees:
grey levels of the rasterised page, or what the content stream draws."""

from __future__ import annotations

import io
import re
import warnings
from pathlib import Path

import pytest

import deckforge
from pptx_builder import (
    REL_IMAGE,
    SlideDef,
    build_zip,
    deck_parts,
    gradient,
    group,
    line,
    para,
    pic,
    png_bytes,
    run,
    shape,
    solid,
    xfrm,
)
from raster_compare import rasterise

pikepdf = pytest.importorskip("pikepdf")

DPI = 20
EMU_PER_PIXEL = 914400 // DPI
WHITE = 255
DARK = "1F3864"  # a navy band, grey level about 53
BAND = (0, 0, 12192000, 914400)  # the top inch of a widescreen slide
LOW = (0, 5029200, 12192000, 914400)  # an inch near the bottom
MASTER = "ppt/slideMasters/slideMaster1.xml"
LAYOUT = "ppt/slideLayouts/slideLayout1.xml"
THEME = "ppt/theme/theme1.xml"


def _insert(xml: str, marker: str, text: str) -> str:
    assert marker in xml, marker
    return xml.replace(marker, text + marker, 1)


def _add_rels(parts: dict[str, bytes], part: str, rels: list[tuple[str, str, str]]) -> None:
    folder, name = part.rsplit("/", 1)
    rels_name = f"{folder}/_rels/{name}.rels"
    extra = "".join(f'<Relationship Id="{i}" Type="{t}" Target="{target}"/>' for i, t, target in rels)
    parts[rels_name] = _insert(parts[rels_name].decode(), "</Relationships>", extra).encode()


def template_deck(
    *,
    slides: list[SlideDef] | None = None,
    master_shapes: str = "",
    layout_shapes: str = "",
    master_bg: str | None = None,
    layout_bg: str | None = None,
    slide_root: str = "",
    layout_root: str = "",
    master_rels: list[tuple[str, str, str]] = (),
    layout_rels: list[tuple[str, str, str]] = (),
    theme_bg_fills: str | None = None,
    media: dict[str, bytes] | None = None,
) -> deckforge.Presentation:
    """A deck whose master and layout carry the given artwork and backgrounds;
    `slide_root` and `layout_root` are attributes for those parts' roots."""
    parts = deck_parts(slides or [SlideDef(layout=1)], media=media)
    master = parts[MASTER].decode()
    master = _insert(master, "</p:spTree>", master_shapes)
    if master_bg is not None:
        master = re.sub(r"<p:bg>.*?</p:bg>", master_bg, master)
    parts[MASTER] = master.encode()
    layout = _insert(parts[LAYOUT].decode(), "</p:spTree>", layout_shapes)
    if layout_bg is not None:
        layout = _insert(layout, "<p:spTree>", layout_bg)
    layout = layout.replace("<p:sldLayout ", f"<p:sldLayout {layout_root} ", 1)
    parts[LAYOUT] = layout.encode()
    for name in [n for n in parts if n.startswith("ppt/slides/slide") and n.endswith(".xml")]:
        parts[name] = parts[name].decode().replace("<p:sld ", f"<p:sld {slide_root} ", 1).encode()
    if theme_bg_fills is not None:
        parts[THEME] = re.sub(r"<a:bgFillStyleLst>.*</a:bgFillStyleLst>", theme_bg_fills, parts[THEME].decode()).encode()
    _add_rels(parts, MASTER, list(master_rels))
    _add_rels(parts, LAYOUT, list(layout_rels))
    return deckforge.open_bytes(build_zip(parts))


def pages(deck: deckforge.Presentation, tmp_path: Path, **options) -> list:
    path = tmp_path / "deck.pdf"
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        deck.save_pdf(path, **options)
    return rasterise(path, DPI)


def at(page, x_emu: int, y_emu: int) -> int:
    """The grey level of the page at a point given in EMU."""
    return int(page[y_emu // EMU_PER_PIXEL, x_emu // EMU_PER_PIXEL])


def band(fill: str = DARK, rect=BAND, shape_id: int = 90) -> str:
    return shape(None, rect=rect, geometry="rect", fill=solid(fill), shape_id=shape_id, name="Band")


RED_PNG = png_bytes(4, 4, (255, 0, 0))  # grey level 76
RED_GREY = 76
IMAGE_REL = [("rIdImg", REL_IMAGE, "../media/art.png")]


@pytest.mark.parametrize(
    "case, deck_options, expect_top, expect_low",
    [
        ("master artwork", dict(master_shapes=band()), "dark", "white"),
        ("layout artwork over the master's", dict(master_shapes=band(), layout_shapes=band(rect=LOW)), "dark", "dark"),
        ("slide showMasterSp=0 hides both", dict(master_shapes=band(), layout_shapes=band(rect=LOW),
                                                  slide_root='showMasterSp="0"'), "white", "white"),
        ("layout showMasterSp=0 hides the master's", dict(master_shapes=band(), layout_shapes=band(rect=LOW),
                                                           layout_root='showMasterSp="0"'), "white", "dark"),
        ("a master picture resolves through the master's relationships",
         dict(master_shapes=pic("rIdImg", BAND), master_rels=IMAGE_REL, media={"art.png": RED_PNG}), "red", "white"),
        ("hidden artwork is not drawn", dict(master_shapes=band().replace('name="Band"', 'name="Band" hidden="1"')),
         "white", "white"),
        # A master placeholder only lends its frame and styles.
        ("master placeholders are not drawn",
         dict(master_shapes=shape(["Footer"], rect=BAND, geometry="rect", fill=solid(DARK), ph="ftr")),
         "white", "white"),
    ],
)
def test_template_artwork(tmp_path, case, deck_options, expect_top, expect_low):
    (page,) = pages(template_deck(**deck_options), tmp_path)
    grey = {"dark": range(40, 70), "white": range(250, 256), "red": range(66, 86)}
    assert at(page, 6096000, 457200) in grey[expect_top], case
    assert at(page, 6096000, 5486400) in grey[expect_low], case
    # The middle of the slide is white in every case: nothing else is drawn.
    assert at(page, 6096000, 3429000) == WHITE, case


def _bg(fill: str) -> str:
    return f"<p:bg><p:bgPr>{fill}<a:effectLst/></p:bgPr></p:bg>"


def _blip_bg(tile: bool) -> str:
    mode = '<a:tile tx="0" ty="0" sx="100000" sy="100000" flip="none" algn="tl"/>' if tile else "<a:stretch/>"
    return _bg(f'<a:blipFill><a:blip r:embed="rIdImg"/>{mode}</a:blipFill>')


THEME_BG_FILLS = (
    "<a:bgFillStyleLst>"
    '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
    '<a:solidFill><a:schemeClr val="phClr"><a:shade val="50000"/></a:schemeClr></a:solidFill>'
    '<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="000000"/></a:gs>'
    '<a:gs pos="100000"><a:srgbClr val="FFFFFF"/></a:gs></a:gsLst></a:gradFill>'
    "</a:bgFillStyleLst>"
)


# Grey levels near the top-left corner, the middle and the bottom-right
# corner of a page shaded from black to white.
BLACK_TO_WHITE = (range(0, 20), range(115, 140), range(236, 256))


def _bg_ref(idx: int, rgb: str = "00B050") -> str:
    return f'<p:bg><p:bgRef idx="{idx}"><a:srgbClr val="{rgb}"/></p:bgRef></p:bg>'


@pytest.mark.parametrize(
    "case, deck_options, grey",
    [
        ("master picture", dict(master_bg=_blip_bg(False)), range(66, 86)),
        ("tiled master picture", dict(master_bg=_blip_bg(True)), range(66, 86)),
        ("layout picture over the master's colour", dict(master_bg=_bg(solid("000000")), layout_bg=_blip_bg(False)),
         range(66, 86)),
        # Black at the top to white at the bottom.
        ("gradient", dict(master_bg=_bg(gradient("000000", "FFFFFF"))), BLACK_TO_WHITE),
        # 00B050: grey about 111; shaded by half (in linear light) about 82.
        ("theme style 1001 in the reference's colour", dict(master_bg=_bg_ref(1001), theme_bg_fills=THEME_BG_FILLS),
         range(100, 122)),
        ("theme style 1002", dict(master_bg=_bg_ref(1002), theme_bg_fills=THEME_BG_FILLS), range(72, 92)),
        # Left to right: the style's gradient has no angle.
        ("theme style 1003, a gradient", dict(master_bg=_bg_ref(1003), theme_bg_fills=THEME_BG_FILLS),
         BLACK_TO_WHITE),
    ],
)
def test_inherited_backgrounds(tmp_path, case, deck_options, grey):
    deck_options.setdefault("master_rels", IMAGE_REL)
    deck_options.setdefault("layout_rels", IMAGE_REL)
    deck = template_deck(media={"art.png": RED_PNG}, **deck_options)
    (page,) = pages(deck, tmp_path)
    levels = grey if isinstance(grey, tuple) else (grey,) * 3
    for (x, y), level in zip([(100000, 100000), (6096000, 3429000), (12000000, 6700000)], levels):
        assert at(page, x, y) in level, case


def test_tiles_repeat_at_the_pictures_size(tmp_path):
    # 64 pixels are 48 points: 20 across and 12 down cover a 960 x 540 page.
    tile = png_bytes(64, 64, (255, 0, 0))
    deck = template_deck(master_bg=_blip_bg(True), master_rels=IMAGE_REL, media={"art.png": tile})
    pdf = pikepdf.open(_save(deck, tmp_path))
    assert pdf.pages[0].Contents.read_bytes().count(b" Do") == 20 * 12


def _save(deck: deckforge.Presentation, tmp_path: Path, **options) -> Path:
    path = tmp_path / "out.pdf"
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        deck.save_pdf(path, **options)
    return path


def _forms(pdf) -> list:
    return [o for o in pdf.objects if isinstance(o, pikepdf.Stream) and o.get("/Subtype") == "/Form"]


def test_a_template_is_written_once_and_shown_on_every_slide(tmp_path):
    artwork = band() + pic("rIdImg", LOW)
    deck = template_deck(
        slides=[SlideDef(layout=1, title=f"Slide {i}") for i in range(4)],
        master_shapes=artwork,
        master_rels=IMAGE_REL,
        media={"art.png": RED_PNG},
    )
    path = _save(deck, tmp_path)
    pdf = pikepdf.open(path)
    forms = _forms(pdf)
    assert len(forms) == 1
    for page in pdf.pages:
        assert b"/Fm0 Do" in page.Contents.read_bytes()
        assert list(page.Resources.XObject.keys()) == ["/Fm0"]
    for page in rasterise(path, DPI):
        assert at(page, 6096000, 457200) in range(40, 70)
        assert at(page, 6096000, 5486400) in range(66, 86)


def _text_sizes_and_line_widths(pdf) -> tuple[list[float], list[float]]:
    sizes, widths = [], []
    streams = [page.Contents.read_bytes() for page in pdf.pages] + [form.read_bytes() for form in _forms(pdf)]
    for content in streams:
        sizes += [float(s) for s in re.findall(rb"/F\d+ ([\d.]+) Tf", content)]
        widths += [float(w) for w in re.findall(rb"([\d.]+) w\n", content)]
    return sizes, widths


def test_groups_in_master_units_keep_their_font_sizes_and_line_widths(tmp_path):
    # As files converted from the binary format store them: child units of
    # 576 to the inch in a group 7,945,437 EMU wide, a scale of about 1,587.
    text = shape([para(run("Legacy text", sz=2000))], rect=(100, 100, 4000, 500), shape_id=61)
    rule = shape(None, rect=(100, 800, 4000, 0), geometry="line", ln=line("000000", w=9525), shape_id=62)
    legacy = group(text, rule, rect=(914400, 914400, 7945437, 1587500), child=(0, 0, 5005, 1000))
    deck = deckforge.open_bytes(build_zip(deck_parts([SlideDef(layout=1, shapes=[legacy])])))
    path = _save(deck, tmp_path)
    sizes, widths = _text_sizes_and_line_widths(pikepdf.open(path))
    assert sizes and max(sizes) == pytest.approx(20.0)
    assert widths and max(widths) == pytest.approx(0.75)
    (page,) = rasterise(path, DPI)
    # The text sits where the group maps it, the page is not blacked out.
    assert (page < 128).mean() < 0.05


@pytest.mark.parametrize("child", [(0, 0, 0, 0), (0, 0, -5005, -1000)])
def test_groups_with_degenerate_child_extents_still_draw(tmp_path, child):
    inner = shape(None, rect=(0, 0, 914400, 914400), geometry="rect", fill=solid("000000"), shape_id=63)
    odd = group(inner, rect=(914400, 914400, 1828800, 1828800), child=child)
    deck = deckforge.open_bytes(build_zip(deck_parts([SlideDef(layout=1, shapes=[odd])])))
    (page,) = pages(deck, tmp_path)
    assert at(page, 914400 + 457200, 914400 + 457200) < 30


def hidden_deck() -> deckforge.Presentation:
    hidden = shape(None, rect=BAND, geometry="rect", fill=solid(DARK), shape_id=70, name="Hidden")
    hidden = hidden.replace('name="Hidden"', 'name="Hidden" hidden="1"')
    shown = shape(["Kept"], rect=LOW, shape_id=71)
    parts = deck_parts([SlideDef(layout=1, shapes=[hidden, shown]), SlideDef(layout=1, title="Hidden slide")])
    slide2 = "ppt/slides/slide2.xml"
    parts[slide2] = parts[slide2].decode().replace("<p:sld ", '<p:sld show="0" ', 1).encode()
    return deckforge.open_bytes(build_zip(parts))


def test_hidden_shapes_are_listed_and_not_drawn(tmp_path):
    deck = hidden_deck()
    shapes = deck.slide(0).shapes()
    assert [s.get("hidden") for s in shapes] == [True, None]
    assert "Kept" in deck.slide(0).text
    first, _second = pages(deck, tmp_path)
    assert at(first, 6096000, 457200) == WHITE


def test_hidden_slides_are_marked_and_can_be_left_out(tmp_path):
    deck = hidden_deck()
    assert [slide.hidden for slide in deck.slides()] == [False, True]
    assert len(pikepdf.open(_save(deck, tmp_path)).pages) == 2
    assert len(pikepdf.open(_save(deck, tmp_path, include_hidden=False)).pages) == 1
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        only_visible = pikepdf.open(io.BytesIO(deck.to_pdf(include_hidden=False)))
    assert len(only_visible.pages) == 1
    # The text exports keep every slide.
    assert "Hidden slide" in deck.to_text()


def test_placeholders_inherit_fill_and_line_from_their_layout_counterpart(tmp_path):
    layout_title = shape(
        None, ph="title", rect=BAND, sp_pr=xfrm(BAND) + '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>' + solid(DARK),
        shape_id=80,
    )
    parts = deck_parts([SlideDef(layout=1, title="White on the band")])
    parts[LAYOUT] = re.sub(r"<p:sp>.*?</p:sp>", layout_title, parts[LAYOUT].decode(), count=1).encode()
    (page,) = pages(deckforge.open_bytes(build_zip(parts)), tmp_path)
    assert at(page, 11500000, 457200) in range(40, 70)


def test_style_references_paint_placeholders(tmp_path):
    style = (
        '<p:style><a:lnRef idx="0"><a:srgbClr val="000000"/></a:lnRef>'
        '<a:fillRef idx="1"><a:srgbClr val="1F3864"/></a:fillRef>'
        '<a:effectRef idx="0"><a:srgbClr val="000000"/></a:effectRef>'
        '<a:fontRef idx="minor"><a:srgbClr val="FFFFFF"/></a:fontRef></p:style>'
    )
    titled = shape(["Styled"], ph="title", rect=BAND, shape_id=81).replace("</p:spPr>", "</p:spPr>" + style)
    parts = deck_parts([SlideDef(layout=1, shapes=[titled])])
    parts[THEME] = parts[THEME].decode().replace(
        "<a:fillStyleLst/>", '<a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:fillStyleLst>'
    ).encode()
    (page,) = pages(deckforge.open_bytes(build_zip(parts)), tmp_path)
    assert at(page, 11500000, 457200) in range(40, 70)


def test_bad_template_input_draws_what_it_can(tmp_path):
    parts = deck_parts([SlideDef(layout=1, title="Still here")])
    parts[LAYOUT] = b"<p:sldLayout><p:cSld><p:spTree><p:sp>"  # cut short
    parts[MASTER] = re.sub(
        rb"<p:bg>.*?</p:bg>", _bg_ref(1042).encode(), _insert(parts[MASTER].decode(), "</p:spTree>", pic("rIdGone", BAND)).encode()
    )
    deck = deckforge.open_bytes(build_zip(parts))
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        pdf = deck.to_pdf()
    assert len(pikepdf.open(io.BytesIO(pdf)).pages) == 1
    messages = [str(w.message) for w in caught]
    assert any("background style 1042" in m for m in messages), messages
