"""Time the batch converter on a folder of real-shaped decks against markitdown and LibreOffice.

The folder holds --decks decks (default 1,000): make_real_decks.py's 48
real-shaped decks taken in turn (hard links, each under its own name), in
eight sub-folders, two of them nested, so that the output tree mirrors them.
Walking the folder cycles through the corpus, so any 48 decks in a row are
the whole corpus once.  Built on first use under bench/.decks.

* To Markdown: `python -m deckforge convert FOLDER --to md` with --jobs 1
  and with one job per CPU, against the markitdown command, one process per
  deck, one at a time, as it converts one file per run.
* To PDF: `python -m deckforge convert FOLDER --to pdf` with one job per CPU
  against one LibreOffice process converting the decks given to it.
* Memory: the peak RSS (VmHWM) of a fresh interpreter running convert_many
  over the folder, after the first 100 decks and after the last, for both
  formats.

The peers are slow, so by default they convert a sample, the folder's first
--markitdown-sample / --soffice-sample decks (0: the whole folder), and their
rate over the sample is extrapolated to the folder; the output says which.
Times are wall clock, command start-up included, best of --repeat for every
tool.  Ratios are peer time / deckforge time: above 1 means deckforge is
faster.  Outputs go to a temporary folder, removed afterwards.

Usage: python bench/bench_convert.py [--decks 1000] [--repeat 3] [--markitdown-sample 48]
                                     [--soffice-sample 48] [--skip-peers] [--cache-dir DIR]
"""

from __future__ import annotations

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from bench_pdf_export import Soffice  # noqa: E402
from bench_text import peak_rss_kib  # noqa: E402
from make_decks import default_cache_dir  # noqa: E402
from make_real_decks import CORPUS_REVISION, ensure_real_decks  # noqa: E402

# Where the copies go: a team's share, more or less.
FOLDERS = ("board", "engineering/reviews", "engineering/roadmap", "finance", "hr", "marketing", "sales",
           "training")
# The memory checkpoints: after this many decks, and after the last one.
EARLY = 100
MIB = 1024


