"""Measure how faithfully the PDF export draws slides, against LibreOffice.

Exports a generated corpus with the deckforge that the running interpreter
imports and with one soffice process per corpus, rasterises both with
pdftoppm in grey and scores every page pair with SSIM.  The corpora
(--corpus):

* templates (the default; make_real_decks.py --fidelity): slides as their
  templates draw them: masters with logos, bands and lines, layouts with
  their own artwork, picture, gradient and theme-style backgrounds, groups
  in master units, hidden shapes and slides, numbered and symbol-font lists,
  serif and monospace text, filled placeholders;
* shapes (make_real_decks.py --shapes): the preset shapes (those drawn today
  and the others), custom geometry, connectors and line ends, gradients,
  picture and pattern fills, PNGs with alpha, pictures cut to a shape, the
  built-in table styles and shadows; with it, a deck of two slides of 1,000
  presets each, timed apart;
* objects (make_real_decks.py --objects): charts written by python-pptx
  (bar, line, pie, area, scatter, radar, bubble, a combination), SmartArt
  with and without its drawing part, OLE objects with EMF previews, EMF and
  WMF clip art, Arabic and Hebrew right to left, Hindi, Thai, Latin
  ligatures and kerning, vertical Latin and CJK text;
* all: every corpus.

It prints:

* the score of every page, and per construct (pages carrying it, median,
  10th percentile, share of pages at 0.90 or more, our export time per slide
  of the decks carrying it) with an "all pages" row and a row of the pages
  carrying none of the constructs;
* the pages where our PDF draws a glyph larger than 200 pt or a line wider
  than 50 pt (from our content streams: Tf sizes under the text and current
  matrices, w under the current matrix when a path is stroked);
* per corpus, our export time (open included, best of --repeat) and PDF
  size per slide against LibreOffice's conversion time and size per slide,
  as ratios;
* for the 1,000-preset slides, both times per slide, raw and less the time
  of the same deck with its slides left empty, and their pages' scores;
* the degradation warnings our export raised.

It writes a contact sheet of the worst pages (ours beside LibreOffice's,
labelled with deck, slide and score) and, with --json, every page's score,
which --baseline compares page by page with a later run.

LibreOffice leaves hidden slides out of its PDF; pages are matched to slides
through the corpus manifest, and a hidden slide is only reported as drawn or
not.  A deck we fail to export scores 0 on each of its pages.

Usage: python bench/bench_fidelity.py [--corpus templates|shapes|objects|all] [--dpi 40] [--supersample 1] [--worst 12]
                                      [--sheet PNG] [--json FILE] [--baseline FILE] [--repeat 3] [--decks GLOB]
                                      [--keep DIR] [--cache-dir DIR]
"""

from __future__ import annotations

import argparse
import collections
import fnmatch
import json
import math
import shutil
import sys
import tempfile
import time
import warnings
from dataclasses import asdict, dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "bench"))
sys.path.insert(0, str(ROOT / "tests"))

from bench_pdf_export import Soffice  # noqa: E402
from make_real_decks import ensure_fidelity_decks, ensure_objects_decks, ensure_shapes_decks  # noqa: E402
from raster_compare import rasterise, ssim  # noqa: E402

GOOD = 0.90              # a page at or above this looks like LibreOffice's
GLYPH_LIMIT_PT = 200.0   # no slide text is drawn this large
LINE_LIMIT_PT = 50.0     # nor any stroke this wide
NONE_ROW = "(none of these)"
ALL_ROW = "(all pages)"
CORPORA = {"templates": ensure_fidelity_decks, "shapes": ensure_shapes_decks, "objects": ensure_objects_decks}


@dataclass
class Page:
    deck: str
    slide: int
    kind: str
    constructs: list[str]
    ssim: float = 0.0
    note: str = ""           # why the page was not scored normally
    glyph_pt: float = 0.0    # largest glyph and widest stroke on our page
    line_pt: float = 0.0
    corpus: str = ""
    ours_ms: float = 0.0     # our export time of the page's deck, per slide


@dataclass
class DeckRun:
    name: str
    slides: int
    ours_seconds: float = 0.0
    ours_bytes: int = 0
    ours_pages: int = 0
    theirs_bytes: int = 0
    theirs_pages: int = 0
    error: str = ""
    warnings: list[str] = field(default_factory=list)


