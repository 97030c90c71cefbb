"""Shaped glyph runs in the exported PDF, judged by poppler, qpdf and
fontTools: runs as a shaper hands them over (ligatures, right-to-left
scripts with marks, Indic clusters drawn out of reading order) go through
the `pagebuild` tool; text extraction must give back the text in reading
order, and the embedded subsets must keep every glyph drawn.

The runs were shaped once with HarfBuzz and are kept here by glyph name in
font units, so the glyph ids follow whatever version of each font is
installed; a font that is missing or lacks a name skips its case."""

from __future__ import annotations

import io
import re
import subprocess
from pathlib import Path

import pytest

from test_pagebuild_peer import PAGEBUILD, TOOLS, pdffonts, run_pagebuild

pikepdf = pytest.importorskip("pikepdf")
ttLib = pytest.importorskip("fontTools.ttLib")

pytestmark = pytest.mark.skipif(PAGEBUILD is None or None in TOOLS.values(),
                                reason="needs pagebuild, qpdf and poppler-utils")

NOTO = Path("/usr/share/fonts/truetype/noto")
LIBERATION_SANS = Path("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf")
SIZE = 24

# Per run: family, font file, logical text, and the glyphs in drawing order
# as (name, advance, x offset, y offset, cluster) in font units; an advance
# of None is the glyph's own.
RUNS = {
    # Made by hand: the compiled-in face, whose "fi" and "fl" glyphs no
    # character of the text maps to.
    "latin-ligatures": ("Liberation Sans", LIBERATION_SANS, "fit flow",
                        [("uniFB01", None, 0, 0, 0), ("t", None, 0, 0, 2), ("space", None, 0, 0, 3),
                         ("uniFB02", None, 0, 0, 4), ("o", None, 0, 0, 6), ("w", None, 0, 0, 7)]),
    "noto-ligatures": ("Noto Sans", NOTO / "NotoSans-Regular.ttf", "office fluffier",
                       [("o", 605, 0, 0, 0), ("f_f_i", 946, 0, 0, 1), ("c", 480, 0, 0, 4), ("e", 564, 0, 0, 5),
                        ("space", 260, 0, 0, 6), ("fl", 602, 0, 0, 7), ("u", 618, 0, 0, 9), ("f_f_i", 946, 0, 0, 10),
                        ("e", 564, 0, 0, 13), ("r", 413, 0, 0, 14)]),
    # Right to left, contextual forms and the lam-alef ligature.
    "arabic": ("Noto Sans Arabic", NOTO / "NotoSansArabic-Regular.ttf", "سلام عليكم",
               [("uniFEE2", 562, 0, 0, 17), ("uniFEDC", 508, 0, 0, 15), ("uniFEF4", 373, 0, 0, 13),
                ("uniFEE0", 300, 0, 0, 11), ("uniFECB", 503, 0, 0, 9), ("space", 260, 0, 0, 8),
                ("uni0645", 484, 0, 0, 6), ("uniFEFC", 599, 0, 0, 2), ("uniFEB3", 784, 0, 0, 0)]),
    # Right to left with points placed by offsets, several glyphs a cluster.
    "hebrew": ("Noto Sans Hebrew", NOTO / "NotoSansHebrew-Regular.ttf", "שָׁלוֹם עולם",
               [("uni05DD", 684, 0, 0, 21), ("uni05DC", 522, 0, 0, 19), ("uni05D5", 301, 0, 0, 17),
                ("uni05E2", 593, 0, 0, 15), ("space", 270, 0, 0, 14), ("uni05DD", 684, 0, 0, 12),
                ("uni05B9", 0, 82, 0, 8), ("uni05D5", 291, -10, 0, 8), ("uni05DC", 522, 0, 0, 6),
                ("uni05B8", 0, 227, 0, 0), ("uni05C1", 0, 539, 0, 0), ("uni05E9", 730, 0, 0, 0)]),
    # The i vowel sign drawn before its consonant, a half form, a conjunct.
    "devanagari": ("Noto Sans Devanagari", NOTO / "NotoSansDevanagari-Regular.ttf", "हिन्दी भाषा",
                   [("ivowelsign03deva", 259, 0, 0, 0), ("hadeva", 531, 0, 0, 0), ("naprehalfdeva", 309, 0, 0, 6),
                    ("dadeva", 520, 0, 0, 12), ("iivowelsign1deva", 259, 0, 0, 12), ("space", 260, 0, 0, 18),
                    ("bhadeva", 703, 0, 0, 19), ("aavowelsigndeva", 259, 0, 0, 19), ("ssadeva", 578, 0, 0, 25),
                    ("aavowelsigndeva", 259, 0, 0, 25)]),
}
# A latin word and an arabic run on one line of a left-to-right paragraph.
MIXED_ARABIC = ("مرحبا", [("uniFE8E", 291, 0, 0, 8), ("uniFE92", 343, 0, 0, 6), ("uniFEA3", 549, 0, 0, 4),
                          ("uniFEAE", 396, 0, 0, 2), ("uniFEE3", 525, 0, 0, 0)])

