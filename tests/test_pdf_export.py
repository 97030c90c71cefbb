"""Presentation.to_pdf and save_pdf: arguments, warnings, files and the PDF they give."""

from __future__ import annotations

import collections
import errno
import io
import os
import shutil
import subprocess
import sys
import threading
import time
import warnings
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import pytest

import deckforge
from deckforge import cli
from pptx_builder import (
    REL_IMAGE,
    SlideDef,
    build_deck,
    cell,
    deck_parts,
    build_zip,
    group,
    one_slide,
    para,
    pic,
    png_bytes,
    run,
    shape,
    solid,
    table,
    tx_body,
)

pikepdf = pytest.importorskip("pikepdf")

WARNING_PREFIX = "deckforge PDF export: "
RECT = (914400, 914400, 1828800, 914400)


def faithful_deck(slides: int = 1) -> deckforge.Presentation:
    """Filled rectangles only: nothing the renderer has to compromise on."""
    red = shape(None, rect=RECT, geometry="rect", fill=solid("C00000"))
    return deckforge.open_bytes(build_deck([SlideDef(layout=None, shapes=[red]) for _ in range(slides)]))


def degrading_deck(slides: int = 3) -> deckforge.Presentation:
    """Every slide shows a picture whose relationship does not exist."""
    missing = pic("rId9", RECT)
    return deckforge.open_bytes(build_deck([SlideDef(layout=None, shapes=[missing]) for _ in range(slides)]))


def text_deck(slides: int = 3) -> deckforge.Presentation:
    return deckforge.open_bytes(build_deck(slides))


def recorded(call):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = call()
    return result, caught


# ---------------------------------------------------------------------------
# The methods as Python sees them
# ---------------------------------------------------------------------------


def test_docstrings_and_signatures():
    to_pdf = deckforge.Presentation.to_pdf
    save_pdf = deckforge.Presentation.save_pdf
    assert to_pdf.__text_signature__ == "($self, *, font_map=None, include_hidden=True)"
    assert save_pdf.__text_signature__ == "($self, path, *, font_map=None, include_hidden=True)"
    assert to_pdf.__doc__ == (
        "导出忠实 PDF 字节:每 slide 一页、页面尺寸 = 画布尺寸(EMU → pt)、形状\n绝对定位。`font_map` 把请求字体族映射到字体\n"
        "文件路径或替代族名,叠加在内置替换表之上。降级(字体替换 / 预设退化 / 图片\n丢弃等)以 `warnings.warn` 逐种类上浮一次。"
    )
    assert save_pdf.__doc__ == "导出 PDF 并写到 `path`(`to_pdf` 的落盘便捷)。"


@pytest.mark.parametrize(
    "font_map",
    [3, "Calibri=Carlito", [("Calibri", "Carlito")], {"Calibri": 3}, {3: "Carlito"}, {"Calibri": b"Carlito"}],
    ids=["int", "str", "list", "int-value", "int-key", "bytes-value"],
)
@pytest.mark.parametrize("method", ["to_pdf", "save_pdf"])
def test_font_map_of_the_wrong_type_is_refused_before_rendering(method, font_map, tmp_path):
    deck = degrading_deck(1)
    out = tmp_path / "out.pdf"
    args = (out,) if method == "save_pdf" else ()
    # Rendering this deck warns; with warnings as errors a conversion made
    # after rendering would surface as UserWarning instead of TypeError.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(TypeError, match="font_map"):
            getattr(deck, method)(*args, font_map=font_map)
    assert not out.exists()


def test_font_map_accepts_dict_subclasses_and_none():
    deck = faithful_deck()
    plain = deck.to_pdf()
    assert deck.to_pdf(font_map=None) == plain
    assert deck.to_pdf(font_map=collections.OrderedDict(Calibri="Liberation Sans")) == deck.to_pdf(
        font_map={"Calibri": "Liberation Sans"}
    )
    with pytest.raises(TypeError):
        deck.to_pdf({"Calibri": "Liberation Sans"})  # keyword-only


def test_save_pdf_writes_the_bytes_of_to_pdf(tmp_path):
    deck = text_deck()
    out = tmp_path / "deck.pdf"
    out.write_bytes(b"x" * 1_000_000)  # an existing file is truncated first
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        assert deck.save_pdf(out) is None
        assert out.read_bytes() == deck.to_pdf()
        deck.save_pdf(str(out))
    with pytest.raises(TypeError, match="path"):
        deck.save_pdf(str(out).encode())


# ---------------------------------------------------------------------------
# Degradation warnings
# ---------------------------------------------------------------------------