# --- our content streams ----------------------------------------------------------------

def _multiply(a: tuple, b: tuple) -> tuple:
    """a then b, for PDF matrices (a b c d e f)."""
    return (a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
            a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3],
            a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5])


def _scale(m: tuple) -> float:
    """How much the matrix scales lengths (the root of its area factor)."""
    return math.sqrt(abs(m[0] * m[3] - m[1] * m[2]))


IDENTITY = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)
_STROKES = {"S", "s", "B", "B*", "b", "b*"}
_SHOWS = {"Tj", "TJ", "'", '"'}
_MAX_FORM_DEPTH = 8  # forms drawing forms; ours nest one or two deep


def largest_marks(pdf_path: Path) -> list[tuple[float, float]]:
    """Per page, the largest glyph (font size under the text and current
    matrices) and the widest stroke (w under the current matrix when a path
    is stroked), in points."""
    import pikepdf

    def walk(stream, resources, ctm: tuple, depth: int, found: list[float]) -> None:
        stack = []
        width, size, tm = 1.0, 0.0, IDENTITY
        for instruction in pikepdf.parse_content_stream(stream):
            if not hasattr(instruction, "operator"):
                continue  # inline image
            op, args = str(instruction.operator), instruction.operands
            if op == "q":
                stack.append((ctm, width))
            elif op == "Q" and stack:
                ctm, width = stack.pop()
            elif op == "cm" and len(args) == 6:
                ctm = _multiply(tuple(float(v) for v in args), ctm)
            elif op == "w" and args:
                width = float(args[0])
            elif op == "gs" and args and resources is not None:
                state = resources.get("/ExtGState", {}).get(str(args[0]))
                if state is not None and "/LW" in state:
                    width = float(state["/LW"])
            elif op in _STROKES:
                found[1] = max(found[1], width * _scale(ctm))
            elif op == "BT":
                tm = IDENTITY
            elif op == "Tm" and len(args) == 6:
                tm = tuple(float(v) for v in args)
            elif op == "Tf" and len(args) == 2:
                size = float(args[1])
            elif op in _SHOWS:
                found[0] = max(found[0], abs(size) * _scale(_multiply(tm, ctm)))
            elif op == "Do" and args and resources is not None and depth < _MAX_FORM_DEPTH:
                form = resources.get("/XObject", {}).get(str(args[0]))
                if form is not None and form.get("/Subtype") == "/Form":
                    matrix = tuple(float(v) for v in form.get("/Matrix", IDENTITY))
                    walk(form, form.get("/Resources", resources), _multiply(matrix, ctm), depth + 1, found)

    with pikepdf.open(pdf_path) as pdf:
        marks = []
        for page in pdf.pages:
            found = [0.0, 0.0]
            walk(page, page.obj.get("/Resources"), IDENTITY, 0, found)
            marks.append((found[0], found[1]))
        return marks


# --- running both -------------------------------------------------------------------------

def export_ours(deck_path: Path, repeat: int, target: Path, run: DeckRun) -> None:
    import deckforge

    best = math.inf
    data = b""
    try:
        for attempt in range(repeat):
            with warnings.catch_warnings(record=True) as caught:
                warnings.simplefilter("always")
                start = time.perf_counter()
                data = deckforge.open(deck_path).to_pdf()
                best = min(best, time.perf_counter() - start)
            if attempt == 0:
                run.warnings = sorted({str(w.message) for w in caught})
    except Exception as error:  # a failed export scores zero; the run goes on
        run.error = f"{type(error).__name__}: {error}"
        return
    target.write_bytes(data)
    run.ours_seconds, run.ours_bytes = best, len(data)


def page_of_slide(page_count: int, slides: list[dict]) -> dict[int, int]:
    """Slide number -> page index: every slide has a page, or only the shown
    ones do (LibreOffice leaves hidden slides out); anything else is matched
    by order over the shown slides."""
    if page_count == len(slides):
        return {slide["number"]: index for index, slide in enumerate(slides)}
    shown = [slide["number"] for slide in slides if not slide["hidden"]]
    return {number: index for index, number in enumerate(shown[:page_count])}


