"""Our PDF export beside LibreOffice Impress's, page by page.

Every deck is converted by `soffice --headless --convert-to pdf` and by
`Presentation.to_pdf`; both are rasterised at 50 dpi and scored with SSIM.
Each page has a floor recorded in fixtures/ssim_floors.json: a page that
falls more than MARGIN below its floor fails. After a deliberate change to
the renderer, record new floors with

    DECKFORGE_RECORD_SSIM=1 pytest tests/test_pdf_libreoffice.py

and explain the pages that stay low in the file's "reasons". Independently
of the pictures, the text pdftotext finds on each of our pages must hold at
least 99 % of the characters of that slide's text, except on the slides
listed with their reason in "text_exceptions".
"""

from __future__ import annotations

import contextlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import warnings
from pathlib import Path

import numpy as np
import pytest

import deckforge
from pptx_builder import SlideDef, build_deck, cell, connector, group, line, para, run, shape, solid, table
from raster_compare import page_texts, rasterise, ssim, text_coverage

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "bench"))
from real_decks import fidelity_deck, fidelity_plan, shapes_deck, shapes_plan  # noqa: E402

FIXTURES = HERE / "fixtures"
SAMPLES = HERE.parent / "samples"
FLOORS = FIXTURES / "ssim_floors.json"
# Both renderers are deterministic; the margin absorbs rounding of the recorded floors.
MARGIN = 0.01
MIN_TEXT_COVERAGE = 0.99
# A page that scores this against an empty page has next to nothing on it.
NEARLY_EMPTY = 0.99
RECORD = os.environ.get("DECKFORGE_RECORD_SSIM") == "1"

SOFFICE = shutil.which("soffice") or shutil.which("libreoffice")
pytestmark = pytest.mark.skipif(
    SOFFICE is None or shutil.which("pdftoppm") is None or shutil.which("pdftotext") is None,
    reason="LibreOffice (soffice) and poppler-utils (pdftoppm, pdftotext) are needed to compare with LibreOffice",
)


def _built_shapes() -> bytes:
    inch = 914400
    shapes = [
        shape(["Rectangle"], rect=(inch, inch, 2 * inch, inch), geometry="rect", fill=solid("4472C4"),
              ln=line("1F3864", w=19050)),
        shape(["Ellipse"], rect=(4 * inch, inch, 2 * inch, inch), geometry="ellipse", fill=solid("ED7D31")),
        shape(["Arrow"], rect=(7 * inch, inch, 2 * inch, inch), geometry="rightArrow", fill=solid("70AD47")),
        connector((inch, 3 * inch, 8 * inch, 0), ln=line("7F7F7F", w=25400)),
        group(
            shape(["Grouped"], rect=(0, 0, 2 * inch, inch), geometry="roundRect", fill=solid("FFC000")),
            shape(None, rect=(2 * inch, 0, inch, inch), geometry="triangle", fill=solid("5B9BD5")),
            rect=(inch, 4 * inch, 6 * inch, 2 * inch),
            child=(0, 0, 3 * inch, inch),
        ),
    ]
    return build_deck([SlideDef(layout=None, shapes=shapes)])


def _built_table() -> bytes:
    rows = [
        [cell("Region", fill="D9E2F3"), cell("Q1", fill="D9E2F3"), cell("Q2", fill="D9E2F3")],
        [cell("North"), cell("1,200"), cell("1,344")],
        [cell("Merged across", grid_span=2), cell(h_merge=1), cell("+7 %")],
    ]
    text = shape([para(run("Bold ", b=1), run("and italic", i=1)), "Second paragraph"],
                 rect=(914400, 4572000, 6096000, 914400))
    return build_deck([SlideDef(layout=None, shapes=[table(rows, rect=(914400, 914400, 6096000, 1112520)), text])])


