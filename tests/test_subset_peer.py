"""The font subsetter checked against fontTools: subsets of Liberation Sans,
Noto Sans Math, Noto Sans CJK SC and a name-keyed CFF font made from Liberation
Sans open, keep glyph ids, have consistent metrics, outlines and character
maps, survive a ttx round trip, and draw the kept glyphs exactly as the
source does."""

from __future__ import annotations

import io
import os
import subprocess
from pathlib import Path

import pytest

from subset_texts import FONTS, LATIN, glyph_use, tool_arguments

ttLib = pytest.importorskip("fontTools.ttLib")
from fontTools.pens.recordingPen import RecordingPen  # noqa: E402

SUBSETFONT = os.environ.get("DECKFORGE_SUBSETFONT")
pytestmark = pytest.mark.skipif(
    not SUBSETFONT or not Path(SUBSETFONT).is_file(), reason="needs the subsetfont tool (DECKFORGE_SUBSETFONT)"
)


def name_keyed_cff(path: Path) -> Path:
    """A name-keyed CFF OpenType font with Liberation Sans's first 120 outlines."""
    from fontTools.fontBuilder import FontBuilder
    from fontTools.pens.t2CharStringPen import T2CharStringPen

    source = ttLib.TTFont(FONTS["liberation-sans"][0])
    order = source.getGlyphOrder()[:120]
    glyphs = source.getGlyphSet()
    builder = FontBuilder(source["head"].unitsPerEm, isTTF=False)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap({code: name for code, name in source.getBestCmap().items() if name in order})
    charstrings = {}
    for name in order:
        pen = T2CharStringPen(glyphs[name].width, glyphs)
        glyphs[name].draw(pen)
        charstrings[name] = pen.getCharString()
    builder.setupCFF("PeerCff-Regular", {"FullName": "Peer Cff"}, charstrings, {})
    builder.setupHorizontalMetrics({name: (glyphs[name].width, 0) for name in order})
    builder.setupHorizontalHeader(ascent=905, descent=-212)
    builder.setupNameTable({"familyName": "Peer Cff", "styleName": "Regular"})
    builder.setupOS2()
    builder.setupPost()
    builder.save(str(path))
    return path


def cases(tmp_path_factory) -> dict[str, tuple[str, int, str]]:
    found = {name: entry for name, entry in FONTS.items() if Path(entry[0]).is_file()}
    if "liberation-sans" in found:
        made = name_keyed_cff(tmp_path_factory.mktemp("cff") / "peer-cff.otf")
        found["name-keyed-cff"] = (str(made), 0, LATIN)
    return found


@pytest.fixture(scope="module")
def subsets(tmp_path_factory):
    """name -> (source font, subset font, glyph use), each subset written by the tool."""
    out = {}
    directory = tmp_path_factory.mktemp("subsets")
    for name, (path, face, text) in cases(tmp_path_factory).items():
        source = ttLib.TTFont(path, fontNumber=face, lazy=True)
        use = glyph_use(source, text)
        target = directory / f"{name}.font"
        result = subprocess.run(
            [SUBSETFONT, path, str(face), str(target), *tool_arguments(use)], capture_output=True, text=True, timeout=120
        )
        assert result.returncode == 0, result.stdout + result.stderr
        out[name] = (source, ttLib.TTFont(str(target)), use)
    if not out:
        pytest.skip("no peer fonts installed")
    return out


def composite_closure(source, gids: set[int]) -> set[int]:
    if "glyf" not in source:
        return gids
    order, glyf, closed, stack = source.getGlyphOrder(), source["glyf"], set(), list(gids)
    while stack:
        gid = stack.pop()
        if gid in closed:
            continue
        closed.add(gid)
        glyph = glyf[order[gid]]
        if glyph.isComposite():
            stack.extend(source.getGlyphID(component.glyphName) for component in glyph.components)
    return closed


def test_structure_is_consistent(subsets):
    for name, (source, subset, use) in subsets.items():
        count = max(use) + 1
        assert subset["maxp"].numGlyphs == count, name
        assert len(subset.getGlyphOrder()) == count, name
        assert len(subset["hmtx"].metrics) == count and subset["hhea"].numberOfHMetrics == count, name
        kept = composite_closure(source, set(use) | {0})
        if "glyf" in subset:
            assert len(subset["loca"]) == count + 1, name
            glyf = subset["glyf"]
            with_outlines = {gid for gid, glyph in enumerate(subset.getGlyphOrder()) if glyf[glyph].numberOfContours != 0}
            assert with_outlines <= kept, name
        else:
            cff = subset["CFF "].cff
            top = cff.topDictIndex[0]
            assert top.ROS == ("Adobe", "Identity", 0), name
            assert len(top.CharStrings) == count and top.CIDCount == count, name
            # An identity charset: fontTools names CID n "cidNNNNN", CID 0 ".notdef".
            assert subset.getGlyphOrder() == [".notdef"] + [f"cid{gid:05d}" for gid in range(1, count)], name
            assert subset["maxp"].tableVersion == 0x00005000, name
        cmap = subset.getBestCmap()
        order = subset.getGlyphOrder()
        assert cmap == {code: order[gid] for gid, code in use.items()}, name


def test_kept_glyphs_draw_like_the_source(subsets):
    for name, (source, subset, use) in subsets.items():
        source_glyphs, subset_glyphs = source.getGlyphSet(), subset.getGlyphSet()
        source_order, subset_order = source.getGlyphOrder(), subset.getGlyphOrder()
        for gid in sorted(set(use) | {0}):
            want, got = RecordingPen(), RecordingPen()
            source_glyphs[source_order[gid]].draw(want)
            subset_glyphs[subset_order[gid]].draw(got)
            assert got.value == want.value, (name, gid)
            assert subset_glyphs[subset_order[gid]].width == source_glyphs[source_order[gid]].width, (name, gid)
        # A glyph that was not kept draws nothing.
        dropped = next((gid for gid in range(1, max(use)) if gid not in composite_closure(source, set(use) | {0})), None)
        if dropped is not None:
            pen = RecordingPen()
            subset_glyphs[subset_order[dropped]].draw(pen)
            assert [op for op, _ in pen.value if op not in ("endPath", "closePath")] == [], (name, dropped)


def test_ttx_dump_round_trips(subsets):
    for name, (_, subset, _) in subsets.items():
        dump = io.StringIO()
        subset.saveXML(dump)
        rebuilt = ttLib.TTFont(sfntVersion=subset.sfntVersion)
        rebuilt.importXML(io.StringIO(dump.getvalue()))
        compiled = io.BytesIO()
        rebuilt.save(compiled)
        reopened = ttLib.TTFont(io.BytesIO(compiled.getvalue()))
        assert reopened["maxp"].numGlyphs == subset["maxp"].numGlyphs, name
        assert reopened.getBestCmap() == subset.getBestCmap(), name
