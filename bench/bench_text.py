"""Time text extraction with deckforge against python-pptx.

deckforge opens the file and calls `to_text()`; python-pptx opens the same
file and reads the text of every shape (table cells and group members
included) and the notes of every slide.  Two corpora, in the same run:

* generated: make_decks.py's uniform decks (1, 100 and 1,000 slides), one
  row each with both libraries' peak memory;
* real-shaped: make_real_decks.py's decks shaped like real ones (mostly one
  to five slides, full templates, large pictures, a few heavy slides).

Each library reads each deck several times and the best wall-clock time is
kept (quick decks are repeated for at least 0.2 s).  For each corpus the
aggregate ratio python-pptx / deckforge, the ratio at the median one-slide
deck (each library's median time over the one-slide decks, then their ratio)
and, for the real-shaped corpus, the ratio per category are printed; above 1
means deckforge is faster.

Peak memory is measured in fresh interpreters, which report their peak
resident set size; one that only imports the library gives the baseline.
For a few large real-shaped decks, the peak of a process that only opens the
deck (interpreter included) is set against the budget of 1.5 times the
package's uncompressed size plus 30 MiB.  Decks are generated on first use.

Usage: python bench/bench_text.py [--corpus both|generated|real] [--sizes 1 100 1000]
                                  [--repeat 5] [--per-deck] [--cache-dir DIR]
"""

from __future__ import annotations

import argparse
import json
import resource
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from bench_open import MIN_SECONDS  # noqa: E402
from make_decks import ensure_decks  # noqa: E402
from make_real_decks import ensure_real_decks, summary  # noqa: E402
from timing import generated_corpus, per_deck_rows, ratio_report, time_corpus  # noqa: E402

DEFAULT_SIZES = (1, 100, 1000)
# How many of the real-shaped decks, largest first, get the memory check.
MEMORY_DECKS = 4


def deckforge_text(path: Path) -> str:
    import deckforge

    return deckforge.open(path).to_text()


def deckforge_open(path: Path) -> str:
    import deckforge

    return str(deckforge.open(path).slide_count)


def _pptx_shape_texts(shapes, out: list[str]) -> None:
    from pptx.enum.shapes import MSO_SHAPE_TYPE

    for shape in shapes:
        if shape.shape_type == MSO_SHAPE_TYPE.GROUP:
            _pptx_shape_texts(shape.shapes, out)
        elif shape.has_text_frame:
            out.append(shape.text_frame.text)
        elif getattr(shape, "has_table", False):
            for row in shape.table.rows:
                out.append(" | ".join(cell.text_frame.text for cell in row.cells))


def python_pptx_text(path: Path) -> str:
    import pptx

    prs = pptx.Presentation(str(path))
    blocks = []
    for number, slide in enumerate(prs.slides, 1):
        texts: list[str] = []
        _pptx_shape_texts(slide.shapes, texts)
        if slide.has_notes_slide:
            texts.append(slide.notes_slide.notes_text_frame.text)
        blocks.append(f"--- slide {number} ---\n" + "\n".join(texts))
    return "\n\n".join(blocks)


WORKERS = {"deckforge": deckforge_text, "python-pptx": python_pptx_text, "deckforge-open": deckforge_open}
IMPORTS = {"deckforge": "deckforge", "python-pptx": "pptx", "deckforge-open": "deckforge"}


def peak_rss_kib() -> int:
    """Peak resident set size of this process in KiB."""
    try:
        with open("/proc/self/status", encoding="ascii") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    return peak // 1024 if sys.platform == "darwin" else peak  # bytes on macOS, KiB elsewhere


def child_main(library: str, path: str | None) -> int:
    """Run in a fresh interpreter: do the work once (or only import the library
    when no path is given) and print the peak RSS as JSON."""
    __import__(IMPORTS[library])
    chars = len(WORKERS[library](Path(path))) if path else 0
    print(json.dumps({"peak_kib": peak_rss_kib(), "chars": chars}))
    return 0


def measure_peak(library: str, path: Path | None) -> int:
    cmd = [sys.executable, str(Path(__file__).resolve()), "--child", library]
    if path is not None:
        cmd.append(str(path))
    result = subprocess.run(cmd, capture_output=True, text=True, check=True)
    return json.loads(result.stdout)["peak_kib"]


def _mib(kib: int) -> str:
    return f"{kib / 1024:.1f}"


def _within(kib: int, budget_kib: int) -> str:
    return "ok" if kib <= budget_kib else "OVER"


