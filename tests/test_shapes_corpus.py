"""The shapes-and-paints benchmark corpus: it holds what its constructs
promise, and every deck of it opens and exports."""

from __future__ import annotations

import io
import re
import sys
import warnings
import zipfile
from pathlib import Path

import pytest

import deckforge
import pikepdf

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "bench"))
from real_decks import shapes_deck, shapes_plan  # noqa: E402


@pytest.fixture(scope="module")
def decks(tmp_path_factory) -> list[tuple[shapes_plan.ShapesPlan, Path]]:
    folder = tmp_path_factory.mktemp("shapes")
    plans = shapes_plan.corpus() + [shapes_plan.stress_plan()]
    for plan in plans:
        shapes_deck.build(plan, folder / f"{plan.name}.pptx")
    return [(plan, folder / f"{plan.name}.pptx") for plan in plans]


def test_corpus_draws_every_preset_pattern_and_construct(decks):
    presets, patterns, styles = set(), set(), set()
    for plan, path in decks:
        with zipfile.ZipFile(path) as package:
            slides = [package.read(name).decode() for name in package.namelist()
                      if re.fullmatch(r"ppt/slides/slide\d+\.xml", name)]
            table_styles = package.read("ppt/tableStyles.xml").decode()
        assert len(slides) == len(plan.slides)
        for xml in slides:
            presets.update(re.findall(r'prstGeom prst="(\w+)"', xml))
            patterns.update(re.findall(r'pattFill prst="(\w+)"', xml))
            styles.update(re.findall(r"<a:tableStyleId>([^<]+)<", xml))
        # Built-in styles stay out of tableStyles.xml; the custom one is in it where used.
        assert (shapes_plan.CUSTOM_TABLE_STYLE in table_styles) == plan.custom_table_style
    assert presets >= set(shapes_plan.PRESETS)
    assert patterns == set(shapes_plan.PATTERNS)
    assert {plain for plain, _ in shapes_plan.TABLE_STYLES.values()} <= styles
    tagged = {tag for plan, _ in decks for slide in plan.slides for tag in slide.constructs}
    assert tagged == set(shapes_plan.CONSTRUCTS)


def test_every_deck_exports(decks):
    for plan, path in decks:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")  # what is drawn approximately is the benchmark's business
            presentation = deckforge.open(path)
            pdf = presentation.to_pdf()
        assert presentation.slide_count == len(plan.slides), plan.name
        with pikepdf.open(io.BytesIO(pdf)) as document:
            assert len(document.pages) == len(plan.slides), plan.name
