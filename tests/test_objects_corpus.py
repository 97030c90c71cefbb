"""The objects benchmark corpus: it holds what its constructs promise (chart
parts of every kind, SmartArt wired with and without its drawing, OLE
objects with their previews, well-formed EMF and WMF pictures), its decks
come out the same on every build, and every deck opens with python-pptx and
exports."""

from __future__ import annotations

import io
import posixpath
import re
import struct
import sys
import warnings
import zipfile
from pathlib import Path

import pytest

import deckforge
import pikepdf
import pptx

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "bench"))
from real_decks import metafile, objects_deck, objects_plan, smartart  # noqa: E402

DRAWING_RT = smartart.RELATIONSHIP_TYPES["drawing"]


@pytest.fixture(scope="module")
def decks(tmp_path_factory) -> list[tuple[objects_plan.ObjectsPlan, Path]]:
    folder = tmp_path_factory.mktemp("objects")
    plans = objects_plan.corpus()
    for plan in plans:
        objects_deck.build(plan, folder / f"{plan.name}.pptx")
    return [(plan, folder / f"{plan.name}.pptx") for plan in plans]


def _slides(package: zipfile.ZipFile) -> list[tuple[str, str, str]]:
    """(slide XML, its relationships XML, its number) in slide order."""
    numbers = sorted(int(m.group(1)) for name in package.namelist()
                     if (m := re.fullmatch(r"ppt/slides/slide(\d+)\.xml", name)))
    return [(package.read(f"ppt/slides/slide{n}.xml").decode(),
             package.read(f"ppt/slides/_rels/slide{n}.xml.rels").decode(), str(n)) for n in numbers]


def _target(rels: str, rid: str) -> tuple[str, str]:
    """The type of a slide's relationship and the part it names."""
    match = re.search(rf'Id="{rid}" Type="([^"]+)" Target="([^"]+)"', rels)
    assert match, rid
    return match.group(1), posixpath.normpath(posixpath.join("ppt/slides", match.group(2)))


def test_every_construct_and_chart_kind_is_there(decks):
    tagged = {tag for plan, _ in decks for slide in plan.slides for tag in slide.constructs}
    assert tagged == set(objects_plan.CONSTRUCTS)
    keys = {item for plan, _ in decks for slide in plan.slides for item in slide.items
            if item in objects_plan.CHART_TAGS}
    assert keys == set(objects_plan.CHART_TAGS) - {"line-10000"}
    elements = set()
    for _, path in decks:
        with zipfile.ZipFile(path) as package:
            for name in package.namelist():
                if re.fullmatch(r"ppt/charts/chart\d+\.xml", name):
                    elements.update(re.findall(r"<c:(\w+Chart)>", package.read(name).decode()))
    assert {"barChart", "lineChart", "pieChart", "doughnutChart", "areaChart", "scatterChart", "radarChart",
            "bubbleChart"} <= elements


def test_charts_are_python_pptx_charts_with_cached_values(decks):
    combined = 0
    for plan, path in decks:
        presentation = pptx.Presentation(path)
        for slide, shapes in zip(plan.slides, presentation.slides):
            charts = [shape.chart for shape in shapes.shapes if shape.has_chart]
            assert len(charts) == sum(item in objects_plan.CHART_TAGS for item in slide.items), plan.name
            for chart in charts:
                assert chart.has_title and chart.plots
                assert all(len(list(series.values)) for plot in chart.plots for series in plot.series)
                combined += len(chart.plots) > 1
    assert combined == 1  # the column-line combination


def test_smartart_is_wired_as_powerpoint_writes_it(decks):
    with_drawing = without = 0
    for plan, path in decks:
        with zipfile.ZipFile(path) as package:
            for (xml, rels, number), slide in zip(_slides(package), plan.slides):
                for ids in re.findall(r"<dgm:relIds ([^>]+)/>", xml):
                    parts = {key: _target(rels, rid) for key, rid in re.findall(r'r:(\w\w)="(rId\d+)"', ids)}
                    assert set(parts) == {"dm", "lo", "qs", "cs"}, number
                    data = package.read(parts["dm"][1]).decode()
                    drawing = re.search(r'dataModelExt xmlns:dsp="[^"]+" relId="(rId\d+)"', data)
                    if "smartart-nodrawing" in slide.constructs:
                        without += 1
                        assert drawing is None and DRAWING_RT not in rels
                        continue
                    with_drawing += 1
                    kind, target = _target(rels, drawing.group(1))
                    assert kind == DRAWING_RT
                    shapes = package.read(target).decode()
                    assert shapes.count("<dsp:sp ") >= 4 and "<dsp:txXfrm" in shapes
    assert with_drawing >= 8 and without == 3


