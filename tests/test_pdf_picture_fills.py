"""Picture fills as a person sees them in the exported PDF: tiles aligned to a
corner of the shape and mirrored, a picture that stays upright in a turned
shape, a picture in a table cell, and JPEG pictures in grey and in duotone.
Colours are sampled from the page rasterised by poppler."""

from __future__ import annotations

import io
import subprocess
import warnings

import pytest

import deckforge
from pptx_builder import REL_IMAGE, SlideDef, build_deck, build_zip, cell, connector, deck_parts, pic, shape, table
from test_pdf_paints import export, first_page, near

Image = pytest.importorskip("PIL.Image")
pikepdf = pytest.importorskip("pikepdf")

DPI = 72
EMU_PER_PIXEL = 914400 // DPI
RED, BLUE, GREEN, YELLOW, WHITE = (255, 0, 0), (0, 0, 255), (0, 255, 0), (255, 255, 0), (255, 255, 255)
RELS = [("rIdArt", REL_IMAGE, "../media/art.png"), ("rIdPhoto", REL_IMAGE, "../media/photo.jpeg")]


def quadrants(size: int = 32, fmt: str = "PNG", colours=(RED, BLUE, GREEN, YELLOW)) -> bytes:
    """A square picture in four colours: top left, top right, bottom left,
    bottom right. 32 pixels at 96 to the inch make a tile a third of an inch."""
    picture = Image.new("RGB", (size, size))
    half = size // 2
    for colour, (x, y) in zip(colours, [(0, 0), (half, 0), (0, half), (half, half)]):
        picture.paste(colour, (x, y, x + half, y + half))
    out = io.BytesIO()
    picture.save(out, fmt, **({"quality": 95} if fmt == "JPEG" else {}))
    return out.getvalue()


