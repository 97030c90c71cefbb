"""Time the PDF export of the objects corpus's constructs against LibreOffice.

Two measurements, both tools in the same run on the same decks
(make_real_decks.py generates them into the objects corpus's folder, under
timing/):

* per slide, by kind of slide: Latin text, CJK text (Japanese and Chinese),
  Arabic right-to-left text, and charts (a clustered column chart and a
  line chart on a date axis a slide); for each kind a deck of one slide and
  a deck of --slides, and the time per slide after set-up, (time of the
  long deck - time of the one-slide deck) / (slides - 1), which leaves out
  our font set-up and LibreOffice's start-up: ours with the deck opened
  beforehand, LibreOffice one soffice process per deck, both decks in turn
  for --rounds rounds and the fastest time of each kept (the start-up of
  soffice varies by some 0.3 s, more on a busy machine: hence the long
  decks and the rounds);
* stress decks of one slide: a line chart of 10,000 points and an EMF
  picture of 10^6 records, each with the time of one export (ours: open and
  export, best of --repeat; LibreOffice: one soffice process) and the peak
  resident memory of a fresh process doing it (ru_maxrss of a child, read
  through RUSAGE_CHILDREN in a process of its own; soffice with its
  children), set beside the same figures for the one-slide Latin deck.

Ratios are LibreOffice / deckforge: above 1 means deckforge is faster or
smaller.  Our export's warnings on the stress decks are listed, since a
construct dropped is quickly exported.

Usage: python bench/bench_objects.py [--slides 40] [--repeat 3] [--rounds 5] [--kinds latin cjk arabic chart]
                                     [--no-stress] [--json FILE] [--cache-dir DIR]
"""

from __future__ import annotations

import argparse
import json
import math
import shutil
import subprocess
import sys
import tempfile
import time
import warnings
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from bench_pdf_export import Soffice  # noqa: E402
from make_real_decks import ensure_objects_timing_decks  # noqa: E402
from real_decks.objects_plan import CHART_POINTS, EMF_RECORDS, SPEED_KINDS  # noqa: E402

STRESS = {"stress-chart-10000-points": f"line chart of {CHART_POINTS:,} points",
          "stress-emf-1e6-records": f"EMF picture of {EMF_RECORDS:,} records"}

# Runs in a process of its own: starts a child with the command given and
# prints the child's peak RSS in KiB.  A fresh parent per measurement, as
# RUSAGE_CHILDREN keeps the largest child it ever waited for.
_PEAK_OF_CHILD = """
import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True, capture_output=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
"""

_ONE_EXPORT = """
import sys, warnings
import deckforge
warnings.simplefilter("ignore")
deckforge.open(sys.argv[1]).to_pdf()
"""


def peak_kib(command: list[str]) -> int:
    result = subprocess.run([sys.executable, "-c", _PEAK_OF_CHILD, *command], check=True, capture_output=True,
                            text=True)
    return int(result.stdout.strip())


def best(fn, repeat: int) -> float:
    fastest = math.inf
    for _ in range(repeat):
        start = time.perf_counter()
        fn()
        fastest = min(fastest, time.perf_counter() - start)
    return fastest


def soffice_command(soffice: Soffice, deck: Path) -> list[str]:
    return [soffice.executable, f"-env:UserInstallation=file://{soffice.profile}", "--headless", "--convert-to",
            "pdf", "--outdir", str(soffice.out), str(deck)]


def per_slide(decks: dict[str, Path], kinds: list[str], slides: int, repeat: int, rounds: int,
              soffice: Soffice) -> dict:
    """Both tools on the one-slide and the long deck of each kind, in
    `rounds` interleaved rounds (so that a burst of load on a shared machine
    slows both decks alike), the fastest time of each kept."""
    import deckforge

    print(f"time per slide after set-up ({slides}-slide deck against the 1-slide deck; best of {rounds} rounds, "
          f"ours {repeat} exports a round, LibreOffice one soffice per deck)")
    header = (f"{'slides of':<10} {'ours 1':>9} {f'ours {slides}':>9} {'ours/slide':>11} {'LO 1':>8} "
              f"{f'LO {slides}':>8} {'LO/slide':>9} {'LO/ours':>8}")
    print(header)
    print("-" * len(header))
    report = {}
    for kind in kinds:
        paths = {1: decks[f"speed-{kind}-1"], slides: decks[f"speed-{kind}-{slides}"]}
        opened = {}
        for count, path in paths.items():
            opened[count] = deckforge.open(path)
            if opened[count].slide_count != count or not opened[count].to_pdf().startswith(b"%PDF-"):
                raise RuntimeError(f"{path}: expected {count} slides and a PDF")
            soffice.convert(path)  # warms the file cache, untimed
        ours = dict.fromkeys(paths, math.inf)
        theirs = dict.fromkeys(paths, math.inf)
        for _ in range(rounds):
            for count, path in paths.items():
                ours[count] = min(ours[count], best(opened[count].to_pdf, repeat))
                theirs[count] = min(theirs[count], best(lambda: soffice.convert(path), 1))
        ours_slide = (ours[slides] - ours[1]) / (slides - 1)
        theirs_slide = (theirs[slides] - theirs[1]) / (slides - 1)
        ratio = f"{theirs_slide / ours_slide:>7.0f}x" if ours_slide > 0 and theirs_slide > 0 else f"{'n/a':>8}"
        print(f"{kind:<10} {ours[1] * 1000:>7.1f}ms {ours[slides] * 1000:>7.1f}ms {ours_slide * 1000:>9.2f}ms "
              f"{theirs[1]:>7.2f}s {theirs[slides]:>7.2f}s {theirs_slide * 1000:>7.0f}ms {ratio}")
        report[kind] = {"deckforge_seconds": {str(k): v for k, v in ours.items()},
                        "libreoffice_seconds": {str(k): v for k, v in theirs.items()},
                        "deckforge_seconds_per_slide": ours_slide, "libreoffice_seconds_per_slide": theirs_slide}
    print("(a per-slide time at or below zero: the long deck costs no more than the noise of the short one)")
    return report


