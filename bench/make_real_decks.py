"""Generate the benchmark corpus shaped like real decks.

Unlike make_decks.py's uniform decks, this corpus has the shape of decks met
in the wild: most have one to five slides (the median deck has one), every
deck carries a master with eleven or more layouts and its themes, about half
hold pictures of 0.5-4 MB (stored uncompressed in the ZIP, as PowerPoint
stores JPEG and PNG), a few have slides of 0.5-1.7 MB of XML (traced outlines
with thousands of points, groups, tables), and the text is in a dozen
scripts, with speaker notes on some slides.  Three producers write them:

* hand-assembled packages laid out as PowerPoint 2016 saves them (theme with
  full font and format schemes, notes master, presProps, viewProps,
  tableStyles, docProps with a thumbnail);
* LibreOffice Impress saving .pptx from generated flat ODF files (several
  masters, twelve layouts each); skipped when soffice is not installed;
* python-pptx on its default template.

Everything is generated locally from the plans in real_decks/plan.py, the
same on every run.  Decks are written to bench/.decks/real-r<revision>
(ignored by git; DECKFORGE_BENCH_CACHE or --cache-dir choose another folder)
and reused while they exist.

Usage: python bench/make_real_decks.py [--cache-dir DIR]
"""

from __future__ import annotations

import argparse
import statistics
import sys
import time
import zipfile
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from make_decks import default_cache_dir  # noqa: E402
from real_decks import impress, office_deck, python_pptx_decks  # noqa: E402
from real_decks.content import slide_contents  # noqa: E402
from real_decks.plan import IMPRESS, OFFICE, PYTHON_PPTX, DeckPlan, corpus  # noqa: E402

# Bump when the corpus changes so stale cached decks are not reused.
CORPUS_REVISION = 3

BUILDERS = {OFFICE: office_deck.build, PYTHON_PPTX: python_pptx_decks.build}


@dataclass(frozen=True)
class RealDeck:
    path: Path
    name: str
    producer: str
    category: str       # "tiny", "long", "pictures" or "heavy-xml"
    slides: int
    first_title: str    # both readers must find it, or they did not read the deck
    masters: int
    layouts: int
    themes: int
    package_bytes: int
    uncompressed_bytes: int
    largest_slide_bytes: int


def corpus_dir(cache_dir: Path | None = None) -> Path:
    return (cache_dir or default_cache_dir()) / f"real-r{CORPUS_REVISION}"


def _describe(plan: DeckPlan, path: Path) -> RealDeck:
    with zipfile.ZipFile(path) as package:
        infos = package.infolist()

    def count(prefix: str) -> int:
        return sum(1 for info in infos if info.filename.startswith(prefix) and info.filename.endswith(".xml"))

    slides = [info.file_size for info in infos
              if info.filename.startswith("ppt/slides/slide") and info.filename.endswith(".xml")]
    return RealDeck(
        path=path, name=plan.name, producer=plan.producer, category=plan.category, slides=plan.slides,
        first_title=slide_contents(plan)[0].title, masters=count("ppt/slideMasters/slideMaster"),
        layouts=count("ppt/slideLayouts/slideLayout"), themes=count("ppt/theme/theme"),
        package_bytes=path.stat().st_size, uncompressed_bytes=sum(info.file_size for info in infos),
        largest_slide_bytes=max(slides, default=0),
    )


def ensure_real_decks(cache_dir: Path | None = None, log=print) -> list[RealDeck]:
    """The corpus's decks, generating the missing ones.  Impress decks are
    left out, with a note, when LibreOffice is not installed."""
    folder = corpus_dir(cache_dir)
    folder.mkdir(parents=True, exist_ok=True)
    plans = corpus()
    path_of = {plan.name: folder / f"{plan.name}.pptx" for plan in plans}
    missing = [plan for plan in plans if not path_of[plan.name].exists()]
    start = time.perf_counter()
    for plan in missing:
        if plan.producer in BUILDERS:
            partial = path_of[plan.name].with_name(f"{plan.name}.partial.pptx")
            BUILDERS[plan.producer](plan, partial)
            partial.replace(path_of[plan.name])
    missing_impress = [plan for plan in missing if plan.producer == IMPRESS]
    if missing_impress and impress.soffice() is None:
        log(f"soffice is not installed: leaving out {len(missing_impress)} LibreOffice Impress decks")
    elif missing_impress:
        impress.build_all(missing_impress, [path_of[plan.name] for plan in missing_impress])
    if missing:
        log(f"generated {len(missing)} decks in {folder} in {time.perf_counter() - start:.0f} s")
    return [_describe(plan, path_of[plan.name]) for plan in plans if path_of[plan.name].exists()]


def summary(decks: list[RealDeck]) -> str:
    mib = 1024 * 1024
    lines = [
        f"{len(decks)} decks, {sum(d.package_bytes for d in decks) / mib:.1f} MiB "
        f"({sum(d.uncompressed_bytes for d in decks) / mib:.1f} MiB uncompressed), "
        f"median {statistics.median(d.slides for d in decks):g} slides, "
        f"{sum(d.slides == 1 for d in decks)} one-slide decks",
        "layouts per deck: " + ", ".join(f"{n} x{sum(d.layouts == n for d in decks)}"
                                         for n in sorted({d.layouts for d in decks})),
        "producers: " + ", ".join(f"{p} {sum(d.producer == p for d in decks)}" for p in (OFFICE, IMPRESS, PYTHON_PPTX)),
        "categories: " + ", ".join(f"{c} {sum(d.category == c for d in decks)}"
                                   for c in ("tiny", "long", "pictures", "heavy-xml")),
        "largest slide XML of the heavy decks: " + ", ".join(
            f"{d.largest_slide_bytes / mib:.2f} MiB" for d in decks if d.category == "heavy-xml"),
    ]
    return "\n".join(lines)


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cache-dir", type=Path, default=None)
    parser.add_argument("--list", action="store_true", help="print one line per deck")
    args = parser.parse_args(argv)
    decks = ensure_real_decks(args.cache_dir)
    if args.list:
        for d in decks:
            print(f"{d.name:<22} {d.category:<10} {d.slides:>3} slides {d.layouts:>3} layouts {d.themes} themes "
                  f"{d.package_bytes / 1024:>8.0f} KiB")
    print(summary(decks))
    return 0


if __name__ == "__main__":
    sys.exit(main())
