"""Gradients, pattern fills and transparent pictures as a person sees them in
the exported PDF: colours sampled from the page rasterised by poppler, plus
the file checked by qpdf and exported twice to the same bytes."""

from __future__ import annotations

import io
import shutil
import subprocess
import warnings
from pathlib import Path

import pytest

import deckforge
from pptx_builder import (
    REL_IMAGE,
    SlideDef,
    build_deck,
    build_zip,
    deck_parts,
    group,
    pic,
    png_bytes,
    shape,
    solid,
    xfrm,
)

Image = pytest.importorskip("PIL.Image")
pikepdf = pytest.importorskip("pikepdf")
pytestmark = pytest.mark.skipif(shutil.which("pdftoppm") is None or shutil.which("qpdf") is None,
                                reason="needs poppler-utils and qpdf")

DPI = 36
EMU_PER_PIXEL = 914400 // DPI
BOX = (914400, 914400, 4572000, 2743200)  # 5 x 3 inches, an inch from the corner


def _stops(*stops: tuple[int, str, str]) -> str:
    return "<a:gsLst>" + "".join(
        f'<a:gs pos="{pos}"><a:srgbClr val="{rgb}">{modifiers}</a:srgbClr></a:gs>' for pos, rgb, modifiers in stops
    ) + "</a:gsLst>"


RED_TO_BLUE = _stops((0, "FF0000", ""), (100000, "0000FF", ""))


def linear(angle: int, stops: str = RED_TO_BLUE) -> str:
    return f'<a:gradFill rotWithShape="1">{stops}<a:lin ang="{angle}" scaled="0"/></a:gradFill>'


def radial(stops: str) -> str:
    return (f'<a:gradFill>{stops}<a:path path="circle"><a:fillToRect l="50000" t="50000" r="50000" b="50000"/>'
            "</a:path></a:gradFill>")


def pattern(preset: str, fg: str, bg: str) -> str:
    return (f'<a:pattFill prst="{preset}"><a:fgClr><a:srgbClr val="{fg}"/></a:fgClr>'
            f'<a:bgClr><a:srgbClr val="{bg}"/></a:bgClr></a:pattFill>')


def box(fill: str, rect=BOX, shape_id: int = 10) -> str:
    return shape(None, rect=rect, geometry="rect", fill=fill, shape_id=shape_id)


def export(deck: bytes, path: Path) -> Path:
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        deckforge.open_bytes(deck).save_pdf(path)
    return path


def first_page(pdf: Path, dpi: int = DPI, area: tuple[int, int, int, int] | None = None):
    """The first page as an RGB picture, or the `area` (x, y, width, height in
    pixels) of it."""
    crop = [arg for flag, value in zip("xyWH", area or ()) for arg in (f"-{flag}", str(value))]
    result = subprocess.run(["pdftoppm", "-r", str(dpi), "-f", "1", "-l", "1", *crop, "-png", str(pdf)],
                            check=True, capture_output=True)
    return Image.open(io.BytesIO(result.stdout)).convert("RGB")