def test_one_warning_per_kind_with_the_prefix():
    _, caught = recorded(degrading_deck(3).to_pdf)
    assert [w.category for w in caught] == [UserWarning]
    message = str(caught[0].message)
    assert message.startswith(WARNING_PREFIX + "image dropped: ")
    assert message.count(WARNING_PREFIX) == 1


@pytest.mark.parametrize("method", ["to_pdf", "save_pdf"])
def test_warnings_as_errors_stop_the_export(method, tmp_path):
    deck = degrading_deck(2)
    out = tmp_path / "out.pdf"
    args = (out,) if method == "save_pdf" else ()
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        with pytest.raises(UserWarning, match="^" + WARNING_PREFIX):
            getattr(deck, method)(*args)
    assert not out.exists()


_IMPORTS_WARNINGS = """
import sys
import deckforge
deck = deckforge.open(sys.argv[1])
sys.modules.pop("warnings", None)
deck.to_pdf()
print("warnings" in sys.modules)
"""


@pytest.mark.parametrize("degrades", [False, True], ids=["faithful", "degrading"])
def test_warnings_module_is_imported_only_for_degradations(degrades, tmp_path):
    # A fresh interpreter: the test process itself imports warnings everywhere.
    missing = pic("rId9", RECT)
    red = shape(None, rect=RECT, geometry="rect", fill=solid("C00000"))
    deck = tmp_path / "deck.pptx"
    deck.write_bytes(build_deck([SlideDef(layout=None, shapes=[missing if degrades else red])]))
    result = subprocess.run(
        [sys.executable, "-W", "ignore", "-c", _IMPORTS_WARNINGS, str(deck)],
        capture_output=True,
        text=True,
        check=True,
    )
    assert result.stdout.strip() == str(degrades)


# ---------------------------------------------------------------------------
# Writing the file
# ---------------------------------------------------------------------------


def _read_only_file(tmp_path: Path) -> Path:
    if os.geteuid() != 0:
        path = tmp_path / "read-only.pdf"
        path.write_bytes(b"keep")
        path.chmod(0o444)
        return path
    # Permissions do not stop root; a kernel file refuses writes from anyone.
    path = Path("/proc/sys/kernel/ostype")
    if not path.exists():
        pytest.skip("running as root without a read-only kernel file to write to")
    return path


@pytest.mark.parametrize(
    "target, error, number",
    [
        (lambda tmp: tmp / "missing" / "out.pdf", FileNotFoundError, errno.ENOENT),
        (lambda tmp: tmp, IsADirectoryError, errno.EISDIR),
        (_read_only_file, PermissionError, None),
    ],
    ids=["missing-directory", "directory", "read-only-file"],
)
def test_save_pdf_write_failures(target, error, number, tmp_path):
    path = target(tmp_path)
    before = sorted(tmp_path.rglob("*"))
    with pytest.raises(OSError) as raised:
        faithful_deck().save_pdf(path)
    assert raised.type is error
    assert raised.value.strerror.startswith("io error: ")
    assert raised.value.filename == str(path)
    if number is not None:
        assert raised.value.errno == number
    assert sorted(tmp_path.rglob("*")) == before


# ---------------------------------------------------------------------------
# The document
# ---------------------------------------------------------------------------


@pytest.mark.parametrize(
    "size, points",
    [
        ((12192000, 6858000), (960, 540)),
        ((9144000, 6858000), (720, 540)),
        ((7772400, 10058400), (612, 792)),
        ((1234567, 7654321), (1234567 / 12700, 7654321 / 12700)),
    ],
    ids=["16:9", "4:3", "letter-portrait", "odd"],
)
def test_one_page_per_slide_sized_as_the_canvas(size, points):
    deck = deckforge.open_bytes(build_deck(3, slide_size=size))
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        data = deck.to_pdf()
    with pikepdf.open(io.BytesIO(data)) as pdf:
        assert len(pdf.pages) == 3
        for page in pdf.pages:
            box = [float(v) for v in page.MediaBox]
            assert box == pytest.approx([0, 0, *points], abs=1e-3)


