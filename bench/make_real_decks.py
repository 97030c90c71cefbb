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

With --fidelity it generates the template-fidelity corpus instead
(real_decks/fidelity_plan.py): decks whose pages depend on what masters,
layouts and themes draw, with a manifest.json beside them naming the
constructs each slide carries.  With --shapes it generates the
shapes-and-paints corpus (real_decks/shapes_plan.py: preset and custom
geometry, connectors, gradients, picture and pattern fills, transparent
pictures, table styles, shadows), with its manifest and a deck of 1,000
preset shapes a slide for timing.  With --objects it generates the objects
corpus (real_decks/objects_plan.py: charts written by python-pptx, SmartArt,
OLE objects, EMF and WMF clip art, right-to-left and complex scripts,
vertical text), with its manifest.  bench_fidelity.py compares our PDF
export of any of them with LibreOffice's; bench_objects.py times the
objects corpus's kinds of slide and its stress decks.

Everything is generated locally from the plans in real_decks/plan.py, the
same on every run.  Decks are written to bench/.decks/real-r<revision>
(ignored by git; DECKFORGE_BENCH_CACHE or --cache-dir choose another folder)
and reused while they exist.

Usage: python bench/make_real_decks.py [--cache-dir DIR] [--list] [--fidelity | --shapes | --objects]
"""

from __future__ import annotations

import argparse
import json
import statistics
import sys
import time
import zipfile
from dataclasses import dataclass
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from make_decks import default_cache_dir  # noqa: E402
from real_decks import fidelity_deck, impress, objects_deck, objects_plan, office_deck, python_pptx_decks  # noqa: E402
from real_decks import shapes_deck, shapes_plan  # noqa: E402
from real_decks.content import slide_contents  # noqa: E402
from real_decks.fidelity_plan import CONSTRUCTS, constructs  # noqa: E402
from real_decks.fidelity_plan import corpus as fidelity_corpus  # noqa: E402
from real_decks.plan import IMPRESS, OFFICE, PYTHON_PPTX, DeckPlan, corpus  # noqa: E402

# Bump when a corpus changes so stale cached decks are not reused.
CORPUS_REVISION = 3
FIDELITY_REVISION = 1
SHAPES_REVISION = 1
OBJECTS_REVISION = 2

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


def fidelity_dir(cache_dir: Path | None = None) -> Path:
    return (cache_dir or default_cache_dir()) / f"fidelity-r{FIDELITY_REVISION}"


def shapes_dir(cache_dir: Path | None = None) -> Path:
    return (cache_dir or default_cache_dir()) / f"shapes-r{SHAPES_REVISION}"


def objects_dir(cache_dir: Path | None = None) -> Path:
    return (cache_dir or default_cache_dir()) / f"objects-r{OBJECTS_REVISION}"


def _generate(folder: Path, plans: list, build, log) -> list[Path]:
    """The plans' decks in `folder`, building the missing ones (through a
    partial file, so that an interrupted run leaves no half deck behind)."""
    folder.mkdir(parents=True, exist_ok=True)
    start, made, paths = time.perf_counter(), 0, []
    for plan in plans:
        path = folder / f"{plan.name}.pptx"
        if not path.exists():
            partial = path.with_name(f"{plan.name}.partial.pptx")
            build(plan, partial)
            partial.replace(path)
            made += 1
        paths.append(path)
    if made:
        log(f"generated {made} decks in {folder} in {time.perf_counter() - start:.0f} s")
    return paths


def _write_manifest(folder: Path, manifest: dict) -> dict:
    (folder / "manifest.json").write_text(json.dumps(manifest, indent=1, ensure_ascii=False) + "\n", encoding="utf-8")
    return manifest


def ensure_fidelity_decks(cache_dir: Path | None = None, log=print) -> tuple[Path, dict]:
    """The template-fidelity corpus's folder, with its missing decks generated,
    and its manifest (also written there as manifest.json): per deck its
    file, family and slide size, and per slide its kind, layout, whether it
    is hidden and the constructs it carries."""
    folder = fidelity_dir(cache_dir)
    plans = fidelity_corpus()
    paths = _generate(folder, plans, fidelity_deck.build, log)
    decks = [{
        "name": plan.name, "file": path.name, "family": plan.family, "size": list(plan.size),
        "slides": [{"number": number, "kind": slide.kind, "layout": plan.master.layouts[slide.layout].name,
                    "hidden": slide.hidden, "constructs": constructs(plan, slide)}
                   for number, slide in enumerate(plan.slides, start=1)],
    } for plan, path in zip(plans, paths)]
    return folder, _write_manifest(folder, {"revision": FIDELITY_REVISION, "constructs": CONSTRUCTS, "decks": decks})


def ensure_shapes_decks(cache_dir: Path | None = None, log=print) -> tuple[Path, dict]:
    """The shapes-and-paints corpus's folder and manifest, shaped as the
    template-fidelity one's; its "stress" entry names the deck of 1,000
    presets a slide and its twin with the slides left empty, which the
    fidelity bench times apart from the corpus."""
    folder = shapes_dir(cache_dir)
    plans = shapes_plan.corpus()
    stress = [shapes_plan.stress_plan(), shapes_plan.stress_plan(empty=True)]
    paths = _generate(folder, plans + stress, shapes_deck.build, log)

    def entry(plan, path: Path) -> dict:
        return {"name": plan.name, "file": path.name, "family": plan.theme.name, "size": list(plan.size),
                "slides": [{"number": number, "kind": slide.kind, "layout": "Title Slide" if slide.kind == "title"
                            else "Title Only", "hidden": False, "constructs": list(slide.constructs)}
                           for number, slide in enumerate(plan.slides, start=1)]}

    decks = [entry(plan, path) for plan, path in zip(plans, paths)]
    return folder, _write_manifest(folder, {
        "revision": SHAPES_REVISION, "constructs": shapes_plan.CONSTRUCTS, "decks": decks,
        "stress": {**entry(stress[0], paths[-2]), "empty_twin": paths[-1].name,
                   "shapes_per_slide": shapes_plan.STRESS_SHAPES}})


def _objects_entry(plan, path: Path) -> dict:
    return {"name": plan.name, "file": path.name, "family": plan.theme.name, "size": list(plan.size),
            "slides": [{"number": number, "kind": slide.kind,
                        "layout": objects_deck.LAYOUTS[objects_deck.layout_of(slide)].name, "hidden": False,
                        "constructs": list(slide.constructs)} for number, slide in enumerate(plan.slides, start=1)]}


def ensure_objects_decks(cache_dir: Path | None = None, log=print) -> tuple[Path, dict]:
    """The objects corpus's folder and manifest, shaped as the
    template-fidelity one's."""
    folder = objects_dir(cache_dir)
    plans = objects_plan.corpus()
    paths = _generate(folder, plans, objects_deck.build, log)
    decks = [_objects_entry(plan, path) for plan, path in zip(plans, paths)]
    return folder, _write_manifest(folder, {"revision": OBJECTS_REVISION, "constructs": objects_plan.CONSTRUCTS,
                                            "decks": decks})


