"""Time opening decks with deckforge against python-pptx.

`deckforge.open(path)` and `pptx.Presentation(path)` open the same files in
the same run, on two corpora:

* generated: make_decks.py's uniform decks of 1, 10, 100 and 1,000 slides,
  one row each;
* real-shaped: make_real_decks.py's decks shaped like real ones (mostly one
  to five slides, full templates, large pictures, a few heavy slides).

Each deck is opened several times by each library and the best wall-clock
time is kept (quick decks are repeated for at least 0.2 s).  For each corpus
the aggregate ratio python-pptx / deckforge, the ratio at the median
one-slide deck and, for the real-shaped corpus, the ratio per category are
printed (above 1 means deckforge is faster).  Decks are generated on first
use.

Usage: python bench/bench_open.py [--corpus both|generated|real] [--sizes 1 10 100 1000]
                                  [--repeat 5] [--per-deck] [--cache-dir DIR]
"""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from make_decks import ensure_decks  # noqa: E402
from make_real_decks import ensure_real_decks, summary  # noqa: E402
# best_time stays importable from here for the other benchmarks.
from timing import best_time, generated_corpus, per_deck_rows, ratio_report, time_corpus  # noqa: E402, F401

DEFAULT_SIZES = (1, 10, 100, 1000)
# Sub-millisecond opens are repeated for at least this long.
MIN_SECONDS = 0.2


def deckforge_open(path: Path):
    import deckforge

    return deckforge.open(path)


def python_pptx_open(path: Path):
    import pptx

    return pptx.Presentation(str(path))


def same_slide_count(deck, ours, theirs) -> str | None:
    if ours.slide_count != len(theirs.slides) or ours.slide_count != deck.slides:
        return f"slide count: deckforge {ours.slide_count}, python-pptx {len(theirs.slides)}, expected {deck.slides}"
    return None


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", choices=("both", "generated", "real"), default="both")
    parser.add_argument("--sizes", type=int, nargs="+", default=list(DEFAULT_SIZES),
                        help="slide counts of the generated decks")
    parser.add_argument("--repeat", type=int, default=5, help="timed runs per library and deck (best is kept)")
    parser.add_argument("--per-deck", action="store_true", help="print every real-shaped deck's times")
    parser.add_argument("--cache-dir", type=Path, default=None)
    args = parser.parse_args(argv)

    import deckforge
    import pptx

    print(f"deckforge {deckforge.__version__}, python-pptx {pptx.__version__}, best of {args.repeat}")
    if args.corpus in ("both", "generated"):
        paths = ensure_decks(args.sizes, args.cache_dir)
        timings = time_corpus(generated_corpus(paths), deckforge_open, python_pptx_open, same_slide_count,
                              args.repeat, MIN_SECONDS)
        header = f"{'slides':>7} {'size KiB':>9} {'deckforge ms':>13} {'python-pptx ms':>15} {'ratio':>7}"
        print(header)
        print("-" * len(header))
        for t in timings:
            size_kib = paths[t.slides].stat().st_size // 1024
            print(f"{t.slides:>7} {size_kib:>9} {t.ours * 1000:>13.2f} {t.theirs * 1000:>15.2f} "
                  f"{t.theirs / t.ours:>6.1f}x")
        print("\n".join(ratio_report("generated decks", timings)))
    if args.corpus in ("both", "real"):
        decks = ensure_real_decks(args.cache_dir)
        print(f"\nreal-shaped decks: {summary(decks)}")
        timings = time_corpus(decks, deckforge_open, python_pptx_open, same_slide_count, args.repeat, MIN_SECONDS)
        if args.per_deck:
            print("\n".join(per_deck_rows(timings)))
        print("\n".join(ratio_report("real-shaped decks, open", timings)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