def read_whole_deck(deck, ours: str, theirs: str) -> str | None:
    """Both must have read every slide, or the timing compares nothing."""
    counts = (ours.count("--- slide "), theirs.count("--- slide "))
    if counts != (deck.slides, deck.slides):
        return f"slide count: deckforge {counts[0]}, python-pptx {counts[1]}, expected {deck.slides}"
    # Real-shaped decks know their first title; generated ones call slide N "Slide N: status report".
    marker = getattr(deck, "first_title", f"Slide {deck.slides}: status report")
    if marker not in ours or marker not in theirs:
        return f"{marker!r} missing from deckforge's or python-pptx's text"
    return None


def report_generated(sizes, cache_dir: Path | None, repeat: int) -> None:
    paths = ensure_decks(sizes, cache_dir)
    timings = time_corpus(generated_corpus(paths), deckforge_text, python_pptx_text, read_whole_deck, repeat,
                          MIN_SECONDS)
    header = (f"{'slides':>7} {'size KiB':>9} {'deckforge ms':>13} {'python-pptx ms':>15} {'ratio':>7} "
              f"{'deckforge peak MiB':>19} {'python-pptx peak MiB':>21}")
    print(header)
    print("-" * len(header))
    for t in timings:
        path = paths[t.slides]
        df_peak, pp_peak = measure_peak("deckforge", path), measure_peak("python-pptx", path)
        print(f"{t.slides:>7} {path.stat().st_size // 1024:>9} {t.ours * 1000:>13.2f} {t.theirs * 1000:>15.2f} "
              f"{t.theirs / t.ours:>6.1f}x {_mib(df_peak):>19} {_mib(pp_peak):>21}")
    print("\n".join(ratio_report("generated decks", timings)))


def report_real(cache_dir: Path | None, repeat: int, per_deck: bool, baseline: dict[str, int]) -> None:
    decks = ensure_real_decks(cache_dir)
    print(f"\nreal-shaped decks: {summary(decks)}")
    timings = time_corpus(decks, deckforge_text, python_pptx_text, read_whole_deck, repeat, MIN_SECONDS)
    if per_deck:
        print("\n".join(per_deck_rows(timings)))
    print("\n".join(ratio_report("real-shaped decks, open + text", timings)))

    # The largest packages, and the deck with the heaviest slide.
    chosen = sorted(decks, key=lambda d: d.uncompressed_bytes, reverse=True)[:MEMORY_DECKS]
    heaviest = max(decks, key=lambda d: d.largest_slide_bytes)
    chosen += [heaviest] if heaviest not in chosen else []
    print(f"peak RSS of a fresh interpreter opening one deck (import only: {_mib(baseline['deckforge'])} MiB), "
          "budget 1.5 x uncompressed + 30 MiB")
    header = (f"{'deck':<22} {'uncompressed MiB':>17} {'budget MiB':>11} {'peak MiB':>9} {'':>6} "
              f"{'peak - import':>14} {'':>6}")
    print(header)
    print("-" * len(header))
    for deck in chosen:
        peak = measure_peak("deckforge-open", deck.path)
        growth = peak - baseline["deckforge"]
        budget = int(1.5 * deck.uncompressed_bytes / 1024) + 30 * 1024
        print(f"{deck.name:<22} {deck.uncompressed_bytes / 1024 / 1024:>17.1f} {_mib(budget):>11} "
              f"{_mib(peak):>9} {_within(peak, budget):>6} {_mib(growth):>14} {_within(growth, budget):>6}")


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", choices=("both", "generated", "real"), default="both")
    parser.add_argument("--sizes", type=int, nargs="+", default=list(DEFAULT_SIZES),
                        help="slide counts of the generated decks")
    parser.add_argument("--repeat", type=int, default=5, help="timed runs per library and deck (best is kept)")
    parser.add_argument("--per-deck", action="store_true", help="print every real-shaped deck's times")
    parser.add_argument("--cache-dir", type=Path, default=None)
    parser.add_argument("--child", nargs="+", metavar=("LIBRARY", "DECK"), help=argparse.SUPPRESS)
    args = parser.parse_args(argv)
    if args.child:
        return child_main(args.child[0], args.child[1] if len(args.child) > 1 else None)

    import deckforge
    import pptx

    print(f"deckforge {deckforge.__version__}, python-pptx {pptx.__version__}, best of {args.repeat}")
    print("time: deckforge open + to_text(); python-pptx open + every shape's text (tables, groups, notes)")
    baseline = {lib: measure_peak(lib, None) for lib in ("deckforge", "python-pptx")}
    print(f"peak RSS after import only: deckforge {_mib(baseline['deckforge'])} MiB, "
          f"python-pptx {_mib(baseline['python-pptx'])} MiB")
    if args.corpus in ("both", "generated"):
        report_generated(args.sizes, args.cache_dir, args.repeat)
    if args.corpus in ("both", "real"):
        report_real(args.cache_dir, args.repeat, args.per_deck, baseline)
    return 0


if __name__ == "__main__":
    sys.exit(main())
