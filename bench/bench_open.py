"""Time opening decks with deckforge against python-pptx.

For each deck size, both `deckforge.open(path)` and `pptx.Presentation(path)`
open the same file several times; the best wall-clock time of each is kept and
printed with the ratio python-pptx / deckforge (above 1 means deckforge is
faster).  Decks come from make_decks.py and are generated on first use.

Usage: python bench/bench_open.py [--sizes 10 100 1000] [--repeat 5] [--cache-dir DIR]
"""

from __future__ import annotations

import argparse
import gc
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from make_decks import DEFAULT_SIZES, ensure_decks  # noqa: E402


def best_time(fn, repeat: int) -> tuple[float, object]:
    """Best of `repeat` timed calls of `fn`, and the last call's result."""
    best = float("inf")
    result = None
    for _ in range(repeat):
        result = None
        gc.collect()
        start = time.perf_counter()
        result = fn()
        best = min(best, time.perf_counter() - start)
    return best, result


def _ms(seconds: float) -> str:
    return f"{seconds * 1000:.2f}"


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=list(DEFAULT_SIZES))
    parser.add_argument("--repeat", type=int, default=5, help="timed runs per library and deck (best is kept)")
    parser.add_argument("--cache-dir", type=Path, default=None)
    args = parser.parse_args(argv)

    import deckforge
    import pptx

    decks = ensure_decks(args.sizes, args.cache_dir)

    print(f"deckforge {deckforge.__version__}, python-pptx {pptx.__version__}, best of {args.repeat}")
    header = f"{'slides':>7} {'size KiB':>9} {'deckforge ms':>13} {'python-pptx ms':>15} {'ratio':>7}"
    print(header)
    print("-" * len(header))
    for n, path in decks.items():
        df_time, df_prs = best_time(lambda: deckforge.open(path), args.repeat)
        pp_time, pp_prs = best_time(lambda: pptx.Presentation(str(path)), args.repeat)
        # Both must have read the same deck, or the timing compares nothing.
        if df_prs.slide_count != len(pp_prs.slides) or df_prs.slide_count != n:
            print(f"slide count mismatch for {path}: deckforge {df_prs.slide_count}, "
                  f"python-pptx {len(pp_prs.slides)}", file=sys.stderr)
            return 1
        ratio = pp_time / df_time if df_time > 0 else float("inf")
        size_kib = path.stat().st_size // 1024
        print(f"{n:>7} {size_kib:>9} {_ms(df_time):>13} {_ms(pp_time):>15} {ratio:>6.1f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
