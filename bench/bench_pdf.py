"""Times the PDF library against pikepdf on the same large generated files.

Builds pdfinspect in release mode, generates PDFs of 10,000 objects with
pikepdf (once with a classic cross-reference table, once with object streams
and a cross-reference stream), then in one run compares opening the file
and loading every object, and a full save without compression.
"""

from __future__ import annotations

import argparse
import json
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pikepdf

ROOT = Path(__file__).resolve().parent.parent
CACHE = ROOT / "bench" / ".decks"


def build_pdfinspect() -> Path:
    build = ROOT / "build" / "bench-release"
    subprocess.run(
        ["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
         "-DDECKFORGE_BUILD_MODULE=OFF", "-DDECKFORGE_BUILD_TOOLS=ON"],
        check=True, stdout=subprocess.DEVNULL,
    )
    subprocess.run(["cmake", "--build", str(build), "--target", "pdfinspect"], check=True, stdout=subprocess.DEVNULL)
    return build / "pdf-core" / "pdfinspect"


def make_pdf(path: Path, objects: int, object_streams: bool) -> None:
    pdf = pikepdf.new()
    pdf.add_blank_page(page_size=(612, 792))
    holder = pikepdf.Array()
    for i in range(objects):
        item = pikepdf.Dictionary(Index=i, Name=pikepdf.Name("/Item"), Values=pikepdf.Array([i, i * 0.5, "text"]))
        holder.append(pdf.make_indirect(item))
    pdf.Root.Items = pdf.make_indirect(holder)
    mode = pikepdf.ObjectStreamMode.generate if object_streams else pikepdf.ObjectStreamMode.disable
    pdf.save(path, object_stream_mode=mode, deterministic_id=True)


def best(fn, repeat: int) -> float:
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times)


def pikepdf_open_load(path: Path) -> None:
    with pikepdf.open(path) as pdf:
        for obj in pdf.objects:
            if isinstance(obj, pikepdf.Dictionary):
                obj.keys()


def pikepdf_save(path: Path, out: Path) -> None:
    with pikepdf.open(path) as pdf:
        for obj in pdf.objects:
            pass
        start = time.perf_counter()
        pdf.save(out, compress_streams=False, object_stream_mode=pikepdf.ObjectStreamMode.disable)
        pikepdf_save.elapsed = time.perf_counter() - start


def main(argv: list[str] | None = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--objects", type=int, default=10_000)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args(argv)

    tool = build_pdfinspect()
    CACHE.mkdir(parents=True, exist_ok=True)
    print(f"pikepdf {pikepdf.__version__}, best of {args.repeat}, {args.objects} objects")
    print(f"{'file':<16}{'ours open+load':>16}{'pikepdf':>10}{'ratio':>8}{'ours save':>12}{'pikepdf':>10}{'ratio':>8}")
    for object_streams in (False, True):
        name = "objstm" if object_streams else "table"
        path = CACHE / f"pdf-{args.objects}-{name}.pdf"
        if not path.exists():
            make_pdf(path, args.objects, object_streams)
        report = json.loads(subprocess.run([str(tool), str(path), "--bench", str(args.repeat)],
                                           check=True, capture_output=True, text=True).stdout)
        ours_open = report["timing"]["open_load_ms"] / 1000
        ours_save = report["timing"]["save_ms"] / 1000
        theirs_open = best(lambda: pikepdf_open_load(path), args.repeat)
        with tempfile.TemporaryDirectory() as scratch:
            saves = []
            for _ in range(args.repeat):
                pikepdf_save(path, Path(scratch) / "out.pdf")
                saves.append(pikepdf_save.elapsed)
        theirs_save = min(saves)
        print(f"{name:<16}{ours_open * 1000:>14.2f}ms{theirs_open * 1000:>8.2f}ms{theirs_open / ours_open:>7.1f}x"
              f"{ours_save * 1000:>10.2f}ms{theirs_save * 1000:>8.2f}ms{theirs_save / ours_save:>7.1f}x")
    return 0


if __name__ == "__main__":
    sys.exit(main())