@pytest.fixture
def sample_pdf(tmp_path) -> Path:
    """A PDF of text in several fonts, pictures, a table and a group."""
    parts = deck_parts(
        [
            SlideDef(title="Fonts and text", shapes=[
                shape([para(run("Liberation serif", latin="Liberation Serif"), run(" bold", b=1))], rect=RECT),
                shape([para(run("漢字かな 한글", ea="Noto Sans CJK SC"))], rect=(914400, 2743200, 3657600, 914400)),
            ]),
            SlideDef(title="A table", image="logo.png", shapes=[
                table([["a", "b"], [cell("merged", grid_span=2), cell(h_merge=1)]], rect=(914400, 2743200, 4064000, 741680)),
                group(shape(["in a group"], rect=RECT, geometry="ellipse", fill=solid("0070C0")),
                      rect=(0, 0, 6096000, 3429000), child=(0, 0, 3048000, 1714500)),
            ]),
        ],
        media={"logo.png": png_bytes(8, 8, (0, 128, 0))},
    )
    path = tmp_path / "sample.pdf"
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        deckforge.open_bytes(build_zip(parts)).save_pdf(path)
    return path


def test_qpdf_finds_nothing_wrong(sample_pdf):
    if shutil.which("qpdf") is None:
        pytest.skip("qpdf is not installed")
    result = subprocess.run(["qpdf", "--check", str(sample_pdf)], capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "No syntax or stream encoding errors found" in result.stdout
    assert "WARNING" not in result.stdout + result.stderr


def test_every_font_is_an_embedded_subset(sample_pdf):
    if shutil.which("pdffonts") is None:
        pytest.skip("pdffonts (poppler-utils) is not installed")
    result = subprocess.run(["pdffonts", str(sample_pdf)], capture_output=True, text=True, check=True)
    rows = result.stdout.splitlines()[2:]
    assert rows, "the text was drawn without fonts"
    for row in rows:
        name, fields = row.split()[0], row.split()[-5:]  # ... emb sub uni object-id generation
        emb, sub = fields[0], fields[1]
        assert (emb, sub) == ("yes", "yes"), row
        assert name[6] == "+" and name[:6].isupper(), row  # a subset tag such as ABCDEF+


def test_the_same_bytes_every_time_and_from_eight_threads():
    deck = text_deck(6)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        first = deck.to_pdf()
        assert deck.to_pdf() == first
        with ThreadPoolExecutor(max_workers=8) as pool:
            results = list(pool.map(lambda _: deck.to_pdf(), range(8)))
    assert all(result == first for result in results)


def test_other_threads_run_while_rendering():
    deck = text_deck(200)
    counter = [0]
    stop = threading.Event()

    def count():
        while not stop.is_set():
            counter[0] += 1
            time.sleep(0)

    previous = sys.getswitchinterval()
    # With a switch interval this long the counter can only run when the
    # exporting thread gives the lock away of its own accord.
    sys.setswitchinterval(1000.0)
    thread = threading.Thread(target=count)
    try:
        thread.start()
        while counter[0] == 0:
            time.sleep(0)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            # On a busy machine the counter may not be scheduled before a
            # short export ends, so give it several chances; with the lock
            # held it would never advance at all.
            advanced = 0
            for _ in range(20):
                before = counter[0]
                deck.to_pdf()
                advanced = counter[0] - before
                if advanced:
                    break
    finally:
        stop.set()
        sys.setswitchinterval(previous)
        thread.join()
    assert advanced > 0


# ---------------------------------------------------------------------------
# Hostile input: every export ends with a PDF, never a crash
# ---------------------------------------------------------------------------


def _svg_and_emf_pictures() -> bytes:
    rels = [("rId7", REL_IMAGE, "../media/image1.svg"), ("rId8", REL_IMAGE, "../media/image2.emf")]
    media = {
        "image1.svg": b'<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10"/></svg>',
        "image2.emf": b"\x01\x00\x00\x00" + b"\x00" * 84 + b" EMF" + b"\x00" * 20,
    }
    slide = SlideDef(layout=None, shapes=[pic("rId7", RECT), pic("rId8", (0, 0, 914400, 914400))], rels=rels)
    return build_zip(deck_parts([slide], media=media))


def _absurd_transforms() -> bytes:
    huge = 2**62
    shapes = [
        shape(["far away"], rect=(huge, -huge, huge, huge), geometry="rect", fill=solid("FF0000")),
        shape(["negative"], rect=(0, 0, -914400, -914400), geometry="ellipse", fill=solid("00FF00")),
        shape(["flat"], rect=(0, 0, 0, 0), geometry="star5", fill=solid("0000FF")),
        pic("rId9", (0, 0, huge, 1)),
        group(shape(["x"], rect=RECT, geometry="rect"), rect=(0, 0, huge, huge), child=(0, 0, 1, 0)),
        shape(None, sp_pr='<a:xfrm rot="2147483647" flipH="1"><a:off x="1" y="1"/>'
              '<a:ext cx="914400" cy="914400"/></a:xfrm><a:prstGeom prst="rightArrow"/>'),
    ]
    return one_slide(*shapes)


def _huge_run_with_shrink() -> bytes:
    text = ("lorem ipsum dolor sit amet " * 400_000)[:10_000_000]
    body = tx_body([para(run(text))], body_pr='<a:bodyPr><a:normAutofit fontScale="25000" lnSpcReduction="20000"/></a:bodyPr>')
    sp_xml = shape(None, rect=RECT, geometry="rect").replace("</p:spPr>", "</p:spPr>" + body)
    return one_slide(sp_xml)


def _big_table() -> bytes:
    rows = [[str((r * 100 + c) % 97) for c in range(100)] for r in range(1000)]
    return one_slide(table(rows, col_widths=[91440] * 100, heights=[6858] * 1000, rect=(0, 0, 9144000, 6858000)))


HOSTILE = {
    "missing-media": lambda: one_slide(pic("rId9", RECT), pic(None, RECT)),
    "svg-and-emf-only": _svg_and_emf_pictures,
    "absurd-transforms": _absurd_transforms,
    "10mb-run-shrunk": _huge_run_with_shrink,
    "table-1000x100": _big_table,
    "5000-slides": lambda: build_deck([SlideDef(layout=None, title=str(i)) for i in range(5000)]),
}


@pytest.mark.parametrize("name", list(HOSTILE))
def test_hostile_decks_still_export(name):
    deck = deckforge.open_bytes(HOSTILE[name]())
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        data = deck.to_pdf()
    with pikepdf.open(io.BytesIO(data)) as pdf:
        assert len(pdf.pages) == deck.slide_count


@pytest.mark.parametrize("kind", ["missing-file", "directory", "not-a-font", "empty-file"])
def test_font_map_naming_unusable_files(kind, tmp_path):
    target = {
        "missing-file": tmp_path / "nope.ttf",
        "directory": tmp_path,
        "not-a-font": tmp_path / "text.ttf",
        "empty-file": tmp_path / "empty.ttf",
    }[kind]
    if kind == "not-a-font":
        target.write_bytes(b"this is not a font\n" * 100)
    if kind == "empty-file":
        target.write_bytes(b"")
    deck = text_deck(1)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        data = deck.to_pdf(font_map={"Calibri": str(target), "Arial": str(target)})
    assert data.startswith(b"%PDF-")


# ---------------------------------------------------------------------------
# Command line
# ---------------------------------------------------------------------------


def test_cli_pdf_writes_beside_the_deck_and_reports_degradations(tmp_path, capsys):
    deck = tmp_path / "talk.pptx"
    deck.write_bytes(one_slide(pic("rId9", RECT), pic("rId8", RECT)))
    assert cli.main(["pdf", str(deck)]) == 0
    assert (tmp_path / "talk.pdf").read_bytes().startswith(b"%PDF-")
    # Two dropped pictures, one kind: one line.
    err = capsys.readouterr().err.splitlines()
    assert len(err) == 1 and err[0].startswith(f"warning: {WARNING_PREFIX}image dropped: ")


def test_cli_pdf_output_and_font_map(tmp_path):
    deck = tmp_path / "talk.pptx"
    deck.write_bytes(build_deck(2))
    out = tmp_path / "exported.pdf"
    result = subprocess.run(
        [sys.executable, "-m", "deckforge", "pdf", str(deck), "-o", str(out),
         "--font-map", "Calibri=Liberation Sans", "--font-map", "Cambria=Liberation Serif"],
        capture_output=True, text=True,
    )
    assert result.returncode == 0, result.stderr
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        expected = deckforge.open(deck).to_pdf(font_map={"Calibri": "Liberation Sans", "Cambria": "Liberation Serif"})
    assert out.read_bytes() == expected


# The line names the file that failed: the deck, or the PDF being written.
@pytest.mark.parametrize(
    "argv_for, failed_file",
    [
        (lambda tmp: ["pdf", str(tmp / "missing.pptx")], "missing.pptx"),
        (lambda tmp: ["pdf", str(tmp / "talk.pptx"), "-o", str(tmp / "no" / "x.pdf")], "no/x.pdf"),
    ],
    ids=["missing-deck", "missing-output-directory"],
)
def test_cli_pdf_failures_are_one_line(argv_for, failed_file, tmp_path, capsys):
    (tmp_path / "talk.pptx").write_bytes(build_deck(1))
    assert cli.main(argv_for(tmp_path)) == 1
    err = capsys.readouterr().err
    assert err.startswith(f"deckforge: {tmp_path / failed_file}: io error: ") and err.count("\n") == 1
