"""Time the PDF export against LibreOffice Impress converting the same decks.

Three comparisons, all in one run on the same machine:

* per deck: `Presentation.to_pdf` (deck opened beforehand, best of --repeat)
  against one `soffice --headless --convert-to pdf` process per deck;
* whole folder: our exports of every deck in a row against one soffice
  process converting the whole folder;
* per slide after set-up: (time of the largest deck - time of a 1-slide
  deck) / (N - 1) for both, which leaves out our font set-up and
  LibreOffice's start-up;

and the peak resident memory of a process doing one export (a fresh
interpreter for us, soffice and its children for LibreOffice).
Ratios are LibreOffice / deckforge: above 1 means deckforge is faster.
Decks come from make_decks.py.

Usage: python bench/bench_pdf_export.py [--sizes 10 100] [--repeat 3] [--cache-dir DIR]
"""

from __future__ import annotations

import argparse
import gc
import shutil
import subprocess
import sys
import tempfile
import time
import warnings
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from make_decks import ensure_decks  # noqa: E402

DEFAULT_SIZES = (10, 100)

_PEAK_OF_ONE_EXPORT = """
import resource, sys, warnings
import deckforge
deck = deckforge.open(sys.argv[1])
with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    deck.to_pdf()
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""


def best_time(fn, repeat: int) -> float:
    best = float("inf")
    for _ in range(repeat):
        gc.collect()
        start = time.perf_counter()
        fn()
        best = min(best, time.perf_counter() - start)
    return best


class Soffice:
    """Runs soffice with a private profile, created once so that its first-run
    set-up is not timed."""

    def __init__(self, executable: str, work: Path):
        self.executable = executable
        self.profile = work / "profile"
        self.out = work / "soffice-out"
        self.out.mkdir()

    def convert(self, *decks: Path) -> None:
        subprocess.run(
            [self.executable, f"-env:UserInstallation=file://{self.profile}", "--headless", "--convert-to", "pdf",
             "--outdir", str(self.out), *map(str, decks)],
            check=True, capture_output=True, timeout=3600,
        )
        for deck in decks:
            if not (self.out / f"{deck.stem}.pdf").exists():
                raise RuntimeError(f"soffice wrote no PDF for {deck}")

    def peak_kib(self, deck: Path) -> int:
        """Peak RSS of soffice and its children converting one deck, in a
        fresh process so that earlier runs do not count."""
        probe = (
            "import resource, subprocess, sys\n"
            "subprocess.run(sys.argv[1:], check=True, capture_output=True)\n"
            "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n"
        )
        command = [self.executable, f"-env:UserInstallation=file://{self.profile}", "--headless", "--convert-to",
                   "pdf", "--outdir", str(self.out), str(deck)]
        result = subprocess.run([sys.executable, "-c", probe, *command], check=True, capture_output=True, text=True)
        return int(result.stdout.strip())


def our_peak_kib(deck: Path) -> int:
    result = subprocess.run([sys.executable, "-c", _PEAK_OF_ONE_EXPORT, str(deck)], check=True,
                            capture_output=True, text=True)
    return int(result.stdout.strip())


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=list(DEFAULT_SIZES))
    parser.add_argument("--repeat", type=int, default=3, help="timed runs per tool and deck (best is kept)")
    parser.add_argument("--cache-dir", type=Path, default=None)
    args = parser.parse_args(argv)

    executable = shutil.which("soffice") or shutil.which("libreoffice")
    if executable is None:
        print("soffice (LibreOffice Impress) is not installed; nothing to compare with", file=sys.stderr)
        return 1

    import deckforge

    sizes = sorted(set(args.sizes) | {1})
    decks = ensure_decks(sizes, args.cache_dir)
    ours: dict[int, float] = {}
    theirs: dict[int, float] = {}
    with tempfile.TemporaryDirectory() as tmp, warnings.catch_warnings():
        warnings.simplefilter("ignore")
        soffice = Soffice(executable, Path(tmp))
        soffice.convert(decks[1])  # creates the profile

        print(f"deckforge {deckforge.__version__} against {executable}, best of {args.repeat}")
        header = f"{'slides':>7} {'deckforge ms':>13} {'soffice ms':>11} {'ratio':>7} {'peak MiB ours':>14} {'soffice':>8}"
        print(header)
        print("-" * len(header))
        for n, path in decks.items():
            deck = deckforge.open(path)
            # Both must have produced a document of the deck, or the timing compares nothing.
            if deck.slide_count != n or not deck.to_pdf().startswith(b"%PDF-"):
                print(f"{path}: expected {n} slides and a PDF", file=sys.stderr)
                return 1
            ours[n] = best_time(deck.to_pdf, args.repeat)
            theirs[n] = best_time(lambda: soffice.convert(path), args.repeat)
            ours_peak, theirs_peak = our_peak_kib(path), soffice.peak_kib(path)
            print(f"{n:>7} {ours[n] * 1000:>13.1f} {theirs[n] * 1000:>11.1f} {theirs[n] / ours[n]:>6.1f}x "
                  f"{ours_peak / 1024:>14.1f} {theirs_peak / 1024:>8.1f}")

        print()
        # From the largest deck only: soffice's start-up varies by more than a
        # small deck's whole conversion.
        n = sizes[-1]
        if n > 1:
            ours_slide = (ours[n] - ours[1]) / (n - 1)
            theirs_slide = (theirs[n] - theirs[1]) / (n - 1)
            ratio = theirs_slide / ours_slide if ours_slide > 0 else float("inf")
            print(f"per slide after set-up ({n}-slide deck against the 1-slide deck): deckforge "
                  f"{ours_slide * 1000:.3f} ms, soffice {theirs_slide * 1000:.2f} ms, ratio {ratio:.0f}x")

        paths = list(decks.values())
        folder_ours = best_time(lambda: [deckforge.open(p).to_pdf() for p in paths], args.repeat)
        folder_theirs = best_time(lambda: soffice.convert(*paths), args.repeat)
        print(f"whole folder ({len(paths)} decks, open included): deckforge {folder_ours * 1000:.1f} ms, "
              f"one soffice {folder_theirs * 1000:.1f} ms, ratio {folder_theirs / folder_ours:.1f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
