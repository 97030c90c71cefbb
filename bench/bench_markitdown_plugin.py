"""Time markitdown on .pptx decks with its built-in converter against markitdown
with deckforge's plugin enabled.

Both run in this process over make_real_decks.py's real-shaped corpus
(generated on first use): `MarkItDown().convert(path)` and
`MarkItDown(enable_plugins=True).convert(path)`, so everything but the pptx
converter (file type detection, output clean-up) is the same work.  Each
deck is converted several times by each and the best wall-clock time is kept
(quick decks are repeated for at least 0.2 s).  Printed: decks per second
for each, over the whole corpus and per category, and the ratio plugin /
built-in (above 1 means the plugin is faster).  The plugin's output must be
deckforge's own rich Markdown and the built-in one must have reached the last
slide, or nothing is timed.

Usage: python bench/bench_markitdown_plugin.py [--repeat 3] [--cache-dir DIR]
"""

from __future__ import annotations

import argparse
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from bench_open import MIN_SECONDS  # noqa: E402
from make_real_decks import ensure_real_decks, summary  # noqa: E402
from timing import time_corpus  # noqa: E402


def checker():
    import deckforge

    def check(deck, plugin: str, builtin: str) -> str | None:
        if plugin != deckforge.open(deck.path).to_markdown(rich=True):
            return "the plugin's output is not deckforge's rich Markdown: did the plugin load?"
        if f"<!-- Slide number: {deck.slides} -->" not in builtin:
            return "markitdown's built-in converter did not reach the last slide"
        return None

    return check


def rate_line(label: str, timings) -> str:
    plugin, builtin = sum(t.ours for t in timings), sum(t.theirs for t in timings)
    n = len(timings)
    return (f"{label:<12} {n:>5} {n / builtin:>17.1f} {n / plugin:>15.1f} {builtin / plugin:>6.1f}x")


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=3, help="timed runs per converter and deck (best is kept)")
    parser.add_argument("--cache-dir", type=Path, default=None)
    args = parser.parse_args(argv)

    import markitdown
    from markitdown import MarkItDown

    import deckforge

    decks = ensure_real_decks(args.cache_dir)
    print(f"markitdown {markitdown.__version__}, deckforge {deckforge.__version__}, best of {args.repeat}")
    print(f"real-shaped decks: {summary(decks)}")
    builtin, plugin = MarkItDown(), MarkItDown(enable_plugins=True)
    timings = time_corpus(decks, lambda path: plugin.convert(path).markdown,
                          lambda path: builtin.convert(path).markdown, checker(), args.repeat, MIN_SECONDS)

    header = f"{'category':<12} {'count':>5} {'built-in decks/s':>17} {'plugin decks/s':>15} {'ratio':>7}"
    print(header)
    print("-" * len(header))
    print(rate_line("all", timings))
    for category in dict.fromkeys(t.category for t in timings):
        print(rate_line(category, [t for t in timings if t.category == category]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
