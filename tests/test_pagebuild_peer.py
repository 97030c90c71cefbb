"""The page builder checked with real PDF tools: page descriptions in JSON go
through the `pagebuild` tool, and qpdf, poppler (pdffonts, pdftotext,
pdftoppm), fontTools and pikepdf judge what comes out."""

from __future__ import annotations

import io
import json
import os
import re
import shutil
import subprocess
from pathlib import Path

import pytest

pikepdf = pytest.importorskip("pikepdf")
ttLib = pytest.importorskip("fontTools.ttLib")
Image = pytest.importorskip("PIL.Image")

ROOT = Path(__file__).resolve().parent.parent
TOOLS = {name: shutil.which(name) for name in ("qpdf", "pdffonts", "pdftotext", "pdftoppm")}


def find_tool(variable: str, relative: str) -> Path | None:
    configured = os.environ.get(variable)
    candidates = [Path(configured)] if configured else []
    candidates += [ROOT / "build" / name / relative for name in ("tests", "dev", "tools")]
    return next((path for path in candidates if path.is_file()), None)


PAGEBUILD = find_tool("DECKFORGE_PAGEBUILD", "pdf-typeset/pagebuild")
PDFINSPECT = find_tool("DECKFORGE_PDFINSPECT", "pdf-core/pdfinspect")
pytestmark = pytest.mark.skipif(
    PAGEBUILD is None or PDFINSPECT is None or None in TOOLS.values(),
    reason="needs pagebuild, pdfinspect, qpdf and poppler-utils",
)

CJK_TTC = Path("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")
CARLITO = Path("/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf")
RED, BLUE, BLACK = [1, 0, 0], [0, 0, 1], [0, 0, 0]


def text(value: str, y: float, family: str = "Liberation Sans", **style) -> dict:
    return {"kind": "text", "text": value, "family": family, "size": 16, "x": 40, "y": y, "color": BLACK, **style}


def text_page(lines: list[tuple[str, dict]]) -> dict:
    return {"width": 600, "height": 400, "items": [text(value, 40 + 30 * i, **style) for i, (value, style) in enumerate(lines)]}


def square(x: float, y: float, size: float) -> list:
    return [["M", x, y], ["L", x + size, y], ["L", x + size, y + size], ["L", x, y + size], ["Z"]]


def make_images(folder: Path) -> dict[str, Path]:
    red = Image.new("RGB", (16, 16), (255, 0, 0))
    paths = {}
    for name, fmt in (("png", "PNG"), ("jpeg", "JPEG"), ("tiff", "TIFF"), ("bmp", "BMP"), ("webp", "WEBP")):
        paths[name] = folder / f"red.{name}"
        red.save(paths[name], fmt, **({"lossless": True} if fmt == "WEBP" else {}))
    paths["cmyk"] = folder / "cmyk.jpg"
    Image.new("CMYK", (16, 16), (0, 255, 255, 0)).save(paths["cmyk"], "JPEG")
    paths["alpha"] = folder / "alpha.png"
    Image.new("RGBA", (16, 16), (0, 0, 0, 128)).save(paths["alpha"])
    paths["gif"] = folder / "animated.gif"
    frames = [Image.new("P", (16, 16), 0), Image.new("P", (16, 16), 1)]
    for frame in frames:
        frame.putpalette([255, 0, 0, 0, 0, 255] + [0] * 762)
    frames[0].save(paths["gif"], save_all=True, append_images=frames[1:], duration=100, loop=0)
    return paths