def deck_folder(count: int, cache_dir: Path | None) -> tuple[Path, list[Path], int]:
    """The folder of `count` decks, its decks in the order the converter
    walks them and the size of the corpus they come from; built when missing."""
    corpus = [deck.path for deck in ensure_real_decks(cache_dir)]
    root = (cache_dir or default_cache_dir()) / f"convert-{count}-r{CORPUS_REVISION}"
    relative = [Path(FOLDERS[i * len(FOLDERS) // count]) / f"{i:04d}-{corpus[i % len(corpus)].name}"
                for i in range(count)]
    if not root.exists():
        partial = root.with_name(root.name + ".partial")
        shutil.rmtree(partial, ignore_errors=True)
        for i, path in enumerate(relative):
            (partial / path).parent.mkdir(parents=True, exist_ok=True)
            try:
                os.link(corpus[i % len(corpus)], partial / path)
            except OSError:  # another file system, or no hard links
                shutil.copyfile(corpus[i % len(corpus)], partial / path)
        partial.rename(root)
    return root, [root / path for path in relative], len(corpus)


def best_of(repeat: int, run) -> float:
    """Best wall-clock time of `run(out)`, each run into an empty folder that
    is removed afterwards."""
    best = float("inf")
    for _ in range(repeat):
        out = Path(tempfile.mkdtemp(prefix="bench-convert-"))
        try:
            start = time.perf_counter()
            run(out)
            best = min(best, time.perf_counter() - start)
        finally:
            shutil.rmtree(out, ignore_errors=True)
    return best


def deckforge_run(folder: Path, decks: list[Path], to: str, jobs: int):
    def run(out: Path) -> None:
        subprocess.run([sys.executable, "-m", "deckforge", "convert", str(folder), "--to", to, "-o", str(out),
                        "--jobs", str(jobs)], check=True, capture_output=True)
        # Every deck converted, each to its mirrored place.
        expected = {path.relative_to(folder).with_suffix(f".{to}") for path in decks}
        written = {path.relative_to(out) for path in out.rglob(f"*.{to}")}
        if written != expected:
            raise RuntimeError(f"deckforge wrote {len(written)} files, expected {len(expected)} in the same tree")

    return run


def markitdown_run(executable: str, decks: list[Path]):
    def run(out: Path) -> None:
        for deck in decks:
            target = out / f"{deck.stem}.md"
            subprocess.run([executable, str(deck), "-o", str(target)], check=True, capture_output=True)
            if target.stat().st_size == 0:
                raise RuntimeError(f"markitdown wrote nothing for {deck}")

    return run


def soffice_seconds(executable: str, decks: list[Path], repeat: int) -> float:
    with tempfile.TemporaryDirectory(prefix="bench-convert-soffice-") as work:
        soffice = Soffice(executable, Path(work))
        soffice.convert(decks[0])  # creates the profile, untimed
        return best_of(repeat, lambda _out: soffice.convert(*decks))


def peak_memory(folder: Path, to: str, jobs: int) -> dict[str, int]:
    """VmHWM in KiB of a fresh interpreter: after import, after EARLY decks
    and after the whole folder."""
    with tempfile.TemporaryDirectory(prefix="bench-convert-memory-") as out:
        result = subprocess.run([sys.executable, __file__, "--child", to, str(folder), out, str(jobs)],
                                check=True, capture_output=True, text=True)
    return json.loads(result.stdout)


def child_main(to: str, folder: str, out: str, jobs: str) -> int:
    import deckforge

    peaks = {"import": peak_rss_kib()}
    done = 0
    for record in deckforge.convert_many([folder], to, out, int(jobs)):
        if record["status"] != "converted":
            raise RuntimeError(f"{record['input']}: {record['error']}")
        done += 1
        if done == EARLY:
            peaks["early"] = peak_rss_kib()
    peaks["all"] = peak_rss_kib()
    peaks["decks"] = done
    print(json.dumps(peaks))
    return 0


def sample(decks: list[Path], size: int) -> list[Path]:
    return decks[:size] if size > 0 else decks


def rate_row(label: str, decks: int, total: int, seconds: float) -> str:
    note = "" if decks == total else f"sample of {decks}, extrapolated to {total}"
    return f"{label:<42} {decks:>6} {seconds:>9.2f} {decks / seconds:>9.1f} {total * seconds / decks:>11.1f}  {note}"


def ratio_row(label: str, ours: float, theirs: float, goal: float | None = None) -> str:
    """`ours` and `theirs` are decks per second."""
    goal_text = f"  (goal {goal:g}x)" if goal else ""
    return f"  {label:<60} {ours / theirs:>7.1f}x{goal_text}"


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--decks", type=int, default=1000, help="decks in the folder")
    parser.add_argument("--repeat", type=int, default=3, help="timed runs per tool (best is kept)")
    parser.add_argument("--markitdown-sample", type=int, default=48, metavar="N",
                        help="decks markitdown converts (0: the whole folder)")
    parser.add_argument("--soffice-sample", type=int, default=48, metavar="N",
                        help="decks LibreOffice converts (0: the whole folder)")
    parser.add_argument("--skip-peers", action="store_true", help="time deckforge only")
    parser.add_argument("--cache-dir", type=Path, default=None)
    parser.add_argument("--child", nargs=4, metavar=("TO", "FOLDER", "OUT", "JOBS"), help=argparse.SUPPRESS)
    args = parser.parse_args(argv)
    if args.child:
        return child_main(*args.child)

    import deckforge

    cpus = os.cpu_count() or 1
    folder, decks, corpus_size = deck_folder(args.decks, args.cache_dir)
    n = len(decks)
    load = os.getloadavg()
    print(f"deckforge {deckforge.__version__}: {n} decks (the {corpus_size} real-shaped decks in turn, {len(FOLDERS)} "
          f"sub-folders), {cpus} CPUs, best of {args.repeat}, load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
    header = f"{'':<42} {'decks':>6} {'seconds':>9} {'decks/s':>9} {'folder s':>11}"
    print(header)
    print("-" * len(header))

    rates: dict[str, float] = {}

    def timed(key: str, label: str, seconds: float, done: int) -> None:
        rates[key] = done / seconds
        print(rate_row(label, done, n, seconds), flush=True)

    for jobs in sorted({1, cpus}):
        timed(f"md{jobs}", f"to md: deckforge --jobs {jobs}",
              best_of(args.repeat, deckforge_run(folder, decks, "md", jobs)), n)
    markitdown = shutil.which("markitdown", path=str(Path(sys.executable).parent)) or shutil.which("markitdown")
    if not args.skip_peers and markitdown:
        chosen = sample(decks, args.markitdown_sample)
        timed("markitdown", "to md: markitdown, one process per deck",
              best_of(args.repeat, markitdown_run(markitdown, chosen)), len(chosen))
    timed("pdf", f"to pdf: deckforge --jobs {cpus}", best_of(args.repeat, deckforge_run(folder, decks, "pdf", cpus)), n)
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not args.skip_peers and soffice:
        chosen = sample(decks, args.soffice_sample)
        timed("soffice", "to pdf: one soffice process", soffice_seconds(soffice, chosen, args.repeat), len(chosen))

    print()
    if cpus > 1:
        print(ratio_row(f"md scaling, --jobs {cpus} / --jobs 1 ({cpus} CPUs)", rates[f"md{cpus}"], rates["md1"]))
    if "markitdown" in rates:
        print(ratio_row("md, deckforge --jobs 1 / markitdown", rates["md1"], rates["markitdown"], 100))
        if cpus > 1:
            print(ratio_row(f"md, deckforge --jobs {cpus} / markitdown", rates[f"md{cpus}"], rates["markitdown"]))
    if "soffice" in rates:
        print(ratio_row(f"pdf, deckforge --jobs {cpus} / soffice", rates["pdf"], rates["soffice"], 10))

    print(f"\npeak RSS (VmHWM) of a fresh interpreter running convert_many over the folder, --jobs {cpus}, MiB")
    header = f"{'':<6} {'import':>8} {f'{EARLY} decks':>11} {f'{n} decks':>11} {'growth':>8}"
    print(header)
    print("-" * len(header))
    for to in ("md", "pdf"):
        peaks = peak_memory(folder, to, cpus)
        early = peaks.get("early", peaks["all"])
        print(f"{to:<6} {peaks['import'] / MIB:>8.1f} {early / MIB:>11.1f} {peaks['all'] / MIB:>11.1f} "
              f"{(peaks['all'] - early) / MIB:>8.1f}")
    load = os.getloadavg()
    print(f"\nload average at the end: {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