# Glyphs that stand for several characters, and what ToUnicode gives for them.
LIGATURES = {
    "latin-ligatures": {"uniFB01": "fi", "uniFB02": "fl"},
    "noto-ligatures": {"f_f_i": "ffi", "fl": "fl"},
    "arabic": {"uniFEFC": "لا"},
}

# poppler marks the right-to-left stretches it puts back into reading order.
BIDI_MARKS = dict.fromkeys(map(ord, "\u200e\u200f\u202a\u202b\u202c\u202d\u202e"))


def glyph_item(family: str, font, text: str, glyphs: list, x: float, y: float) -> dict:
    scale = SIZE / font["head"].unitsPerEm
    placed = []
    for name, advance, dx, dy, cluster in glyphs:
        if advance is None:
            advance = font["hmtx"][name][0]
        placed.append([font.getGlyphID(name), advance * scale, dx * scale, dy * scale, cluster])
    return {"kind": "glyphs", "family": family, "text": text, "size": SIZE, "x": x, "y": y, "color": [0, 0, 0],
            "glyphs": placed}


def load_font(path: Path, names) -> object:
    if not path.is_file():
        pytest.skip(f"{path.name} is not installed")
    font = ttLib.TTFont(path)
    missing = set(names) - set(font.getGlyphOrder())
    if missing:
        pytest.skip(f"{path.name} has no glyphs {sorted(missing)}")
    return font


def description(name: str) -> tuple[dict, object]:
    family, path, text, glyphs = RUNS[name]
    font = load_font(path, [g[0] for g in glyphs])
    page = {"width": 400, "height": 100, "items": [glyph_item(family, font, text, glyphs, 20, 60)]}
    return {"system_fonts": False, "font_map": {family: str(path)}, "pages": [page]}, font


@pytest.fixture(scope="module")
def folder(tmp_path_factory) -> Path:
    return tmp_path_factory.mktemp("glyph-runs")


@pytest.fixture(scope="module")
def built(folder) -> dict:
    return {}


def build(built: dict, folder: Path, name: str) -> tuple[Path, object]:
    if name not in built:
        described, font = description(name)
        path, _ = run_pagebuild(described, folder, name)
        built[name] = (path, font, described)
    return built[name][:2]


def extracted(path: Path, *mode: str) -> list[str]:
    out = subprocess.run([TOOLS["pdftotext"], *mode, "-enc", "UTF-8", str(path), "-"], capture_output=True, text=True,
                         check=True).stdout
    return [line.translate(BIDI_MARKS).strip() for line in out.replace("\f", "\n").splitlines() if line.strip()]


def embedded(path: Path) -> tuple[object, dict[int, float], dict[int, str]]:
    """The single embedded font: its subset, /W widths and ToUnicode map."""
    with pikepdf.open(path) as pdf:
        (font,) = [f for _, f in pdf.pages[0].Resources.Font.items()]
        cid = font.DescendantFonts[0]
        subset = ttLib.TTFont(io.BytesIO(cid.FontDescriptor.FontFile2.read_bytes()))
        w = list(cid.W)
        widths = {int(w[i]): float(w[i + 1][0]) for i in range(0, len(w), 2)}
        cmap = font.ToUnicode.read_bytes().decode("ascii")
    to_unicode = {int(gid, 16): bytes.fromhex(text).decode("utf-16-be")
                  for gid, text in re.findall(r"<([0-9A-F]{4})> <([0-9A-F]+)>", cmap)}
    return subset, widths, to_unicode