def stress(decks: dict[str, Path], repeat: int, soffice: Soffice) -> dict:
    import deckforge

    def export(path: Path) -> bytes:
        return deckforge.open(path).to_pdf()

    print("one-slide decks: time of one export (ours open and export, best of "
          f"{repeat}; LibreOffice one soffice) and peak RSS of a fresh process doing it")
    header = (f"{'deck':<34} {'ours':>9} {'LO':>8} {'LO/ours':>8} {'ours MiB':>9} {'LO MiB':>8} {'PDF KiB ours':>13} "
              f"{'LO':>7}")
    print(header)
    print("-" * len(header))
    report, notes = {}, {}
    for name in ("speed-latin-1", *STRESS):
        path = decks[name]
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            data = export(path)
        notes[name] = sorted({str(w.message) for w in caught})
        ours = best(lambda: export(path), repeat)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            ours_peak = peak_kib([sys.executable, "-c", _ONE_EXPORT, str(path)])
        # One soffice run gives both figures: its time (the probe's own
        # start-up, some 30 ms, is in it) and its peak.
        start = time.perf_counter()
        theirs_peak = peak_kib(soffice_command(soffice, path))
        theirs = time.perf_counter() - start
        theirs_bytes = (soffice.out / f"{path.stem}.pdf").stat().st_size
        label = STRESS.get(name, "Latin text slide (for reference)")
        print(f"{label:<34} {ours * 1000:>7.1f}ms {theirs:>7.2f}s {theirs / ours:>7.0f}x {ours_peak / 1024:>9.1f} "
              f"{theirs_peak / 1024:>8.1f} {len(data) / 1024:>13.1f} {theirs_bytes / 1024:>7.0f}")
        report[name] = {"deckforge_seconds": ours, "libreoffice_seconds": theirs, "deckforge_peak_kib": ours_peak,
                        "libreoffice_peak_kib": theirs_peak, "deckforge_pdf_bytes": len(data),
                        "libreoffice_pdf_bytes": theirs_bytes, "warnings": notes[name]}
    for name, messages in notes.items():
        for message in messages:
            print(f"  {name}: {message}")
    return report


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="\n".join(__doc__.splitlines()[2:]))
    parser.add_argument("--slides", type=int, default=40, help="slides of the long deck of each kind (default 40)")
    parser.add_argument("--repeat", type=int, default=3,
                        help="timed exports of ours per deck and round, the best is kept (default 3)")
    parser.add_argument("--rounds", type=int, default=5,
                        help="interleaved rounds of both tools on each kind's two decks (default 5)")
    parser.add_argument("--kinds", nargs="+", choices=tuple(SPEED_KINDS), default=list(SPEED_KINDS),
                        help="kinds of slide to time per slide (default all)")
    parser.add_argument("--no-stress", action="store_true", help="leave out the 10,000-point and 10^6-record decks")
    parser.add_argument("--json", type=Path, default=None, metavar="FILE", help="write the figures here")
    parser.add_argument("--cache-dir", type=Path, default=None, help="where the decks are generated and cached")
    args = parser.parse_args(argv)
    if args.slides < 2:
        parser.error("--slides must be 2 or more")

    executable = shutil.which("soffice") or shutil.which("libreoffice")
    if executable is None:
        print("soffice (LibreOffice Impress) is not installed; nothing to compare with", file=sys.stderr)
        return 1
    import deckforge

    decks = ensure_objects_timing_decks(args.slides, args.cache_dir)
    print(f"deckforge {deckforge.__version__} from {Path(deckforge.__file__).parent}, against {executable}")
    with tempfile.TemporaryDirectory(prefix="bench-objects-") as tmp, warnings.catch_warnings():
        warnings.simplefilter("ignore")
        soffice = Soffice(executable, Path(tmp))
        soffice.convert(decks["speed-latin-1"])  # creates the profile, untimed
        report = {"slides": args.slides, "rounds": args.rounds,
                  "per_slide": per_slide(decks, args.kinds, args.slides, args.repeat, args.rounds, soffice)}
        if not args.no_stress:
            print()
            report["stress"] = stress(decks, args.repeat, soffice)
    if args.json:
        args.json.parent.mkdir(parents=True, exist_ok=True)
        args.json.write_text(json.dumps({"deckforge": deckforge.__version__, **report}, indent=1,
                                        ensure_ascii=False) + "\n", encoding="utf-8")
        print(f"figures written to {args.json}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