def pages_at(pdf: Path, dpi: int, supersample: int) -> list:
    """The PDF's pages in grey at `dpi`; with `supersample` > 1, rasterised
    that many times finer and averaged down, which smooths the moiré that
    finely stepped gradients make at low resolution."""
    if supersample <= 1:
        return rasterise(pdf, dpi)
    n = supersample
    pages = []
    for fine in rasterise(pdf, dpi * n):
        h, w = fine.shape[0] // n, fine.shape[1] // n
        pages.append(fine[:h * n, :w * n].reshape(h, n, w, n).mean(axis=(1, 3)).round().astype("uint8"))
    return pages


def percentile(values: list[float], q: float) -> float:
    import numpy as np

    return float(np.percentile(values, q)) if values else float("nan")


def summarise(pages: list[Page], constructs: dict[str, str]) -> dict[str, dict]:
    """Per construct and for the two extra rows: count, median, p10, share >=
    GOOD, and our mean export time per slide of the decks carrying it."""
    groups: dict[str, list[Page]] = {ALL_ROW: pages}
    for tag in constructs:
        groups[tag] = [p for p in pages if tag in p.constructs]
    groups[NONE_ROW] = [p for p in pages if not p.constructs]
    table = {}
    for name, group in groups.items():
        scores, times = [p.ssim for p in group], [p.ours_ms for p in group if p.ours_ms > 0]
        table[name] = {"count": len(scores), "median": percentile(scores, 50), "p10": percentile(scores, 10),
                       "good": sum(s >= GOOD for s in scores) / len(scores) if scores else float("nan"),
                       "ours_ms": sum(times) / len(times) if times else float("nan")}
    return table


def print_construct_table(table: dict[str, dict], before: dict[str, dict] | None = None) -> None:
    header = f"{'construct':<22} {'pages':>5} {'median':>7} {'p10':>7} {'>=0.90':>7} {'ms/slide':>8}"
    if before:
        header += f" {'median before':>14} {'change':>7}"
    print(header)
    print("-" * len(header))
    for name, row in table.items():
        if not row["count"]:
            why = "  (LibreOffice leaves hidden slides out; see below)" if name == "hidden-slide" else ""
            print(f"{name:<22} {0:>5}{why}")
            continue
        line = (f"{name:<22} {row['count']:>5} {row['median']:>7.3f} {row['p10']:>7.3f} {row['good']:>7.0%} "
                f"{row.get('ours_ms', float('nan')):>8.1f}")
        if before and name in before and before[name]["count"]:
            old = before[name]["median"]
            line += f" {old:>14.3f} {row['median'] - old:>+7.3f}"
        print(line)