def ensure_objects_timing_decks(slides: int, cache_dir: Path | None = None, log=print) -> dict[str, Path]:
    """The objects corpus's timing decks, by name: the stress decks (a chart
    of 10,000 points, an EMF of 10^6 records) and, per kind of slide, a deck
    of one slide and one of `slides`."""
    plans = objects_plan.stress_plans() + objects_plan.speed_plans(slides)
    paths = _generate(objects_dir(cache_dir) / "timing", plans, objects_deck.build, log)
    return {plan.name: path for plan, path in zip(plans, paths)}


def fidelity_summary(manifest: dict) -> str:
    slides = [slide for deck in manifest["decks"] for slide in deck["slides"]]
    shown = [slide for slide in slides if not slide["hidden"]]
    counts = {tag: sum(tag in slide["constructs"] for slide in (slides if tag == "hidden-slide" else shown))
              for tag in manifest["constructs"]}
    lines = [f"{len(manifest['decks'])} decks, {len(slides)} slides ({len(shown)} shown, "
             f"{len(slides) - len(shown)} hidden), {sum(not s['constructs'] for s in shown)} shown slides "
             "with none of the constructs",
             "slides per construct (shown ones but for hidden-slide): " + ", ".join(f"{tag} {n}" for tag, n in counts.items())]
    if "stress" in manifest:
        stress = manifest["stress"]
        lines.append(f"timed apart: {stress['file']} ({len(stress['slides'])} slides of {stress['shapes_per_slide']:,} "
                     f"presets) and its empty twin {stress['empty_twin']}")
    return "\n".join(lines)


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
    corpora = parser.add_mutually_exclusive_group()
    corpora.add_argument("--fidelity", action="store_true", help="generate the template-fidelity corpus instead")
    corpora.add_argument("--shapes", action="store_true", help="generate the shapes-and-paints corpus instead")
    corpora.add_argument("--objects", action="store_true", help="generate the objects corpus instead")
    args = parser.parse_args(argv)
    if args.fidelity or args.shapes or args.objects:
        ensure = (ensure_fidelity_decks if args.fidelity else ensure_shapes_decks if args.shapes
                  else ensure_objects_decks)
        folder, manifest = ensure(args.cache_dir)
        if args.list:
            for deck in manifest["decks"]:
                for slide in deck["slides"]:
                    print(f"{deck['name']:<22} {slide['number']:>2} {slide['kind']:<14} {slide['layout']:<22} "
                          f"{'hidden ' if slide['hidden'] else ''}{' '.join(slide['constructs'])}")
        print(f"{folder}\n{fidelity_summary(manifest)}")
        return 0
    decks = ensure_real_decks(args.cache_dir)
    if args.list:
        for d in decks:
            print(f"{d.name:<22} {d.category:<10} {d.slides:>3} slides {d.layouts:>3} layouts {d.themes} themes "
                  f"{d.package_bytes / 1024:>8.0f} KiB")
    print(summary(decks))
    return 0


if __name__ == "__main__":
    sys.exit(main())