# Decks of the template-fidelity corpus: masters with logos, bands, lines and
# footers, layouts with artwork and showMasterSp="0", picture, tiled and
# theme-style backgrounds, groups in master units, hidden shapes and slides,
# filled placeholders, gradient backgrounds.
TEMPLATE_DECKS = ("06-converted-6s", "09-corporate-3s", "18-photo-4s", "21-theme-ref-9s", "27-texture-3s",
                  "39-serif-10s")


def _generated(plans, names, build, prefix: str) -> dict[str, bytes]:
    """The decks `names` of a generated corpus, built from their plans."""
    by_name = {plan.name: plan for plan in plans}
    decks = {}
    with tempfile.TemporaryDirectory() as folder:
        for name in names:
            path = Path(folder) / f"{name}.pptx"
            build(by_name[name], path)
            decks[f"{prefix}{name}"] = path.read_bytes()
    return decks


# Decks of the shapes-and-paints corpus: presets beyond the basic ones with
# text and adjust values, freeforms, connectors with line ends, gradients,
# patterns, picture fills, transparent pictures, table styles and shadows.
SHAPES_DECKS = ("s08-office-7s", "s09-harbour-5s", "s10-meadow-6s", "s11-scholar-10s")


def _decks() -> dict[str, bytes]:
    decks = {path.stem: path.read_bytes() for path in sorted(FIXTURES.glob("*.pptx"))}
    sample = SAMPLES / "sample.pptx"
    if sample.exists():
        decks["sample"] = sample.read_bytes()
    decks["built_shapes"] = _built_shapes()
    decks["built_table"] = _built_table()
    decks.update(_generated(fidelity_plan.corpus(), TEMPLATE_DECKS, fidelity_deck.build, "template_"))
    decks.update(_generated(shapes_plan.corpus(), SHAPES_DECKS, shapes_deck.build, "shapes_"))
    return decks


DECKS = _decks()


@pytest.fixture(scope="module")
def converted(tmp_path_factory) -> dict[str, tuple[Path, Path]]:
    """deck name -> (LibreOffice's PDF, ours), converted once for the module."""
    root = tmp_path_factory.mktemp("libreoffice")
    decks_dir, theirs_dir, ours_dir = root / "decks", root / "theirs", root / "ours"
    for folder in (decks_dir, theirs_dir, ours_dir):
        folder.mkdir()
    for name, data in DECKS.items():
        (decks_dir / f"{name}.pptx").write_bytes(data)
    # One process for every deck, with a private profile so that a user's
    # settings (or a running instance) cannot change the result.
    subprocess.run(
        [SOFFICE, f"-env:UserInstallation=file://{root / 'profile'}", "--headless", "--convert-to", "pdf",
         "--outdir", str(theirs_dir), *sorted(str(p) for p in decks_dir.glob("*.pptx"))],
        check=True, capture_output=True, timeout=600,
    )
    pairs = {}
    for name in DECKS:
        ours = ours_dir / f"{name}.pdf"
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            # LibreOffice leaves hidden slides out of its PDF.
            deckforge.open(decks_dir / f"{name}.pptx").save_pdf(ours, include_hidden=False)
        pairs[name] = (theirs_dir / f"{name}.pdf", ours)
    return pairs


def _load_floors() -> dict:
    if FLOORS.exists():
        return json.loads(FLOORS.read_text(encoding="utf-8"))
    return {"margin": MARGIN, "floors": {}, "reasons": {}, "text_exceptions": {}}