def cases(images: dict[str, Path]) -> dict[str, dict]:
    styles = [{"bold": b, "italic": i} for b in (False, True) for i in (False, True)]
    latin = [
        (f"{family} {'bold' if s['bold'] else 'plain'} {'italic' if s['italic'] else 'upright'} fox", {"family": family, **s})
        for family in ("Liberation Sans", "Liberation Serif", "Liberation Mono")
        for s in styles
    ]
    order = ["png", "jpeg", "cmyk", "gif", "tiff", "bmp", "webp", "alpha"]
    image_items = [
        {"kind": "image", "image": i, "x": 20 + 70 * i, "y": 20, "w": 60, "h": 60} for i in range(len(order))
    ]
    shapes = [
        {"kind": "fill_rect", "x": 100, "y": 100, "w": 100, "h": 50, "color": RED},
        {"kind": "stroke_rect", "x": 250, "y": 100, "w": 100, "h": 50, "color": BLUE, "width": 4},
        {"kind": "line", "x1": 20, "y1": 300, "x2": 580, "y2": 300, "color": BLACK, "width": 2},
        {"kind": "fill_circle", "cx": 450, "cy": 125, "r": 25, "color": BLUE},
        {"kind": "path", "segments": square(100, 200, 60), "fill": {"color": BLUE, "opacity": 0.5}},
        {"kind": "path", "segments": square(250, 200, 60), "stroke": {"color": RED, "width": 3, "dash": [6, 3], "cap": 1, "join": 1, "opacity": 0.4},
         "fill": {"color": RED, "rule": "evenodd"}},
        {"kind": "group", "transform": [0, 1, -1, 0, 560, 200], "clip": square(0, 0, 40),
         "children": [{"kind": "fill_rect", "x": 0, "y": 0, "w": 80, "h": 80, "color": RED}]},
    ]
    return {
        "latin-faces": {"system_fonts": False, "pages": [text_page(latin)]},
        "greek-cyrillic": {"system_fonts": False, "pages": [text_page([("Αλφα Βήτα Γάμμα ωμέγα", {}), ("Привет, мир! Ёлка", {"family": "Liberation Serif"})])]},
        "cjk-fallback": {"pages": [text_page([("中文字体测试", {}), ("日本語のテキスト", {}), ("Mixed 文字 text", {})])]},
        "math-symbols": {"system_fonts": False, "pages": [text_page([("∮ ⨀ 𝔸 ℵ", {}), ("♔ ♚ ⚀ ✈", {}), ("☯ 🜁 🝖", {})])]},
        "uncovered": {"system_fonts": False, "pages": [text_page([("A\ue000B", {})])]},
        "font-map-file": {"system_fonts": False, "font_map": {"Carlito": str(CARLITO)},
                          "pages": [text_page([("Carlito from a file", {"family": "Carlito"})])]},
        "font-map-collection": {"system_fonts": False, "font_map": {"Noto Sans CJK JP": str(CJK_TTC)},
                                "pages": [text_page([("日本語 from a collection", {"family": "Noto Sans CJK JP"})])]},
        "frame": {"system_fonts": False, "pages": [{"width": 600, "height": 400, "items": [
            {"kind": "frame", "x0": 40, "y0": 40, "x1": 560, "y1": 360, "anchor": "middle", "paragraphs": [
                {"alignment": "center", "runs": [{"text": "Centred title", "family": "Liberation Sans", "size": 28, "bold": True}]},
                {"bullet": {"text": "•"}, "left_indent": 20, "runs": [{"text": "A bullet point", "family": "Liberation Serif", "size": 18, "underline": True}]},
            ]}]}]},
        "shapes": {"system_fonts": False, "pages": [{"width": 600, "height": 400, "items": shapes}]},
        "images": {"system_fonts": False, "images": [str(images[name]) for name in order],
                   "pages": [{"width": 600, "height": 100, "items": image_items}]},
        "zero-pages": {"system_fonts": False, "pages": []},
    }


# The lines pdftotext must give back, per case (pages joined).
EXPECTED_TEXT = {
    "cjk-fallback": ["中文字体测试", "日本語のテキスト", "Mixed 文字 text"],
    "math-symbols": ["∮ ⨀ 𝔸 ℵ", "♔ ♚ ⚀ ✈", "☯ 🜁 🝖"],
    "uncovered": ["A\ue000B"],
    "frame": ["Centred title", "• A bullet point"],
}