@pytest.mark.parametrize("name", sorted(RUNS))
@pytest.mark.parametrize("mode", [(), ("-raw",)], ids=["layout", "raw"])
def test_text_comes_back_in_reading_order(built, folder, name, mode):
    path, _ = build(built, folder, name)
    assert extracted(path, *mode) == [RUNS[name][2]]


@pytest.mark.parametrize("name", sorted(RUNS))
def test_file_is_sound_and_font_is_a_subset_with_unicode(built, folder, name):
    path, _ = build(built, folder, name)
    check = subprocess.run([TOOLS["qpdf"], "--check", str(path)], capture_output=True, text=True)
    assert check.returncode == 0 and "WARNING" not in check.stdout + check.stderr, check.stdout + check.stderr
    (font,) = pdffonts(path)
    assert re.fullmatch(r"[A-Z]{6}\+\S+", font["name"]), font
    assert (font["type"], font["encoding"], font["sub"], font["uni"]) == ("CID TrueType", "Identity-H", "yes", "yes")


@pytest.mark.parametrize("name", sorted(RUNS))
def test_subset_keeps_every_drawn_glyph_with_its_width(built, folder, name):
    path, source = build(built, folder, name)
    subset, widths, _ = embedded(path)
    order = subset.getGlyphOrder()
    scale = 1000 / source["head"].unitsPerEm
    for glyph_name, *_ in RUNS[name][3]:
        gid = source.getGlyphID(glyph_name)
        # Ids are kept, so the subset's glyph of the same id is the drawn one.
        if source["glyf"][glyph_name].numberOfContours != 0:
            assert subset["glyf"][order[gid]].numberOfContours != 0, glyph_name
        assert widths[gid] == pytest.approx(source["hmtx"][glyph_name][0] * scale, abs=1e-3), glyph_name


@pytest.mark.parametrize("name", sorted(LIGATURES))
def test_ligatures_read_as_their_characters(built, folder, name):
    path, source = build(built, folder, name)
    _, _, to_unicode = embedded(path)
    for glyph_name, text in LIGATURES[name].items():
        assert to_unicode[source.getGlyphID(glyph_name)] == text


@pytest.mark.parametrize("name", sorted(RUNS))
def test_same_input_same_bytes(built, folder, name):
    path, _ = build(built, folder, name)
    again, _ = run_pagebuild(built[name][2], folder, name + "-again")
    assert again.read_bytes() == path.read_bytes()


def test_arabic_after_latin_on_one_line(folder):
    path = NOTO / "NotoSansArabic-Regular.ttf"
    text, glyphs = MIXED_ARABIC
    font = load_font(path, [g[0] for g in glyphs])
    items = [{"kind": "text", "text": "Hello", "family": "Liberation Sans", "size": SIZE, "x": 20, "y": 60,
              "color": [0, 0, 0]},
             glyph_item("Noto Sans Arabic", font, text, glyphs, 100, 60)]
    described = {"system_fonts": False, "font_map": {"Noto Sans Arabic": str(path)},
                 "pages": [{"width": 400, "height": 100, "items": items}]}
    built, _ = run_pagebuild(described, folder, "mixed")
    assert extracted(built, "-raw") == ["Hello " + text]


def test_glyphs_land_where_the_shaper_put_them(folder):
    """A kerned run (one glyph per character, so no span) ends where the
    shaper's advances say, not where the font's own widths would."""
    font = load_font(LIBERATION_SANS, ["A", "V"])
    kern = -150  # font units between each pair
    glyphs = [(name, font["hmtx"][name][0] + (kern if i < 4 else 0), 0, 0, i) for i, name in enumerate("AVAVA")]
    x = 20
    described = {"system_fonts": False,
                 "pages": [{"width": 400, "height": 100,
                            "items": [glyph_item("Liberation Sans", font, "AVAVA", glyphs, x, 60)]}]}
    path, _ = run_pagebuild(described, folder, "kerned")
    out = subprocess.run([TOOLS["pdftotext"], "-bbox", str(path), "-"], capture_output=True, text=True, check=True).stdout
    (box,) = re.findall(r'<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">AVAVA</word>', out)
    scale = SIZE / font["head"].unitsPerEm
    assert float(box[0]) == pytest.approx(x, abs=0.01)
    assert float(box[1]) == pytest.approx(x + sum(g[1] for g in glyphs) * scale, abs=0.01)