@pytest.fixture(scope="module")
def scores(request):
    """Every page's score, reported (and recorded, when asked) after the module."""
    collected: dict[str, list[float]] = {}
    yield collected
    floors = _load_floors()
    if RECORD and collected:
        for name, values in collected.items():
            floors["floors"][name] = [round(v, 3) for v in values]
        FLOORS.write_text(json.dumps(floors, indent=2, ensure_ascii=False, sort_keys=True) + "\n", encoding="utf-8")
    pages = [(value, f"{name} page {i + 1}") for name, values in collected.items() for i, value in enumerate(values)]
    if not pages:
        return
    lines = [f"SSIM against LibreOffice over {len(pages)} pages: median {statistics.median(v for v, _ in pages):.3f}"]
    for value, where in sorted(pages)[:5]:
        reason = floors.get("reasons", {}).get(where, "no reason recorded")
        lines.append(f"  {value:.3f}  {where}: {reason}")
    # Shown even when pytest captures output: the figures are the point of the run.
    capture = request.config.pluginmanager.get_plugin("capturemanager")
    with capture.global_and_fixture_disabled() if capture is not None else contextlib.nullcontext():
        print("\n" + "\n".join(lines))


@pytest.mark.parametrize("name", list(DECKS))
def test_pages_look_like_libreoffice(name, converted, scores):
    theirs_pdf, ours_pdf = converted[name]
    theirs, ours = rasterise(theirs_pdf), rasterise(ours_pdf)
    assert len(ours) == len(theirs) == len(_shown_slides(name))
    values = [ssim(a, b) for a, b in zip(ours, theirs)]
    scores[name] = values
    # Sparse slides score high even against an empty page, so a page with
    # something on it must also be closer to LibreOffice's than an empty page
    # is. On a coloured or photographic background the comparison says
    # nothing (a flat page scores well against noise), so only white pages
    # are held to it.
    blank = [ssim(np.full_like(b, 255), b) for b in theirs]
    white = [np.bincount(b.ravel()).argmax() >= 250 for b in theirs]
    emptier = [f"page {i + 1}: {v:.3f} <= {e:.3f} of an empty page"
               for i, (v, e, w) in enumerate(zip(values, blank, white)) if w and e < NEARLY_EMPTY and v <= e]
    assert not emptier, f"{name}: " + "; ".join(emptier)
    if RECORD:
        return
    floors = _load_floors()
    recorded = floors["floors"].get(name)
    if recorded is None or len(recorded) != len(values):
        pytest.fail(f"no SSIM floors recorded for {name}; record them with DECKFORGE_RECORD_SSIM=1")
    margin = floors.get("margin", MARGIN)
    low = [
        f"page {i + 1}: {value:.3f} < floor {floor:.3f} - {margin}"
        for i, (value, floor) in enumerate(zip(values, recorded))
        if value < floor - margin
    ]
    assert not low, f"{name}: " + "; ".join(low)


def _drawn_text(slide) -> str:
    """The slide's text without that of hidden shapes, which are not drawn."""
    text = slide.text

    def drop_hidden(shapes, inside_hidden: bool = False) -> None:
        nonlocal text
        for shape in shapes:
            hidden = inside_hidden or shape.get("hidden", False)
            if hidden and shape.get("text"):
                text = text.replace(shape["text"], "", 1)
            drop_hidden(shape.get("children", []), hidden)

    drop_hidden(slide.shapes())
    return text


def _shown_slides(name: str) -> list:
    return [slide for slide in deckforge.open_bytes(DECKS[name]).slides() if not slide.hidden]


@pytest.mark.parametrize("name", list(DECKS))
def test_our_text_is_all_there(name, converted):
    slides = _shown_slides(name)
    texts = page_texts(converted[name][1])
    assert len(texts) == len(slides)
    exceptions = _load_floors().get("text_exceptions", {})
    short = []
    for slide, found in zip(slides, texts):
        # Table cells are joined with " | " in the slide text; the page draws no bars.
        coverage = text_coverage(_drawn_text(slide).replace(" | ", " "), found)
        where = f"{name} slide {slide.index + 1}"
        if where in exceptions:
            # An exception that no longer applies would hide the next regression.
            if coverage >= MIN_TEXT_COVERAGE:
                short.append(f"{where} is listed in text_exceptions but now holds {coverage:.1%}")
        elif coverage < MIN_TEXT_COVERAGE:
            short.append(f"{where}: {coverage:.1%} of {slide.text!r}")
    assert not short, "; ".join(short)