def run_pagebuild(description: dict, folder: Path, name: str) -> tuple[Path, str]:
    source = folder / f"{name}.json"
    source.write_text(json.dumps(description), encoding="utf-8")
    out = folder / f"{name}.pdf"
    result = subprocess.run([str(PAGEBUILD), str(source), "-o", str(out)], capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr
    return out, result.stderr


@pytest.fixture(scope="module")
def built(tmp_path_factory) -> dict:
    folder = tmp_path_factory.mktemp("pagebuild")
    descriptions = cases(make_images(folder))
    outputs = {}
    for name, description in descriptions.items():
        path, stderr = run_pagebuild(description, folder, name)
        outputs[name] = {"path": path, "stderr": stderr, "description": description, "folder": folder}
    return outputs


CASE_NAMES = ["latin-faces", "greek-cyrillic", "cjk-fallback", "math-symbols", "uncovered", "font-map-file",
              "font-map-collection", "frame", "shapes", "images", "zero-pages"]


def drawn_lines(description: dict) -> list[str]:
    return [item["text"] for page in description["pages"] for item in page["items"] if item["kind"] == "text"]


@pytest.mark.parametrize("name", CASE_NAMES)
def test_qpdf_finds_nothing_wrong(built, name):
    result = subprocess.run([TOOLS["qpdf"], "--check", str(built[name]["path"])], capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "WARNING" not in result.stdout + result.stderr
    assert "No syntax or stream encoding errors found" in result.stdout


@pytest.mark.parametrize("name", CASE_NAMES)
def test_pages_rasterise_and_files_reopen(built, name):
    path = built[name]["path"]
    if built[name]["description"]["pages"]:  # poppler refuses to rasterise an empty document
        raster = subprocess.run([TOOLS["pdftoppm"], "-r", "20", "-png", str(path), str(path.with_suffix(""))],
                                capture_output=True, text=True)
        assert raster.returncode == 0 and raster.stderr == "", raster.stderr
    inspected = subprocess.run([str(PDFINSPECT), str(path), "--no-repair"], capture_output=True, text=True)
    report = json.loads(inspected.stdout)
    assert inspected.returncode == 0 and not report.get("warnings"), report
    with pikepdf.open(path) as pdf:
        description = built[name]["description"]
        assert len(pdf.pages) == len(description["pages"])
        for page, described in zip(pdf.pages, description["pages"]):
            assert [float(v) for v in page.MediaBox] == [0, 0, described["width"], described["height"]]


@pytest.mark.parametrize("name", CASE_NAMES)
def test_same_input_same_bytes(built, name):
    entry = built[name]
    again, _ = run_pagebuild(entry["description"], entry["folder"], name + "-again")
    assert again.read_bytes() == entry["path"].read_bytes()


def pdffonts(path: Path) -> list[dict]:
    out = subprocess.run([TOOLS["pdffonts"], str(path)], capture_output=True, text=True, check=True).stdout
    fonts = []
    for line in out.splitlines()[2:]:
        fields = line.split()
        fonts.append({"name": fields[0], "type": " ".join(fields[1:-6]), "encoding": fields[-6],
                      "emb": fields[-5], "sub": fields[-4], "uni": fields[-3]})
    return fonts


@pytest.mark.parametrize("name", CASE_NAMES)
def test_every_font_is_an_embedded_subset_with_unicode(built, name):
    if not built[name]["description"]["pages"]:
        pytest.skip("pdffonts refuses a document without pages")
    fonts = pdffonts(built[name]["path"])
    expected = len({item.get("family") for page in built[name]["description"]["pages"] for item in page["items"]
                    if item["kind"] in ("text", "frame")})
    assert (len(fonts) > 0) == (expected > 0)
    for font in fonts:
        assert re.fullmatch(r"[A-Z]{6}\+\S+", font["name"]), font
        # TrueType faces stay TrueType; CFF faces (the CJK collection) become OpenType CFF subsets.
        assert font["type"] in ("CID TrueType", "CID Type 0C (OT)"), font
        assert (font["encoding"], font["emb"], font["sub"], font["uni"]) == ("Identity-H", "yes", "yes", "yes"), font


@pytest.mark.parametrize("name", [n for n in CASE_NAMES if n not in ("shapes", "images", "zero-pages")])
def test_text_comes_back_as_drawn(built, name):
    entry = built[name]
    # Raw order keeps the drawn spaces between glyphs of tall symbol faces,
    # which poppler's layout analysis merges away.
    out = subprocess.run([TOOLS["pdftotext"], "-raw", "-enc", "UTF-8", str(entry["path"]), "-"], capture_output=True,
                         text=True, check=True).stdout
    lines = [line.strip() for line in out.replace("\f", "\n").splitlines() if line.strip()]
    assert lines == EXPECTED_TEXT.get(name, drawn_lines(entry["description"]))


def embedded_fonts(path: Path):
    with pikepdf.open(path) as pdf:
        seen = set()
        for page in pdf.pages:
            for _, font in page.Resources.get("/Font", {}).items():
                if font.objgen in seen:
                    continue
                seen.add(font.objgen)
                cid = font.DescendantFonts[0]
                descriptor = cid.FontDescriptor
                stream = descriptor.get("/FontFile2") or descriptor.get("/FontFile3")
                widths = list(cid.W)
                pairs = {int(widths[i]): float(widths[i + 1][0]) for i in range(0, len(widths), 2)}
                yield str(cid.BaseFont), stream.read_bytes(), pairs


@pytest.mark.parametrize("name", [n for n in CASE_NAMES if n not in ("shapes", "images", "zero-pages")])
def test_subsets_are_sound_fonts(built, name):
    for base_font, data, widths in embedded_fonts(built[name]["path"]):
        font = ttLib.TTFont(io.BytesIO(data))
        count = font["maxp"].numGlyphs
        assert len(font["hmtx"].metrics) == count == len(font.getGlyphOrder()), base_font
        if "glyf" in font:
            assert len(font["loca"]) == count + 1
        else:
            assert len(font["CFF "].cff[0].CharStrings) == count
        scale = 1000 / font["head"].unitsPerEm
        order = font.getGlyphOrder()
        for gid, width in widths.items():
            assert gid < count
            assert width == pytest.approx(font["hmtx"][order[gid]][0] * scale, abs=1e-3), (base_font, gid)
        for code, glyph in font.getBestCmap().items():
            assert font.getGlyphID(glyph) < count
        dump = io.StringIO()
        font.saveXML(dump)
        again = ttLib.TTFont()
        again.importXML(io.StringIO(dump.getvalue()))
        again.save(io.BytesIO())


def page_pixels(path: Path, resolution: int = 72):
    subprocess.run([TOOLS["pdftoppm"], "-r", str(resolution), "-png", "-singlefile", str(path), str(path.with_suffix(""))],
                   check=True)
    return Image.open(path.with_suffix(".png")).convert("RGB")


def close(pixel, expected, tolerance=6) -> bool:
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, expected))


