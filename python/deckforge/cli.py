"""Command line: python -m deckforge COMMAND ..."""

from __future__ import annotations

import argparse
import json
import sys
import time
import warnings
from collections.abc import Sequence
from pathlib import Path

from . import _convert, _core


def _info(args: argparse.Namespace) -> int:
    deck = _core.open(args.deck)
    cx, cy = deck.slide_size
    width, height = deck.slide_size_points
    print(f"slides: {deck.slide_count}")
    print(f"canvas: {cx} x {cy} EMU ({width:g} x {height:g} pt)")
    for slide in deck.slides():
        notes = "yes" if slide.notes is not None else "no"
        print(
            f"slide {slide.index + 1}: layout={slide.layout_name or '-'} "
            f"master={slide.master_name or '-'} notes={notes}"
        )
    return 0


def _write_output(text: str, output: str | None) -> None:
    if output is None:
        sys.stdout.write(text)
        sys.stdout.write("\n")
    else:
        with open(output, "w", encoding="utf-8", newline="\n") as handle:
            handle.write(text)
            handle.write("\n")


def _text(args: argparse.Namespace) -> int:
    _write_output(_core.open(args.deck).to_text(rich=args.rich), args.output)
    return 0


def _markdown(args: argparse.Namespace) -> int:
    _write_output(_core.open(args.deck).to_markdown(rich=args.rich), args.output)
    return 0


def _font_map_entry(text: str) -> tuple[str, str]:
    family, sep, value = text.partition("=")
    if not sep or not family or not value:
        raise argparse.ArgumentTypeError(f"expected FAMILY=VALUE, got {text!r}")
    return family, value


def _pdf(args: argparse.Namespace) -> int:
    output = args.output
    if output is None:
        deck_path = Path(args.deck)
        # Never write over the input itself, whatever its name.
        default = deck_path.with_suffix(".pdf")
        output = str(default if default != deck_path else deck_path.with_name(deck_path.name + ".pdf"))
    font_map = dict(args.font_map) if args.font_map else None
    deck = _core.open(args.deck)
    # Degradations are worth showing, but they do not make the export fail:
    # collect them whatever the interpreter's warning filters say.
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        deck.save_pdf(output, font_map=font_map, include_hidden=not args.skip_hidden)
    for warning in caught:
        print(f"warning: {warning.message}", file=sys.stderr)
    return 0


def _ocr(args: argparse.Namespace) -> int:
    with open(args.image, "rb") as handle:
        data = handle.read()
    for line in _core.ocr_image(data):
        x0, y0, x1, y1 = line["bbox"]
        print(f"{line['text']}\t{x0:g},{y0:g},{x1:g},{y1:g}\t{line['confidence']:.1f}")
    return 0


def _jobs(text: str) -> int:
    try:
        jobs = int(text)
    except ValueError:
        jobs = 0
    if jobs < 1:
        raise argparse.ArgumentTypeError(f"expected a whole number of at least 1, got {text!r}")
    return jobs


class _Progress:
    """A progress bar on a terminal; nothing while running otherwise."""

    def __init__(self) -> None:
        self._bar = None
        if sys.stderr.isatty():
            from tqdm import tqdm

            self._bar = tqdm(unit="deck", dynamic_ncols=True, file=sys.stderr)

    def record(self, record: dict, failed: int) -> None:
        if self._bar is None:
            return
        if record["status"] == "failed":
            self._bar.write(f"deckforge: {record['input']}: {record['error_class']}: {record['error']}", file=sys.stderr)
            self._bar.set_postfix(failed=failed, refresh=False)
        self._bar.update()

    def close(self) -> None:
        if self._bar is not None:
            self._bar.close()


def _report_line(record: dict) -> str:
    # A name that is not valid UTF-8 keeps its lone surrogates, written as
    # JSON escapes so that the line parses back to the same string.
    return json.dumps(record, ensure_ascii=False) + "\n"


def _convert_many(args: argparse.Namespace) -> int:
    counts = {"converted": 0, "skipped": 0, "failed": 0}
    report = None
    if args.report is not None:
        try:
            report = open(args.report, "w", encoding="utf-8", errors="backslashreplace", newline="\n")
        except OSError as error:
            print(f"deckforge: {_error_line(error, args)}", file=sys.stderr)
            return 2
    progress = _Progress()
    started = time.perf_counter()
    interrupted = False
    try:
        records = _convert.convert_many(
            args.inputs,
            to=args.to,
            out_dir=args.output,
            jobs=args.jobs,
            force=args.force,
            rich=args.rich,
            include_hidden=not args.skip_hidden,
        )
        for record in records:
            counts[record["status"]] += 1
            progress.record(record, counts["failed"])
            if report is not None:
                report.write(_report_line(record))
                report.flush()
    except KeyboardInterrupt:
        interrupted = True
    finally:
        progress.close()
        if report is not None:
            report.close()
    seconds = time.perf_counter() - started
    total = sum(counts.values())
    rate = total / seconds if seconds > 0 else 0.0
    print(
        f"{'interrupted: ' if interrupted else ''}{counts['converted']} converted, {counts['skipped']} skipped, "
        f"{counts['failed']} failed of {total} deck{'' if total == 1 else 's'} in {seconds:.1f} s ({rate:.1f} decks/s)",
        file=sys.stderr,
    )
    if interrupted:
        return 130
    return 1 if counts["failed"] else 0