def test_ole_objects_embed_a_workbook_and_show_an_emf(decks):
    found = 0
    for _, path in decks:
        with zipfile.ZipFile(path) as package:
            for xml, rels, _ in _slides(package):
                for block in re.findall(r'uri="http://schemas.openxmlformats.org/presentationml/2006/ole">(.*?)'
                                        r"</a:graphicData>", xml):
                    found += 1
                    assert "<mc:Fallback>" in block and "<p:embed/>" in block
                    kind, workbook = _target(rels, re.search(r'oleObj [^>]*r:id="(rId\d+)"', block).group(1))
                    assert kind.endswith("/package") and workbook.endswith(".xlsx")
                    assert zipfile.is_zipfile(io.BytesIO(package.read(workbook)))
                    _, preview = _target(rels, re.search(r'r:embed="(rId\d+)"', block).group(1))
                    assert preview.endswith(".emf")
    assert found == 3


def _offsets(data: bytes) -> list[tuple[int, int]]:
    """(offset, type) of every EMF record, which must tile the file."""
    records, offset = [], 0
    while offset < len(data):
        kind, size = struct.unpack_from("<II", data, offset)
        assert size >= 8 and size % 4 == 0
        records.append((offset, kind))
        offset += size
    assert offset == len(data)
    return records


def _emf_records(data: bytes) -> list[int]:
    return [kind for _, kind in _offsets(data)]


def _wmf_records(data: bytes) -> list[int]:
    body = data[22:]
    assert len(body) == 2 * struct.unpack_from("<I", body, 6)[0]
    functions, offset = [], 18
    while offset < len(body):
        words, function = struct.unpack_from("<IH", body, offset)
        functions.append(function)
        offset += 2 * words
    assert offset == len(body)
    return functions


@pytest.mark.parametrize("kind", ["landscape", "logo", "icons", "sheet"])
@pytest.mark.parametrize("seed", [0, 1, 2])
def test_metafiles_are_well_formed(kind, seed):
    emf = metafile.clip_art(kind, "emf", seed)
    kinds = _emf_records(emf)
    size, records, handles = struct.unpack_from("<IIH", emf, 48)
    assert (kinds[0], kinds[-1], size, records) == (1, 14, len(emf), len(kinds))
    # The handle table holds the metafile itself and every object created (handles are reused once deleted).
    created = {struct.unpack_from("<I", emf, at + 8)[0] for at, kind in _offsets(emf) if kind in (38, 39, 82)}
    assert handles == 1 + len(created)
    wmf = metafile.clip_art(kind, "wmf", seed)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", wmf[:20]):
        checksum ^= word
    assert struct.unpack_from("<H", wmf, 20)[0] == checksum
    assert _wmf_records(wmf)[-1] == 0
    assert metafile.clip_art(kind, "emf", seed) == emf


def test_the_stress_emf_has_its_records():
    kinds = _emf_records(metafile.many_records(30_000))
    assert 29_990 <= len(kinds) <= 30_000 and kinds[-1] == 14


def test_builds_are_the_same_bytes(decks, tmp_path):
    plan, path = next((plan, path) for plan, path in decks if "combo" in str(plan.slides))
    again = tmp_path / "again.pptx"
    objects_deck.build(plan, again)
    assert again.read_bytes() == path.read_bytes()


def test_every_deck_opens_with_python_pptx_and_exports_a_page_per_slide(decks):
    wide = (0, 0, 960, 540)  # 16:9 slides in points
    for plan, path in decks:
        assert len(pptx.Presentation(path).slides) == len(plan.slides), plan.name
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")  # what is dropped or drawn approximately is the benchmark's business
            pdf = deckforge.open(path).to_pdf()
        with pikepdf.open(io.BytesIO(pdf)) as document:
            boxes = [tuple(round(float(v)) for v in page.mediabox) for page in document.pages]
        assert boxes == [wide] * len(plan.slides), plan.name