def colour_at(page, x_emu: int, y_emu: int) -> tuple[int, int, int]:
    return page.getpixel((x_emu // EMU_PER_PIXEL, y_emu // EMU_PER_PIXEL))


def near(colour, expected, tolerance: int = 40) -> bool:
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


# Points inside BOX, a few pixels in from its edges.
INSET = 3 * EMU_PER_PIXEL
LEFT, RIGHT = BOX[0] + INSET, BOX[0] + BOX[2] - INSET
TOP, BOTTOM = BOX[1] + INSET, BOX[1] + BOX[3] - INSET
MID_X, MID_Y = BOX[0] + BOX[2] // 2, BOX[1] + BOX[3] // 2
RED, BLUE, WHITE, YELLOW, GREEN = (255, 0, 0), (0, 0, 255), (255, 255, 255), (255, 255, 0), (0, 128, 0)


@pytest.mark.parametrize(
    "case, fill, probes",
    [
        ("linear 0 degrees runs left to right", linear(0), [((LEFT, MID_Y), RED), ((RIGHT, MID_Y), BLUE)]),
        ("linear 90 degrees runs top to bottom", linear(5400000), [((MID_X, TOP), RED), ((MID_X, BOTTOM), BLUE)]),
        ("stops at their positions", linear(0, _stops((0, "FF0000", ""), (30000, "FF0000", ""),
                                                      (30000, "0000FF", ""), (100000, "0000FF", ""))),
         [((BOX[0] + BOX[2] * 25 // 100, MID_Y), RED), ((BOX[0] + BOX[2] * 35 // 100, MID_Y), BLUE)]),
        ("radial: the first stop at the centre, the last at the corners",
         radial(_stops((0, "FFFF00", ""), (100000, "008000", ""))), [((MID_X, MID_Y), YELLOW), ((LEFT, TOP), GREEN)]),
        # Transparent at the left end: the white page shows through.
        ("stop alpha", linear(0, _stops((0, "0000FF", '<a:alpha val="0"/>'), (100000, "0000FF", ""))),
         [((LEFT, MID_Y), WHITE), ((RIGHT, MID_Y), BLUE)]),
    ],
)
def test_gradient_fills(tmp_path, case, fill, probes):
    page = first_page(export(build_deck([SlideDef(layout=None, shapes=[box(fill)])]), tmp_path / "deck.pdf"))
    for (x, y), expected in probes:
        assert near(colour_at(page, x, y), expected), (case, (x, y), colour_at(page, x, y))


def test_gradient_background_is_not_one_flat_colour(tmp_path):
    background = f"<p:bg><p:bgPr>{linear(5400000)}<a:effectLst/></p:bgPr></p:bg>"
    parts = deck_parts([SlideDef(layout=None)])
    slide = parts["ppt/slides/slide1.xml"].decode()
    parts["ppt/slides/slide1.xml"] = slide.replace("<p:cSld>", "<p:cSld>" + background, 1).encode()
    page = first_page(export(build_zip(parts), tmp_path / "deck.pdf"))
    width, height = page.size
    assert near(page.getpixel((width // 2, 2)), RED) and near(page.getpixel((width // 2, height - 3)), BLUE)


@pytest.mark.parametrize("preset", ["pct50", "dkDnDiag", "smGrid", "lgCheck", "weave"])
def test_pattern_fill_shows_both_colours(tmp_path, preset):
    # Four device pixels to a pattern pixel, so that the cells do not blur into one colour.
    dpi = 384
    path = export(build_deck([SlideDef(layout=None, shapes=[box(pattern(preset, "C00000", "FFFF00"))])]),
                  tmp_path / "deck.pdf")
    x, y = MID_X * dpi // 914400, MID_Y * dpi // 914400
    data = first_page(path, dpi, (x - 20, y - 20, 40, 40)).tobytes()
    colours = [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]
    assert any(near(c, (192, 0, 0)) for c in colours), preset
    assert any(near(c, YELLOW) for c in colours), preset


def _half_transparent_png() -> bytes:
    picture = Image.new("RGBA", (40, 40), (0, 0, 255, 255))
    picture.paste((0, 0, 0, 0), (20, 0, 40, 40))
    out = io.BytesIO()
    picture.save(out, "PNG")
    return out.getvalue()


def test_transparent_picture_shows_the_shape_beneath(tmp_path):
    slide = SlideDef(layout=None, shapes=[box(solid("FF0000")), pic("rIdLogo", BOX)],
                     rels=[("rIdLogo", REL_IMAGE, "../media/logo.png")])
    path = export(build_deck([slide], media={"logo.png": _half_transparent_png()}), tmp_path / "deck.pdf")
    page = first_page(path)
    assert near(colour_at(page, BOX[0] + BOX[2] // 4, MID_Y), BLUE)
    assert near(colour_at(page, BOX[0] + BOX[2] * 3 // 4, MID_Y), RED)


def test_picture_opacity_blends_with_the_shape_beneath(tmp_path):
    faded = pic("rIdLogo", BOX).replace('<a:blip r:embed="rIdLogo"/>',
                                         '<a:blip r:embed="rIdLogo"><a:alphaModFix amt="50000"/></a:blip>')
    slide = SlideDef(layout=None, shapes=[box(solid("FF0000")), faded],
                     rels=[("rIdLogo", REL_IMAGE, "../media/logo.png")])
    page = first_page(export(build_deck([slide], media={"logo.png": png_bytes(4, 4, (0, 0, 255))}),
                             tmp_path / "deck.pdf"))
    assert near(colour_at(page, MID_X, MID_Y), (128, 0, 128), 20)


IMAGE_RELS = [("rIdArt", REL_IMAGE, "../media/art.png")]
PICTURE_FILL = '<a:blipFill><a:blip r:embed="rIdArt"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>'
ELLIPSE = '<a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom>'


def _cut_picture(blip_effects: str = "") -> str:
    return pic("rIdArt", BOX).replace('<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>', ELLIPSE).replace(
        '<a:blip r:embed="rIdArt"/>', f'<a:blip r:embed="rIdArt">{blip_effects}</a:blip>')


@pytest.mark.parametrize(
    "case, drawn, art, centre",
    [
        ("an ellipse filled with a picture", shape(None, rect=BOX, geometry="ellipse", fill=PICTURE_FILL), RED, RED),
        ("a picture cut to an ellipse", _cut_picture(), RED, RED),
        ("a grey picture", _cut_picture("<a:grayscl/>"), (200, 40, 40), (88, 88, 88)),
    ],
)
def test_pictures_fill_and_are_cut_to_their_geometry(tmp_path, case, drawn, art, centre):
    slide = SlideDef(layout=None, shapes=[drawn], rels=IMAGE_RELS)
    page = first_page(export(build_deck([slide], media={"art.png": png_bytes(4, 4, art)}), tmp_path / "deck.pdf"))
    seen = colour_at(page, MID_X, MID_Y)
    assert near(seen, centre, 12), (case, seen)
    if len(set(centre)) == 1:
        assert len(set(seen)) == 1, (case, seen)
    assert near(colour_at(page, LEFT, TOP), WHITE, 12), (case, "the box's corner lies outside the ellipse")


def test_group_fill_paints_the_child_with_the_group_fill(tmp_path):
    child = shape(None, sp_pr=f'{xfrm(BOX)}<a:prstGeom prst="rect"/><a:grpFill/>')
    grouped = group(child, rect=BOX).replace("</p:grpSpPr>", solid("0000FF") + "</p:grpSpPr>", 1)
    page = first_page(export(build_deck([SlideDef(layout=None, shapes=[grouped])]), tmp_path / "deck.pdf"))
    assert near(colour_at(page, MID_X, MID_Y), BLUE)


def test_paints_are_written_once_and_the_file_is_sound_and_repeatable(tmp_path):
    same = linear(0, _stops((0, "00FF00", '<a:alpha val="50000"/>'), (100000, "0000FF", "")))
    shapes = [box(same, shape_id=10), box(same, rect=(914400, 4114800, 4572000, 1828800), shape_id=11),
              box(pattern("smGrid", "000000", "FFFFFF"), rect=(6400800, 914400, 2743200, 2743200), shape_id=12)]
    deck = build_deck([SlideDef(layout=None, shapes=shapes), SlideDef(layout=None, shapes=shapes)])
    first, second = export(deck, tmp_path / "one.pdf"), export(deck, tmp_path / "two.pdf")
    assert first.read_bytes() == second.read_bytes()
    check = subprocess.run(["qpdf", "--check", str(first)], capture_output=True, text=True)
    assert check.returncode == 0 and "WARNING" not in check.stdout + check.stderr, check.stdout + check.stderr
    with pikepdf.open(first) as pdf:
        kinds = [o.get("/ShadingType") for o in pdf.objects if isinstance(o, pikepdf.Dictionary)]
        patterns = [o for o in pdf.objects if isinstance(o, pikepdf.Stream) and o.get("/PatternType") == 1]
        # One colour shading and one alpha ramp, one pattern, for both slides.
        assert sorted(int(k) for k in kinds if k is not None) == [2, 2]
        assert len(patterns) == 1
        for page in pdf.pages:
            assert list(page.Resources.Shading.keys()) == ["/Sh0"]
            assert list(page.Resources.Pattern.keys()) == ["/P0"]