def test_shapes_land_where_drawn(built):
    pixels = page_pixels(built["shapes"]["path"])
    probes = [
        ((150, 125), (255, 0, 0)),      # fill_rect
        ((150, 90), (255, 255, 255)),   # above it
        ((251, 125), (0, 0, 255)),      # stroke_rect's left edge
        ((300, 125), (255, 255, 255)),  # its inside
        ((450, 125), (0, 0, 255)),      # circle centre
        ((130, 230), (127, 127, 255)),  # blue at half opacity over white
        ((300, 300), (0, 0, 0)),        # the line
        ((540, 220), (255, 0, 0)),      # rotated, clipped group: inside the 40 x 40 clip
        ((500, 260), (255, 255, 255)),  # outside the clip
    ]
    for (x, y), colour in probes:
        assert close(pixels.getpixel((x, y)), colour), ((x, y), pixels.getpixel((x, y)), colour)


def test_images_are_embedded_with_their_alpha(built):
    pixels = page_pixels(built["images"]["path"])
    # The half-transparent black picture shows the white page through it.
    for i, colour in enumerate([(255, 0, 0)] * 7 + [(127, 127, 127)]):
        x, y = 50 + 70 * i, 50
        # poppler's CMYK conversion is not a plain complement: allow for it.
        tolerance = 40 if i == 2 else 10
        assert close(pixels.getpixel((x, y)), colour, tolerance), (i, pixels.getpixel((x, y)), colour)
    with pikepdf.open(built["images"]["path"]) as pdf:
        xobjects = pdf.pages[0].Resources.XObject
        filters = sorted(str(xobjects[key].Filter) for key in xobjects.keys())
        assert filters.count("/DCTDecode") == 2 and filters.count("/FlateDecode") == 6
        masked = [xobjects[key] for key in xobjects.keys() if "/SMask" in xobjects[key]]
        # Only the picture with an alpha channel has a soft mask: its alpha, 8-bit grey.
        assert len(masked) == 1
        mask = masked[0].SMask
        assert (mask.ColorSpace, mask.BitsPerComponent, mask.Filter) == ("/DeviceGray", 8, "/FlateDecode")
        assert set(mask.read_bytes()) == {128}


def test_degradations_are_reported(built):
    assert "font 'Liberation Sans' has no glyph for 中 (U+4E2D); using fallback" in built["cjk-fallback"]["stderr"]
    assert "font 'Liberation Sans' has no glyph for \ue000 (U+E000); using fallback" in built["uncovered"]["stderr"]
    assert built["latin-faces"]["stderr"] == ""
