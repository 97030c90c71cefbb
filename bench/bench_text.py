"""Time text extraction with deckforge against python-pptx.

For each deck size, deckforge opens the file and calls `to_text()`; python-pptx
opens the same file and reads the text of every shape, table cells and group
members included.  Each is run several times and the best wall-clock time is
kept; the ratio is python-pptx / deckforge (above 1 means deckforge is
faster).  Peak memory is measured separately: each library does the same work
once in a fresh interpreter, which reports its peak resident set size; an
interpreter that only imports the library gives the baseline.  Decks come from
make_decks.py and are generated on first use.

Usage: python bench/bench_text.py [--sizes 100 1000] [--repeat 5] [--cache-dir DIR]
"""

from __future__ import annotations

import argparse
import json
import resource
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from bench_open import best_time  # noqa: E402
from make_decks import ensure_decks  # noqa: E402

DEFAULT_SIZES = (100, 1000)


def deckforge_text(path: Path) -> str:
    import deckforge

    return deckforge.open(path).to_text()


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


WORKERS = {"deckforge": deckforge_text, "python-pptx": python_pptx_text}
IMPORTS = {"deckforge": "deckforge", "python-pptx": "pptx"}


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


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=list(DEFAULT_SIZES))
    parser.add_argument("--repeat", type=int, default=5, help="timed runs per library and deck (best is kept)")
    parser.add_argument("--cache-dir", type=Path, default=None)
    parser.add_argument("--child", nargs="+", metavar=("LIBRARY", "DECK"), help=argparse.SUPPRESS)
    args = parser.parse_args(argv)
    if args.child:
        return child_main(args.child[0], args.child[1] if len(args.child) > 1 else None)

    import deckforge
    import pptx

    decks = ensure_decks(args.sizes, args.cache_dir)

    print(f"deckforge {deckforge.__version__}, python-pptx {pptx.__version__}, best of {args.repeat}")
    print("time: deckforge open + to_text(); python-pptx open + every shape's text (tables, groups, notes)")
    baseline = {lib: measure_peak(lib, None) for lib in WORKERS}
    print(f"peak RSS after import only: deckforge {_mib(baseline['deckforge'])} MiB, "
          f"python-pptx {_mib(baseline['python-pptx'])} MiB")
    header = (f"{'slides':>7} {'size KiB':>9} {'deckforge ms':>13} {'python-pptx ms':>15} {'ratio':>7} "
              f"{'deckforge peak MiB':>19} {'python-pptx peak MiB':>21}")
    print(header)
    print("-" * len(header))
    for n, path in decks.items():
        df_time, df_text = best_time(lambda: deckforge_text(path), args.repeat)
        pp_time, pp_text = best_time(lambda: python_pptx_text(path), args.repeat)
        # Both must have read the whole deck, or the timing compares nothing.
        if df_text.count("--- slide ") != n or pp_text.count("--- slide ") != n:
            print(f"slide count mismatch for {path}", file=sys.stderr)
            return 1
        if f"Slide {n}: status report" not in df_text or f"Slide {n}: status report" not in pp_text:
            print(f"last slide's title missing for {path}", file=sys.stderr)
            return 1
        df_peak = measure_peak("deckforge", path)
        pp_peak = measure_peak("python-pptx", path)
        ratio = pp_time / df_time if df_time > 0 else float("inf")
        size_kib = path.stat().st_size // 1024
        print(f"{n:>7} {size_kib:>9} {df_time * 1000:>13.2f} {pp_time * 1000:>15.2f} {ratio:>6.1f}x "
              f"{_mib(df_peak):>19} {_mib(pp_peak):>21}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
