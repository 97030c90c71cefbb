"""Time the PDF export against LibreOffice Impress converting the same decks.

Three comparisons, all in one run on the same machine:

* per deck: `Presentation.to_pdf` (deck opened beforehand, best of --repeat)
  against one `soffice --headless --convert-to pdf` process per deck;
* whole folder: our exports of every deck in a row against one soffice
  process converting the whole folder;
* per slide after set-up: (time of the largest deck - time of a 1-slide
  deck) / (N - 1) for both, which leaves out our font set-up and
  LibreOffice's start-up;

the peak resident memory of a process doing one export (a fresh
interpreter for us, soffice and its children for LibreOffice), with our
export's own share set against its budget (the deck's uncompressed size plus
its decoded images plus 60 MiB); and where our export spends its time, phase
by phase (the native exportprofile tool, built in release mode).
Ratios are LibreOffice / deckforge: above 1 means deckforge is faster.
Decks come from make_decks.py.

Usage: python bench/bench_pdf_export.py [--sizes 10 100] [--repeat 3] [--cache-dir DIR]
"""

from __future__ import annotations

import argparse
import gc
import json
import shutil
import subprocess
import sys
import tempfile
import time
import warnings
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from make_decks import ensure_decks  # noqa: E402
from native_tools import build_tools  # noqa: E402

DEFAULT_SIZES = (10, 100)

# Prints the process's peak RSS and its RSS just before the export, in KiB.
# VmHWM starts afresh at exec, where ru_maxrss keeps the parent's peak.
_PEAK_OF_ONE_EXPORT = """
import sys, warnings
import deckforge

def status_kib(field):
    with open("/proc/self/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith(field + ":"))

deck = deckforge.open(sys.argv[1])
before = status_kib("VmRSS")
with warnings.catch_warnings():
    warnings.simplefilter("ignore")
    deck.to_pdf()
print(status_kib("VmHWM"), before)
"""

PHASES = ("font_setup", "layout", "subsetting", "images", "save")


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


def our_peak_kib(deck: Path) -> tuple[int, int]:
    """Peak RSS of a fresh interpreter exporting the deck, and its RSS just
    before the export."""
    result = subprocess.run([sys.executable, "-c", _PEAK_OF_ONE_EXPORT, str(deck)], check=True,
                            capture_output=True, text=True)
    peak, before = result.stdout.split()
    return int(peak), int(before)


def memory_budget_kib(deck: Path) -> int:
    """The deck's uncompressed size plus its decoded images (RGBA) plus 60 MiB."""
    import zipfile

    from PIL import Image

    total = 60 * 1024 * 1024
    with zipfile.ZipFile(deck) as package:
        for info in package.infolist():
            total += info.file_size
            if info.filename.startswith("ppt/media/"):
                try:
                    with Image.open(package.open(info)) as picture:
                        total += picture.width * picture.height * 4
                except Exception:  # not a raster image: counts by its size only
                    pass
    return total // 1024


def export_profile(tool: Path, deck: Path, repeat: int) -> dict:
    result = subprocess.run([str(tool), str(deck), str(repeat)], check=True, capture_output=True, text=True)
    return json.loads(result.stdout)


def print_profile(tool: Path, decks: dict[int, Path], repeat: int) -> None:
    print("where our export spends its time (fastest run, ms; per slide = all but font set-up / slides)")
    header = f"{'slides':>7} " + " ".join(f"{phase:>11}" for phase in PHASES) + f" {'per slide':>10}"
    print(header)
    print("-" * len(header))
    for n, path in decks.items():
        profile = export_profile(tool, path, repeat)
        phases = [profile[f"{phase}_ms"] for phase in PHASES]
        per_slide = sum(phases[1:]) / max(1, profile["slides"])
        print(f"{n:>7} " + " ".join(f"{value:>11.3f}" for value in phases) + f" {per_slide:>10.4f}")


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=list(DEFAULT_SIZES))
    parser.add_argument("--repeat", type=int, default=3, help="timed runs per tool and deck (best is kept)")
    parser.add_argument("--cache-dir", type=Path, default=None)
    parser.add_argument("--deck", type=Path, action="append", default=[],
                        help="also profile and measure this deck (repeatable)")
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
        header = (f"{'slides':>7} {'deckforge ms':>13} {'soffice ms':>11} {'ratio':>7} {'peak MiB ours':>14} "
                  f"{'soffice':>8} {'export MiB':>11} {'budget':>7}")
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
            (ours_peak, before_export), theirs_peak = our_peak_kib(path), soffice.peak_kib(path)
            print(f"{n:>7} {ours[n] * 1000:>13.1f} {theirs[n] * 1000:>11.1f} {theirs[n] / ours[n]:>6.1f}x "
                  f"{ours_peak / 1024:>14.1f} {theirs_peak / 1024:>8.1f} {(ours_peak - before_export) / 1024:>11.1f} "
                  f"{memory_budget_kib(path) / 1024:>7.0f}")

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

    print()
    tool = build_tools("exportprofile")["exportprofile"]
    print_profile(tool, {**decks, **{f"{path.name}": path for path in args.deck}}, args.repeat)
    for path in args.deck:
        peak, before_export = our_peak_kib(path)
        print(f"{path.name}: export {(peak - before_export) / 1024:.1f} MiB over {before_export / 1024:.1f} MiB "
              f"before it, budget {memory_budget_kib(path) / 1024:.0f} MiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
