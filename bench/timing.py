"""Best-of-N timing, and the figures the reader benchmarks draw from per-deck
timings of deckforge and python-pptx over a corpus: the aggregate ratio
(python-pptx's total time over ours), the ratio at the median one-slide deck
(median of each tool's one-slide times, then their ratio) and the aggregate
ratio per category.  Ratios above 1 mean deckforge is faster."""

from __future__ import annotations

import gc
import statistics
import time
from dataclasses import dataclass
from pathlib import Path


def best_time(fn, repeat: int, min_seconds: float = 0.0) -> tuple[float, object]:
    """Best of `repeat` timed calls of `fn`, and the last call's result.  With
    `min_seconds`, quick calls are repeated until that much time has been
    spent (up to 20 times `repeat`), so that sub-millisecond timings are the
    best of enough runs to see past a busy machine."""
    best, spent, runs = float("inf"), 0.0, 0
    result = None
    while runs < repeat or (spent < min_seconds and runs < 20 * repeat):
        result = None
        gc.collect()
        start = time.perf_counter()
        result = fn()
        elapsed = time.perf_counter() - start
        best, spent, runs = min(best, elapsed), spent + elapsed, runs + 1
    return best, result


@dataclass(frozen=True)
class DeckTiming:
    name: str
    category: str
    slides: int
    ours: float    # deckforge, best time in seconds
    theirs: float  # python-pptx, best time in seconds


def _ratio(theirs: float, ours: float) -> float:
    return theirs / ours if ours > 0 else float("inf")


def _duration(seconds: float) -> str:
    return f"{seconds * 1e6:.0f} µs" if seconds < 0.01 else f"{seconds * 1000:.1f} ms"


def ratio_report(label: str, timings: list[DeckTiming]) -> list[str]:
    ours, theirs = sum(t.ours for t in timings), sum(t.theirs for t in timings)
    lines = [f"{label}: {len(timings)} decks, aggregate {_ratio(theirs, ours):.1f}x "
             f"(deckforge {_duration(ours)}, python-pptx {_duration(theirs)} in all)"]
    one_slide = [t for t in timings if t.slides == 1]
    if one_slide:
        ours_median = statistics.median(t.ours for t in one_slide)
        theirs_median = statistics.median(t.theirs for t in one_slide)
        lines.append(f"  median one-slide deck ({len(one_slide)} decks): deckforge {_duration(ours_median)}, "
                     f"python-pptx {_duration(theirs_median)}, ratio {_ratio(theirs_median, ours_median):.1f}x")
    categories = list(dict.fromkeys(t.category for t in timings))
    if len(categories) > 1:
        for category in categories:
            group = [t for t in timings if t.category == category]
            ours_c, theirs_c = sum(t.ours for t in group), sum(t.theirs for t in group)
            per_deck = statistics.median(_ratio(t.theirs, t.ours) for t in group)
            lines.append(f"  {category:<10} {len(group):>3} decks: aggregate {_ratio(theirs_c, ours_c):5.1f}x, "
                         f"median per deck {per_deck:5.1f}x (deckforge {_duration(ours_c)}, "
                         f"python-pptx {_duration(theirs_c)})")
    return lines


def per_deck_rows(timings: list[DeckTiming]) -> list[str]:
    header = f"{'deck':<22} {'category':<10} {'slides':>6} {'deckforge':>11} {'python-pptx':>12} {'ratio':>7}"
    rows = [header, "-" * len(header)]
    for t in timings:
        rows.append(f"{t.name:<22} {t.category:<10} {t.slides:>6} {_duration(t.ours):>11} {_duration(t.theirs):>12} "
                    f"{_ratio(t.theirs, t.ours):>6.1f}x")
    return rows


def time_corpus(decks, ours, theirs, check, repeat: int, min_seconds: float) -> list[DeckTiming]:
    """Time `ours(path)` and `theirs(path)` on every deck (objects with path,
    name, category and slides).  `check(deck, our_result, their_result)`
    returns what is wrong with the results, or None: a tool that did not
    read the whole deck must not be timed."""
    timings = []
    for deck in decks:
        ours_time, ours_result = best_time(lambda: ours(deck.path), repeat, min_seconds)
        theirs_time, theirs_result = best_time(lambda: theirs(deck.path), repeat, min_seconds)
        problem = check(deck, ours_result, theirs_result)
        if problem:
            raise SystemExit(f"{deck.path}: {problem}")
        timings.append(DeckTiming(deck.name, deck.category, deck.slides, ours_time, theirs_time))
    return timings


@dataclass(frozen=True)
class GeneratedDeck:
    """One of make_decks.py's uniform decks as a member of a timed corpus."""
    path: Path
    slides: int
    category: str = "generated"

    @property
    def name(self) -> str:
        return f"generated-{self.slides}"


def generated_corpus(paths: dict[int, Path]) -> list[GeneratedDeck]:
    return [GeneratedDeck(path, slides) for slides, path in paths.items()]