def contact_sheet(worst: list[Page], images: dict[tuple[str, int], tuple], target: Path, per_row: int = 2) -> None:
    """The worst pages, `per_row` to a row, each as ours beside LibreOffice's
    under a label with deck, slide, kind and score."""
    from PIL import Image, ImageDraw, ImageFont

    cells = [(page, images[(page.deck, page.slide)]) for page in worst if (page.deck, page.slide) in images]
    if not cells:
        return
    shapes = [pixels.shape for _, pair in cells for pixels in pair if pixels is not None]
    cell_h, cell_w = max(s[0] for s in shapes), max(s[1] for s in shapes)
    try:
        font = ImageFont.load_default(size=14)
    except TypeError:  # Pillow before 10.1 has one size only
        font = ImageFont.load_default()
    label, gap = 20, 8
    pair_w = 2 * cell_w + gap
    rows = -(-len(cells) // per_row)
    sheet = Image.new("L", (per_row * (pair_w + 3 * gap), 24 + rows * (cell_h + label + gap)), 150)
    draw = ImageDraw.Draw(sheet)
    for column in range(min(per_row, len(cells))):
        left = gap + column * (pair_w + 3 * gap)
        draw.text((left, 4), "deckforge", fill=0, font=font)
        draw.text((left + cell_w + gap, 4), "LibreOffice", fill=0, font=font)
    for index, (page, pair) in enumerate(cells):
        left = gap + (index % per_row) * (pair_w + 3 * gap)
        top = 24 + (index // per_row) * (cell_h + label + gap)
        draw.text((left, top + 2), f"{page.deck} slide {page.slide} ({page.kind})  SSIM {page.ssim:.3f}", fill=0,
                  font=font)
        for side, pixels in enumerate(pair):
            if pixels is not None:
                sheet.paste(Image.fromarray(pixels), (left + side * (cell_w + gap), top + label))
    target.parent.mkdir(parents=True, exist_ok=True)
    sheet.save(target)


def compare_with(baseline: dict, pages: list[Page]) -> None:
    old = {(p["deck"], p["slide"]): p["ssim"] for p in baseline["pages"]}
    changes = sorted(((page.ssim - old[(page.deck, page.slide)], page) for page in pages
                      if (page.deck, page.slide) in old), key=lambda item: item[0])
    better = [c for c in changes if c[0] >= 0.02]
    worse = [c for c in changes if c[0] <= -0.02]
    print(f"against the baseline ({len(changes)} pages in both): {len(better)} pages better by 0.02 or more, "
          f"{len(worse)} worse")
    for delta, page in worse + better[::-1]:
        print(f"  {delta:+.3f} {page.deck} slide {page.slide} ({page.kind}): {old[(page.deck, page.slide)]:.3f} -> "
              f"{page.ssim:.3f}  {' '.join(page.constructs)}")


def load_corpora(which: str, cache_dir: Path | None, pattern: str) -> tuple[dict[str, list[dict]], dict, dict | None]:
    """The chosen corpora's decks matching `pattern` (each with its "path"
    and "corpus"), by corpus; the constructs of them all; and the
    shapes corpus's 1,000-preset deck (with "path" and "twin_path"), if
    that corpus is chosen."""
    decks, constructs, stress = {}, {}, None
    for name, ensure in CORPORA.items():
        if which not in (name, "all"):
            continue
        folder, manifest = ensure(cache_dir)
        constructs.update(manifest["constructs"])
        decks[name] = [{**deck, "path": folder / deck["file"], "corpus": name} for deck in manifest["decks"]
                       if fnmatch.fnmatch(deck["name"], pattern)]
        if "stress" in manifest:
            stress = {**manifest["stress"], "path": folder / manifest["stress"]["file"],
                      "twin_path": folder / manifest["stress"]["empty_twin"], "corpus": name}
    return decks, constructs, stress


def score_deck(deck: dict, run: DeckRun, ours_pdf: Path, theirs_pdf: Path, args, pages: list[Page],
               images: dict, hidden_drawn: list[str]) -> int:
    """Scores the deck's shown slides into `pages` and `images`; notes the
    hidden slides we drew.  Returns how many hidden slides the deck has."""
    theirs = pages_at(theirs_pdf, args.dpi, args.supersample)
    run.theirs_pages, run.theirs_bytes = len(theirs), theirs_pdf.stat().st_size
    ours = pages_at(ours_pdf, args.dpi, args.supersample) if not run.error else []
    marks = largest_marks(ours_pdf) if not run.error else []
    run.ours_pages = len(ours)
    ours_at, theirs_at = page_of_slide(len(ours), deck["slides"]), page_of_slide(len(theirs), deck["slides"])
    hidden = 0
    for slide in deck["slides"]:
        number = slide["number"]
        if slide["hidden"]:
            hidden += 1
            if number in ours_at and len(ours) == len(deck["slides"]):
                hidden_drawn.append(f"{deck['name']} slide {number}")
            continue
        page = Page(deck["name"], number, slide["kind"], slide["constructs"], corpus=deck["corpus"],
                    ours_ms=run.ours_seconds * 1000 / max(1, run.slides) if not run.error else 0.0)
        mine = ours[ours_at[number]] if number in ours_at else None
        peer = theirs[theirs_at[number]] if number in theirs_at else None
        if mine is not None and ours_at[number] < len(marks):
            page.glyph_pt, page.line_pt = marks[ours_at[number]]
        if mine is None or peer is None:
            page.note = run.error or ("no page of ours" if mine is None else "no LibreOffice page")
        else:
            page.ssim = ssim(mine, peer)
            if mine.shape != peer.shape:
                page.note = f"page sizes differ: {mine.shape[::-1]} against {peer.shape[::-1]}"
        pages.append(page)
        images[(page.deck, page.slide)] = (mine, peer)
    return hidden


def time_stress(stress: dict, soffice: Soffice, work: Path, args, images: dict) -> tuple[dict, list[Page]]:
    """Both exports of the 1,000-preset deck and of its empty twin, timed one
    deck at a time (ours best of --repeat, LibreOffice best of two runs of
    one soffice each); the stress pages scored."""
    runs, theirs_seconds = {}, {}
    for key in ("twin_path", "path"):
        path = stress[key]
        run = DeckRun(path.stem, len(stress["slides"]))
        export_ours(path, args.repeat, work / f"{path.stem}.pdf", run)
        runs[key] = run
        soffice.convert(path)  # warms the file cache, untimed
        best = math.inf
        for _ in range(2):
            start = time.perf_counter()
            soffice.convert(path)
            best = min(best, time.perf_counter() - start)
        theirs_seconds[key] = best
    pages: list[Page] = []
    run = runs["path"]
    score_deck(stress, run, work / f"{run.name}.pdf",
               soffice.out / f"{run.name}.pdf", args, pages, images, [])
    slides = len(stress["slides"])
    ours, ours_empty = runs["path"].ours_seconds, runs["twin_path"].ours_seconds
    theirs, theirs_empty = theirs_seconds["path"], theirs_seconds["twin_path"]
    report = {"slides": slides, "shapes_per_slide": stress["shapes_per_slide"], "error": run.error,
              "deckforge_seconds_per_slide": ours / slides,
              "deckforge_net_seconds_per_slide": (ours - ours_empty) / slides,
              "libreoffice_seconds_per_slide": theirs / slides,
              "libreoffice_net_seconds_per_slide": (theirs - theirs_empty) / slides,
              "ssim": {page.slide: page.ssim for page in pages}}
    return report, pages


def print_stress(report: dict, pages: list[Page]) -> None:
    ours, theirs = report["deckforge_seconds_per_slide"], report["libreoffice_seconds_per_slide"]
    ours_net, theirs_net = report["deckforge_net_seconds_per_slide"], report["libreoffice_net_seconds_per_slide"]
    print(f"{report['shapes_per_slide']:,} preset shapes a slide ({report['slides']} slides, timed apart):")
    if report["error"]:
        print(f"  export failed: {report['error']}")
        return
    print(f"  time per slide: deckforge {ours * 1000:.1f} ms, LibreOffice {theirs * 1000:.0f} ms (one soffice for "
          f"the deck): LibreOffice / deckforge {theirs / ours:.0f}x")
    if ours_net > 0 and theirs_net > 0:
        print(f"  less the same deck with empty slides: deckforge {ours_net * 1000:.1f} ms, LibreOffice "
              f"{theirs_net * 1000:.0f} ms: {theirs_net / ours_net:.0f}x")
    print("  SSIM: " + ", ".join(f"slide {page.slide} {page.ssim:.3f}" for page in pages))


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="\n".join(__doc__.splitlines()[2:]))
    parser.add_argument("--corpus", choices=(*CORPORA, "all"), default="templates",
                        help="the corpus to run (default templates)")
    parser.add_argument("--dpi", type=int, default=40, help="rasterising resolution (default 40)")
    parser.add_argument("--supersample", type=int, default=1, metavar="N",
                        help="rasterise N times finer and average down to --dpi (default 1: not at all)")
    parser.add_argument("--worst", type=int, default=12, metavar="N", help="pages on the contact sheet (default 12)")
    parser.add_argument("--sheet", type=Path, default=None,
                        help="contact sheet PNG (default: worst-pages.png in the corpus folder)")
    parser.add_argument("--json", type=Path, default=None, metavar="FILE", help="write every page's score here")
    parser.add_argument("--baseline", type=Path, default=None, metavar="FILE",
                        help="a --json file of an earlier run to compare with, page by page")
    parser.add_argument("--repeat", type=int, default=3, help="timed exports per deck, the best is kept (default 3)")
    parser.add_argument("--decks", default="*", metavar="GLOB", help="only the decks whose name matches")
    parser.add_argument("--keep", type=Path, default=None, metavar="DIR",
                        help="keep both PDFs of every deck in DIR/deckforge and DIR/libreoffice")
    parser.add_argument("--cache-dir", type=Path, default=None, help="where the corpora are generated and cached")
    args = parser.parse_args(argv)

    executable = shutil.which("soffice") or shutil.which("libreoffice")
    if executable is None or shutil.which("pdftoppm") is None:
        print("soffice (LibreOffice Impress) and pdftoppm (poppler) are needed", file=sys.stderr)
        return 1
    import deckforge

    by_corpus, constructs, stress = load_corpora(args.corpus, args.cache_dir, args.decks)
    decks = [deck for corpus in by_corpus.values() for deck in corpus]
    if not decks:
        print(f"no deck matches {args.decks}", file=sys.stderr)
        return 1
    print(f"deckforge {deckforge.__version__} from {Path(deckforge.__file__).parent}")
    for corpus, members in by_corpus.items():
        if members:
            print(f"{corpus}: {len(members)} decks, {sum(len(d['slides']) for d in members)} slides from "
                  f"{members[0]['path'].parent}")

    with tempfile.TemporaryDirectory(prefix="bench-fidelity-") as tmp:
        work = Path(tmp)
        ours_dir = (args.keep / "deckforge") if args.keep else work / "ours"
        ours_dir.mkdir(parents=True, exist_ok=True)
        runs = {}
        for deck in decks:
            run = DeckRun(deck["name"], len(deck["slides"]))
            export_ours(deck["path"], args.repeat, ours_dir / f"{deck['name']}.pdf", run)
            runs[deck["name"]] = run

        soffice = Soffice(executable, work)
        soffice.convert(min((deck["path"] for deck in decks), key=lambda p: p.stat().st_size))  # the profile, untimed
        theirs_seconds = {}
        for corpus, members in by_corpus.items():
            if members:
                start = time.perf_counter()
                soffice.convert(*(deck["path"] for deck in members))
                theirs_seconds[corpus] = time.perf_counter() - start
        if args.keep:
            (args.keep / "libreoffice").mkdir(parents=True, exist_ok=True)
            for deck in decks:
                shutil.copy(soffice.out / f"{deck['path'].stem}.pdf", args.keep / "libreoffice")

        pages: list[Page] = []
        images: dict[tuple[str, int], tuple] = {}
        hidden_drawn: list[str] = []
        hidden_total = sum(score_deck(deck, runs[deck["name"]], ours_dir / f"{deck['name']}.pdf",
                                      soffice.out / f"{deck['path'].stem}.pdf", args, pages, images, hidden_drawn)
                           for deck in decks)
        stress_report, stress_pages = (time_stress(stress, soffice, work, args, images)
                                       if stress and fnmatch.fnmatch(stress["name"], args.decks) else (None, []))

        print()
        print("SSIM per page (ours against LibreOffice's)")
        for page in pages + stress_pages:
            print(f"  {page.deck:<20} {page.slide:>2} {page.kind:<16} {page.ssim:.3f}  {' '.join(page.constructs)}"
                  + (f"  [{page.note}]" if page.note else ""))

        table = summarise(pages, constructs)
        baseline = json.loads(args.baseline.read_text()) if args.baseline else None
        before = None
        if baseline:
            # The baseline's scores of the pages scored now, so that the medians compare the same pages.
            scored = {(page.deck, page.slide) for page in pages}
            before = summarise([Page(**p) for p in baseline["pages"] if (p["deck"], p["slide"]) in scored],
                               constructs)
            settings = (baseline.get("dpi"), baseline.get("supersample", 1))
            if settings != (args.dpi, args.supersample):
                print(f"note: the baseline was rasterised at {settings[0]} dpi, supersampled {settings[1]}x; "
                      f"this run at {args.dpi} dpi, {args.supersample}x")
        print()
        smoothing = f", supersampled {args.supersample}x" if args.supersample > 1 else ""
        print(f"SSIM per construct at {args.dpi} dpi{smoothing} (pages carrying it; a page carries several; "
              "ms/slide: our export time per slide of the decks carrying it)")
        print_construct_table(table, before)

        print()
        if "templates" in by_corpus:
            print(f"hidden slides: {hidden_total}, drawn by us: {len(hidden_drawn)}"
                  + (f" ({', '.join(hidden_drawn)})" if hidden_drawn else ""))
        failed = [run for run in runs.values() if run.error]
        for run in failed:
            print(f"export failed: {run.name}: {run.error}")
        for run in runs.values():
            deck = next(d for d in decks if d["name"] == run.name)
            expected = {len(deck["slides"]), sum(not slide["hidden"] for slide in deck["slides"])}
            if run.error or (run.ours_pages in expected and run.theirs_pages in expected):
                continue
            print(f"page counts differ: {run.name}: ours {run.ours_pages}, LibreOffice {run.theirs_pages}")

        outliers = [page for page in pages if page.glyph_pt > GLYPH_LIMIT_PT or page.line_pt > LINE_LIMIT_PT]
        print(f"pages where our PDF draws a glyph over {GLYPH_LIMIT_PT:.0f} pt or a line over {LINE_LIMIT_PT:.0f} pt: "
              f"{sum(p.glyph_pt > GLYPH_LIMIT_PT for p in pages)} with glyphs, "
              f"{sum(p.line_pt > LINE_LIMIT_PT for p in pages)} with lines")
        for page in outliers:
            print(f"  {page.deck} slide {page.slide} ({page.kind}): largest glyph {page.glyph_pt:.0f} pt, "
                  f"widest line {page.line_pt:.1f} pt  {' '.join(page.constructs)}")

        print()
        timing = {}
        for corpus, members in by_corpus.items():
            if not members:
                continue
            corpus_runs = [runs[deck["name"]] for deck in members]
            exported = [run for run in corpus_runs if not run.error]
            ours_pages = sum(run.ours_pages for run in exported)
            theirs_pages = sum(run.theirs_pages for run in corpus_runs)
            ours_slide = sum(run.ours_seconds for run in exported) / max(1, ours_pages)
            theirs_slide = theirs_seconds[corpus] / max(1, theirs_pages)
            ours_size = sum(run.ours_bytes for run in exported) / max(1, ours_pages)
            theirs_size = sum(run.theirs_bytes for run in corpus_runs) / max(1, theirs_pages)
            timing[corpus] = {"deckforge_seconds_per_page": ours_slide, "libreoffice_seconds_per_page": theirs_slide,
                              "deckforge_bytes_per_page": ours_size, "libreoffice_bytes_per_page": theirs_size}
            print(f"{corpus}: time per page: deckforge {ours_slide * 1000:.2f} ms (open and export, best of "
                  f"{args.repeat}, {ours_pages} pages), LibreOffice {theirs_slide * 1000:.1f} ms (one soffice for "
                  f"{len(members)} decks, {theirs_pages} pages, {theirs_seconds[corpus]:.1f} s): "
                  f"LibreOffice / deckforge {theirs_slide / ours_slide:.0f}x")
            print(f"{corpus}: PDF size per page: deckforge {ours_size / 1024:.0f} KiB, LibreOffice "
                  f"{theirs_size / 1024:.0f} KiB: deckforge / LibreOffice {ours_size / theirs_size:.2f}")
        if stress_report:
            print_stress(stress_report, stress_pages)
        kinds = collections.Counter(message for run in runs.values() if not run.error for message in run.warnings)
        if kinds:
            print("our export's warnings (decks raising each):")
            for message, count in kinds.most_common(12):
                print(f"  {count:>3} {message}")

        worst = sorted(pages, key=lambda page: page.ssim)[:args.worst]
        sheet = args.sheet or decks[0]["path"].parent / "worst-pages.png"
        contact_sheet(worst, images, sheet)
        print()
        print(f"worst {len(worst)} pages: " + ", ".join(f"{p.deck}/{p.slide} {p.ssim:.3f}" for p in worst))
        print(f"contact sheet: {sheet}")

    if baseline:
        print()
        compare_with(baseline, pages)
    if args.json:
        args.json.parent.mkdir(parents=True, exist_ok=True)
        args.json.write_text(json.dumps({
            "deckforge": deckforge.__version__, "corpus": args.corpus, "dpi": args.dpi,
            "supersample": args.supersample, "constructs": table, "pages": [asdict(page) for page in pages],
            "timing": timing if len(timing) > 1 else next(iter(timing.values())), "stress": stress_report,
            "runs": [asdict(run) for run in runs.values()],
        }, indent=1, ensure_ascii=False) + "\n", encoding="utf-8")
        print(f"scores written to {args.json}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
