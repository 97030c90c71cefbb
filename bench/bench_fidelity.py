"""Measure how faithfully the PDF export draws slides as their templates draw them, against LibreOffice.

Exports the template-fidelity corpus (make_real_decks.py --fidelity: masters
with logos, bands and lines, layouts with their own artwork, picture,
gradient and theme-style backgrounds, groups in master units, hidden shapes
and slides, numbered and symbol-font lists, serif and monospace text, filled
placeholders) with the deckforge that the running interpreter imports and
with one soffice process for the whole folder, rasterises both with pdftoppm
in grey and scores every page pair with SSIM.  It prints:

* the score of every page, and per construct (pages carrying it, median,
  10th percentile, share of pages at 0.90 or more) with an "all pages" row
  and a row of the pages carrying none of the constructs;
* the pages where our PDF draws a glyph larger than 200 pt or a line wider
  than 50 pt (from our content streams: Tf sizes under the text and current
  matrices, w under the current matrix when a path is stroked);
* our export time (open included, best of --repeat) and PDF size per slide
  against LibreOffice's conversion time and size per slide, as ratios;
* the degradation warnings our export raised.

It writes a contact sheet of the worst pages (ours beside LibreOffice's,
labelled with deck, slide and score) and, with --json, every page's score,
which --baseline compares page by page with a later run.

LibreOffice leaves hidden slides out of its PDF; pages are matched to slides
through the corpus manifest, and a hidden slide is only reported as drawn or
not.  A deck we fail to export scores 0 on each of its pages.

Usage: python bench/bench_fidelity.py [--dpi 40] [--supersample 1] [--worst 12] [--sheet PNG] [--json FILE]
                                      [--baseline FILE] [--repeat 3] [--decks GLOB] [--keep DIR]
                                      [--cache-dir DIR]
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
from make_real_decks import ensure_fidelity_decks  # noqa: E402
from raster_compare import rasterise, ssim  # noqa: E402

GOOD = 0.90              # a page at or above this looks like LibreOffice's
GLYPH_LIMIT_PT = 200.0   # no slide text is drawn this large
LINE_LIMIT_PT = 50.0     # nor any stroke this wide
NONE_ROW = "(none of these)"
ALL_ROW = "(all pages)"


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
    """Per construct and for the two extra rows: count, median, p10, share >= GOOD."""
    groups: dict[str, list[float]] = {ALL_ROW: [p.ssim for p in pages]}
    for tag in constructs:
        groups[tag] = [p.ssim for p in pages if tag in p.constructs]
    groups[NONE_ROW] = [p.ssim for p in pages if not p.constructs]
    return {name: {"count": len(scores), "median": percentile(scores, 50), "p10": percentile(scores, 10),
                   "good": sum(s >= GOOD for s in scores) / len(scores) if scores else float("nan")}
            for name, scores in groups.items()}


def print_construct_table(table: dict[str, dict], before: dict[str, dict] | None = None) -> None:
    header = f"{'construct':<22} {'pages':>5} {'median':>7} {'p10':>7} {'>=0.90':>7}"
    if before:
        header += f" {'median before':>14} {'change':>7}"
    print(header)
    print("-" * len(header))
    for name, row in table.items():
        if not row["count"]:
            why = "  (LibreOffice leaves hidden slides out; see below)" if name == "hidden-slide" else ""
            print(f"{name:<22} {0:>5}{why}")
            continue
        line = f"{name:<22} {row['count']:>5} {row['median']:>7.3f} {row['p10']:>7.3f} {row['good']:>7.0%}"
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


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="\n".join(__doc__.splitlines()[2:]))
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
    parser.add_argument("--cache-dir", type=Path, default=None, help="where the corpus is generated and cached")
    args = parser.parse_args(argv)

    executable = shutil.which("soffice") or shutil.which("libreoffice")
    if executable is None or shutil.which("pdftoppm") is None:
        print("soffice (LibreOffice Impress) and pdftoppm (poppler) are needed", file=sys.stderr)
        return 1
    import deckforge

    folder, manifest = ensure_fidelity_decks(args.cache_dir)
    decks = [deck for deck in manifest["decks"] if fnmatch.fnmatch(deck["name"], args.decks)]
    if not decks:
        print(f"no deck matches {args.decks}", file=sys.stderr)
        return 1
    print(f"deckforge {deckforge.__version__} from {Path(deckforge.__file__).parent}")
    print(f"{len(decks)} decks, {sum(len(d['slides']) for d in decks)} slides from {folder}")

    with tempfile.TemporaryDirectory(prefix="bench-fidelity-") as tmp:
        work = Path(tmp)
        ours_dir = (args.keep / "deckforge") if args.keep else work / "ours"
        ours_dir.mkdir(parents=True, exist_ok=True)
        runs = {}
        for deck in decks:
            run = DeckRun(deck["name"], len(deck["slides"]))
            export_ours(folder / deck["file"], args.repeat, ours_dir / f"{deck['name']}.pdf", run)
            runs[deck["name"]] = run

        soffice = Soffice(executable, work)
        paths = [folder / deck["file"] for deck in decks]
        soffice.convert(min(paths, key=lambda p: p.stat().st_size))  # creates the profile, untimed
        start = time.perf_counter()
        soffice.convert(*paths)
        theirs_seconds = time.perf_counter() - start
        if args.keep:
            (args.keep / "libreoffice").mkdir(parents=True, exist_ok=True)
            for path in paths:
                shutil.copy(soffice.out / f"{path.stem}.pdf", args.keep / "libreoffice")

        pages: list[Page] = []
        images: dict[tuple[str, int], tuple] = {}
        hidden_drawn, hidden_total = [], 0
        for deck in decks:
            run = runs[deck["name"]]
            theirs_pdf = soffice.out / f"{deck['name']}.pdf"
            theirs = pages_at(theirs_pdf, args.dpi, args.supersample)
            run.theirs_pages, run.theirs_bytes = len(theirs), theirs_pdf.stat().st_size
            ours_pdf = ours_dir / f"{deck['name']}.pdf"
            ours = pages_at(ours_pdf, args.dpi, args.supersample) if not run.error else []
            marks = largest_marks(ours_pdf) if not run.error else []
            run.ours_pages = len(ours)
            ours_at, theirs_at = page_of_slide(len(ours), deck["slides"]), page_of_slide(len(theirs), deck["slides"])
            for slide in deck["slides"]:
                number = slide["number"]
                if slide["hidden"]:
                    hidden_total += 1
                    if number in ours_at and len(ours) == len(deck["slides"]):
                        hidden_drawn.append(f"{deck['name']} slide {number}")
                    continue
                page = Page(deck["name"], number, slide["kind"], slide["constructs"])
                mine = ours[ours_at[number]] if number in ours_at else None
                peer = theirs[theirs_at[number]] if number in theirs_at else None
                if mine is not None and number in ours_at and ours_at[number] < len(marks):
                    page.glyph_pt, page.line_pt = marks[ours_at[number]]
                if mine is None or peer is None:
                    page.note = run.error or ("no page of ours" if mine is None else "no LibreOffice page")
                else:
                    page.ssim = ssim(mine, peer)
                    if mine.shape != peer.shape:
                        page.note = f"page sizes differ: {mine.shape[::-1]} against {peer.shape[::-1]}"
                pages.append(page)
                images[(page.deck, page.slide)] = (mine, peer)

        print()
        print("SSIM per page (ours against LibreOffice's)")
        for page in pages:
            print(f"  {page.deck:<20} {page.slide:>2} {page.kind:<14} {page.ssim:.3f}  {' '.join(page.constructs)}"
                  + (f"  [{page.note}]" if page.note else ""))

        table = summarise(pages, manifest["constructs"])
        baseline = json.loads(args.baseline.read_text()) if args.baseline else None
        before = None
        if baseline:
            # The baseline's scores of the pages scored now, so that the medians compare the same pages.
            scored = {(page.deck, page.slide) for page in pages}
            before = summarise([Page(**p) for p in baseline["pages"] if (p["deck"], p["slide"]) in scored],
                               manifest["constructs"])
            settings = (baseline.get("dpi"), baseline.get("supersample", 1))
            if settings != (args.dpi, args.supersample):
                print(f"note: the baseline was rasterised at {settings[0]} dpi, supersampled {settings[1]}x; "
                      f"this run at {args.dpi} dpi, {args.supersample}x")
        print()
        smoothing = f", supersampled {args.supersample}x" if args.supersample > 1 else ""
        print(f"SSIM per construct at {args.dpi} dpi{smoothing} (pages carrying it; a page carries several)")
        print_construct_table(table, before)

        print()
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

        exported = [run for run in runs.values() if not run.error]
        ours_seconds = sum(run.ours_seconds for run in exported)
        ours_pages = sum(run.ours_pages for run in exported)
        theirs_pages = sum(run.theirs_pages for run in runs.values())
        ours_bytes = sum(run.ours_bytes for run in exported)
        theirs_bytes = sum(run.theirs_bytes for run in runs.values())
        ours_slide = ours_seconds / max(1, ours_pages)
        theirs_slide = theirs_seconds / max(1, theirs_pages)
        print()
        print(f"time per page: deckforge {ours_slide * 1000:.2f} ms (open and export, best of {args.repeat}, "
              f"{ours_pages} pages), LibreOffice {theirs_slide * 1000:.1f} ms (one soffice for {len(paths)} decks, "
              f"{theirs_pages} pages, {theirs_seconds:.1f} s): LibreOffice / deckforge {theirs_slide / ours_slide:.0f}x")
        ours_size, theirs_size = ours_bytes / max(1, ours_pages), theirs_bytes / max(1, theirs_pages)
        print(f"PDF size per page: deckforge {ours_size / 1024:.0f} KiB, LibreOffice {theirs_size / 1024:.0f} KiB: "
              f"deckforge / LibreOffice {ours_size / theirs_size:.2f}")
        kinds = collections.Counter(message for run in exported for message in run.warnings)
        if kinds:
            print("our export's warnings (decks raising each):")
            for message, count in kinds.most_common(12):
                print(f"  {count:>3} {message}")

        worst = sorted(pages, key=lambda page: page.ssim)[:args.worst]
        sheet = args.sheet or folder / "worst-pages.png"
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
            "deckforge": deckforge.__version__, "dpi": args.dpi, "supersample": args.supersample, "constructs": table,
            "pages": [asdict(page) for page in pages],
            "timing": {"deckforge_seconds_per_page": ours_slide, "libreoffice_seconds_per_page": theirs_slide,
                       "deckforge_bytes_per_page": ours_size, "libreoffice_bytes_per_page": theirs_size},
            "runs": [asdict(run) for run in runs.values()],
        }, indent=1, ensure_ascii=False) + "\n", encoding="utf-8")
        print(f"scores written to {args.json}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