TILE = 304800  # a 32-pixel tile in EMU
# 3.25 by 2.25 tiles: the grid's corner shows which corner it is aligned to.
BOX = (914400, 914400, TILE * 13 // 4, TILE * 9 // 4)


def blip_fill(rel: str = "rIdArt", blip: str = "", how: str = '<a:stretch><a:fillRect/></a:stretch>',
              attrs: str = "") -> str:
    return f'<a:blipFill{attrs}><a:blip r:embed="{rel}">{blip}</a:blip>{how}</a:blipFill>'


def render(shapes: list[str], tmp_path, media: dict[str, bytes], dpi: int = DPI):
    deck = build_deck([SlideDef(layout=None, shapes=shapes, rels=RELS)], media=media)
    return first_page(export(deck, tmp_path / "deck.pdf"), dpi)


def colour_at(page, x_emu: int, y_emu: int):
    return page.getpixel((x_emu // EMU_PER_PIXEL, y_emu // EMU_PER_PIXEL))


def in_box(fx: float, fy: float, box=BOX) -> tuple[int, int]:
    """The point at fractions of the box's width and height."""
    return box[0] + int(box[2] * fx), box[1] + int(box[3] * fy)


def in_tile(column: float, row: float) -> tuple[int, int]:
    """The point `column` and `row` tiles from the box's top left corner."""
    return BOX[0] + int(TILE * column), BOX[1] + int(TILE * row)


# A tenth of a tile inside the box's corners.
TOP_LEFT = (BOX[0] + TILE // 10, BOX[1] + TILE // 10)
BOTTOM_RIGHT = (BOX[0] + BOX[2] - TILE // 10, BOX[1] + BOX[3] - TILE // 10)


@pytest.mark.parametrize(
    "case, tile, probes",
    [
        # The box ends a quarter tile into the fourth column and third row.
        ("from the top left", '<a:tile algn="tl"/>', [(TOP_LEFT, RED), (BOTTOM_RIGHT, RED)]),
        ("from the bottom right", '<a:tile algn="br"/>', [(TOP_LEFT, YELLOW), (BOTTOM_RIGHT, YELLOW)]),
        # Four quadrants meet at the box's centre.
        ("centred", '<a:tile algn="ctr"/>', [(in_box(0.45, 0.45), RED), (in_box(0.55, 0.55), YELLOW)]),
        # Aligned, then moved half a tile right.
        ("from the top left, offset", f'<a:tile algn="tl" tx="{TILE // 2}"/>', [(TOP_LEFT, BLUE)]),
        # Every other column mirrored left to right, the first as it is.
        ("mirrored across", '<a:tile algn="tl" flip="x"/>',
         [(in_tile(0.25, 0.25), RED), (in_tile(1.25, 0.25), BLUE), (in_tile(1.75, 0.25), RED),
          (in_tile(2.25, 0.25), RED), (in_tile(1.25, 1.25), BLUE)]),
        ("mirrored both ways", '<a:tile algn="tl" flip="xy"/>',
         [(in_tile(0.25, 0.25), RED), (in_tile(1.25, 0.25), BLUE), (in_tile(0.25, 1.25), GREEN),
          (in_tile(1.25, 1.25), YELLOW)]),
        # Mirrored about the tile at the bottom right: the column left of it is.
        ("mirrored from the bottom right", '<a:tile algn="br" flip="x"/>',
         [(BOTTOM_RIGHT, YELLOW), ((BOTTOM_RIGHT[0] - TILE, BOTTOM_RIGHT[1]), GREEN)]),
    ],
)
def test_tiles_are_aligned_and_mirrored(tmp_path, case, tile, probes):
    page = render([shape(None, rect=BOX, geometry="rect", fill=blip_fill(how=tile))], tmp_path,
                  {"art.png": quadrants()})
    for (x, y), expected in probes:
        assert near(colour_at(page, x, y), expected), (case, (x, y), colour_at(page, x, y))


def test_background_picture_is_tiled_and_toned_like_a_fill(tmp_path):
    fill = blip_fill(blip="<a:grayscl/>", how='<a:tile flip="x"/>')
    parts = deck_parts([SlideDef(layout=None, rels=RELS)], media={"art.png": quadrants()})
    slide = parts["ppt/slides/slide1.xml"].decode()
    background = f"<p:bg><p:bgPr>{fill}<a:effectLst/></p:bgPr></p:bg>"
    parts["ppt/slides/slide1.xml"] = slide.replace("<p:cSld>", "<p:cSld>" + background, 1).encode()
    page = first_page(export(build_zip(parts), tmp_path / "deck.pdf"), DPI)
    # Red and blue in grey along the top row of tiles, 24 pixels each; the
    # second column mirrored.
    seen = [page.getpixel((int(24 * column), 6)) for column in (0.25, 0.75, 1.25, 1.75)]
    red, blue = (76, 76, 76), (29, 29, 29)
    assert all(near(c, e, 12) for c, e in zip(seen, [red, blue, blue, red])), seen


SQUARE = (914400, 914400, 1828800, 1828800)


@pytest.mark.parametrize(
    "case, attrs, top_left, top_right",
    [
        # Turned a quarter clockwise, the picture's left half lies at the top.
        ("turns with the shape", "", GREEN, RED),
        ("stays upright", ' rotWithShape="0"', RED, BLUE),
    ],
)
def test_picture_in_a_turned_shape(tmp_path, case, attrs, top_left, top_right):
    turned = shape(None, rect=SQUARE, geometry="rect", fill=blip_fill(attrs=attrs)).replace(
        "<a:xfrm>", '<a:xfrm rot="5400000">', 1)
    assert 'rot="5400000"' in turned
    page = render([turned], tmp_path, {"art.png": quadrants()})
    assert near(colour_at(page, *in_box(0.2, 0.2, SQUARE)), top_left), case
    assert near(colour_at(page, *in_box(0.8, 0.2, SQUARE)), top_right), case


def test_cell_picture_is_clipped_to_its_cell_and_a_connector_fill_is_harmless(tmp_path):
    tiled = blip_fill(how='<a:tile algn="tl"/>')
    first = cell("").replace("<a:tcPr/>", f"<a:tcPr>{tiled}</a:tcPr>")
    frame = table([[first, cell("")]], col_widths=[1828800, 1828800], heights=[914400],
                  rect=(914400, 914400, 3657600, 914400))
    filled_connector = connector((914400, 3657600, 1828800, 0), ln=blip_fill())
    page = render([frame, filled_connector], tmp_path, {"art.png": quadrants(colours=(BLUE,) * 4)})
    assert near(colour_at(page, 914400 + 914400, 914400 + 457200), BLUE)
    assert near(colour_at(page, 914400 + 1828800 + 457200, 914400 + 457200), WHITE), "not past the cell"


LUM_HALF_RED = '<a:srgbClr val="FF0000"><a:lumMod val="50000"/></a:srgbClr>'


def duotone(dark: str = LUM_HALF_RED, light: str = '<a:srgbClr val="FFFF00"/>') -> str:
    return f"<a:duotone>{dark}{light}</a:duotone>"


def export_warned(deck: bytes, path):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        deckforge.open_bytes(deck).save_pdf(path)
    return path, [str(w.message) for w in caught]


def test_duotone_we_cannot_draw_keeps_the_colours_and_is_reported_once(tmp_path):
    three = duotone(light='<a:srgbClr val="FFFF00"/><a:srgbClr val="00FF00"/>')
    shapes = [shape(None, rect=BOX, geometry="rect", fill=blip_fill(blip=three), shape_id=10),
              shape(None, rect=SQUARE, geometry="rect", fill=blip_fill(blip=three), shape_id=11)]
    deck = build_deck([SlideDef(layout=None, shapes=shapes, rels=RELS)], media={"art.png": quadrants()})
    path, messages = export_warned(deck, tmp_path / "deck.pdf")
    assert sum(": duotone:" in m for m in messages) == 1, messages
    assert near(colour_at(first_page(path, DPI), *in_box(0.2, 0.2, SQUARE)), RED)


def test_jpeg_pictures_in_grey_and_duotone(tmp_path):
    """Black and white halves in a duotone, dark red to yellow; a flat colour
    in grey; the same duotone twice shares one image. The file is sound and
    comes out the same twice."""
    left, right = (914400, 914400, 1828800, 1828800), (3657600, 914400, 1828800, 1828800)
    photo = quadrants(fmt="JPEG", colours=((0, 0, 0), WHITE, (0, 0, 0), WHITE))
    grey = quadrants(fmt="JPEG", colours=((200, 40, 40),) * 4)
    shapes = [shape(None, rect=left, geometry="rect", fill=blip_fill("rIdPhoto", duotone()), shape_id=10),
              pic("rIdGrey", right).replace('<a:blip r:embed="rIdGrey"/>',
                                            '<a:blip r:embed="rIdGrey"><a:grayscl/></a:blip>'),
              shape(None, rect=(914400, 3657600, 1828800, 914400), geometry="rect",
                    fill=blip_fill("rIdPhoto", duotone()), shape_id=11)]
    rels = RELS + [("rIdGrey", REL_IMAGE, "../media/grey.jpeg")]
    deck = build_deck([SlideDef(layout=None, shapes=shapes, rels=rels)], media={"photo.jpeg": photo, "grey.jpeg": grey})
    path, messages = export_warned(deck, tmp_path / "deck.pdf")
    assert not [m for m in messages if "blip-tone" in m], messages
    page = first_page(path, DPI)
    assert near(colour_at(page, *in_box(0.25, 0.5, left)), (128, 0, 0), 24), "dark: the first colour"
    assert near(colour_at(page, *in_box(0.75, 0.5, left)), YELLOW, 24), "light: the second colour"
    seen = colour_at(page, *in_box(0.5, 0.5, right))
    assert near(seen, (88, 88, 88), 12) and len(set(seen)) == 1, seen
    with pikepdf.open(path) as pdf:
        images = [o for o in pdf.objects if isinstance(o, pikepdf.Stream) and o.get("/Subtype") == "/Image"]
        spaces = sorted(str(o.get("/ColorSpace")) for o in images)
        filters = {str(o.get("/Filter")) for o in images}
    # Toned copies stay JPEGs; the colour ones are not written at all.
    assert spaces == ["/DeviceGray", "/DeviceRGB"] and filters == {"/DCTDecode"}, (spaces, filters)
    assert len(images) == 2, "one copy for the duotone, used twice, and one grey copy"
    assert export(deck, tmp_path / "again.pdf").read_bytes() == path.read_bytes()
    check = subprocess.run(["qpdf", "--check", str(path)], capture_output=True, text=True)
    assert check.returncode == 0 and "WARNING" not in check.stdout + check.stderr, check.stdout + check.stderr