_SKIP_HIDDEN_HELP = "leave slides hidden from the slide show out of the PDF"


def build_parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="python -m deckforge", description="Read PowerPoint .pptx decks.")
    parser.add_argument("--version", action="version", version=_core.__version__)
    commands = parser.add_subparsers(dest="command", required=True)
    info = commands.add_parser("info", help="slide count, canvas size, layouts, masters and notes")
    info.add_argument("deck", help="path of a .pptx file")
    info.set_defaults(run=_info)
    for name, run, help_text in (
        ("text", _text, "plain text of every slide, speaker notes included"),
        ("markdown", _markdown, "Markdown with one section per slide"),
    ):
        command = commands.add_parser(name, help=help_text)
        command.add_argument("deck", help="path of a .pptx file")
        command.add_argument("-o", "--output", help="write to this file instead of standard output")
        command.add_argument(
            "--rich",
            action="store_true",
            help="add chart data, SmartArt text and pictures, head each slide with its title, take notes from the "
            "notes body only"
            + (", and escape the Markdown so that it renders as written" if name == "markdown" else ""),
        )
        command.set_defaults(run=run)
    pdf = commands.add_parser("pdf", help="export a PDF with one page per slide")
    pdf.add_argument("deck", help="path of a .pptx file")
    pdf.add_argument("-o", "--output", help="path of the PDF (default: the deck's path with .pdf)")
    pdf.add_argument(
        "--font-map",
        action="append",
        type=_font_map_entry,
        metavar="FAMILY=VALUE",
        help="draw FAMILY with a font file or another family; repeat for several families",
    )
    pdf.add_argument("--skip-hidden", action="store_true", help=_SKIP_HIDDEN_HELP)
    pdf.set_defaults(run=_pdf)
    ocr = commands.add_parser(
        "ocr", help="recognise the text of an image: one line per text line (text, box x0,y0,x1,y1, confidence)"
    )
    ocr.add_argument("image", help="path of a PNG, JPEG, GIF, WebP, TIFF or BMP file")
    ocr.set_defaults(run=_ocr)
    convert = commands.add_parser(
        "convert",
        help="convert many decks at once into a folder that mirrors the inputs' trees",
        description="Convert .pptx files, and every .pptx under the given folders, on a thread pool. Exit status: "
        "0 when every deck converted or was skipped, 1 when some failed, 2 on bad arguments.",
    )
    convert.add_argument("inputs", nargs="+", metavar="INPUT", help=".pptx files and folders to walk")
    convert.add_argument("--to", required=True, choices=list(_convert.FORMATS), help="output format")
    convert.add_argument("-o", "--output", required=True, metavar="OUT_DIR", help="folder to write the outputs to")
    convert.add_argument(
        "--jobs", type=_jobs, default=_convert.default_jobs(), metavar="N", help="decks converted at once (default: CPUs)"
    )
    convert.add_argument("--force", action="store_true", help="convert again when the output exists")
    convert.add_argument("--rich", action="store_true", help="the rich form of the md and txt exports")
    convert.add_argument("--skip-hidden", action="store_true", help=_SKIP_HIDDEN_HELP + " (pdf only)")
    convert.add_argument(
        "--report",
        metavar="FILE",
        help="write one JSON line per deck: input, output, status, error_class, error, degradations, slides, seconds",
    )
    convert.set_defaults(run=_convert_many)
    return parser


def _error_line(error: Exception, args: argparse.Namespace) -> str:
    # An operating-system error names the file it was met on (the input or
    # the output); any other error is about the command's input.
    if isinstance(error, OSError) and error.filename is not None and error.strerror:
        return f"{error.filename}: {error.strerror}"
    source = getattr(args, "deck", None) or getattr(args, "image", None)
    return f"{source}: {error}" if source is not None else str(error)


def main(argv: Sequence[str] | None = None) -> int:
    args = build_parser().parse_args(argv)
    try:
        return args.run(args)
    except (_core.PptError, OSError, ValueError) as error:
        print(f"deckforge: {_error_line(error, args)}", file=sys.stderr)
        return 1
