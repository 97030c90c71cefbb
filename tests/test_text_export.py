"""Slide text, the plain-text and Markdown exports, their docstrings and the
`text` / `markdown` commands of `python -m deckforge`."""

from __future__ import annotations

import subprocess
import sys
from pathlib import Path

import pytest

import deckforge
from pptx_builder import (
    SlideDef,
    URI_CHART,
    alternate_content,
    br,
    build_deck,
    cell,
    connector,
    fld,
    graphic_frame,
    group,
    notes_xml,
    one_slide,
    para,
    pic,
    shape,
    sp,
    table,
)

FIXTURES = Path(__file__).resolve().parent / "fixtures"
PRESET = '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>'


def slide_text(*shapes: str) -> str:
    return deckforge.open_bytes(one_slide(*shapes)).slide(0).text


def markdown(*shapes: str, notes: str | None = None, notes_part: str | None = None) -> str:
    data = build_deck([SlideDef(shapes=shapes, notes=notes, notes_xml=notes_part)])
    return deckforge.open_bytes(data).to_markdown()


def auto(paragraphs) -> str:
    return shape(paragraphs, sp_pr=PRESET)


# ---------------------------------------------------------------------------
# Slide.text
# ---------------------------------------------------------------------------

SLIDE_TEXT_CASES = [
    ("no-shapes", [], ""),
    ("text-and-auto", [shape(["a"]), auto(["b"])], "a\nb"),
    ("paragraphs", [shape(["one", "two"])], "one\ntwo"),
    ("empty-body-skipped", [shape(["x"]), shape([""]), shape(["y"])], "x\ny"),
    ("no-paragraphs-skipped", [shape(["x"]), shape(None), auto(None), shape(["y"])], "x\ny"),
    # Two empty paragraphs make "\n", which is not empty and so is kept.
    ("two-empty-paragraphs-kept", [shape(["x"]), shape(["", ""]), shape(["y"])], "x\n\n\ny"),
    ("blank-paragraph-kept", [shape(["x"]), shape(["  "]), shape(["y"])], "x\n  \ny"),
    ("empty-paragraphs-inside-kept", [shape(["a", "", "b"])], "a\n\nb"),
    ("line-break", [shape([para("up", br(), "down")])], "up\ndown"),
    ("field", [shape([para("Slide ", fld("4"))])], "Slide 4"),
    ("groups-in-place", [shape(["a"]), group(shape(["b"]), group(shape(["c"])), auto(["d"])), shape(["e"])],
     "a\nb\nc\nd\ne"),
    ("pictures-connectors-charts-add-nothing",
     [pic("rIdX"), shape(["only"]), connector((0, 0, 1, 1)), graphic_frame(URI_CHART)], "only"),
    ("table", [table([["a", "b"], ["c", "d"]])], "a | b\nc | d"),
    ("table-between-shapes", [shape(["before"]), table([["t"]]), shape(["after"])], "before\nt\nafter"),
    ("cell-paragraphs-joined-with-space", [table([[cell("A", "B"), cell("x", "", "y")]])], "A B | x y"),
    ("cell-line-break-kept", [table([[cell(para("A", br(), "B")), "c"]])], "A\nB | c"),
    ("blank-cell-paragraph-kept", [table([[cell("A", " ", "B")]])], "A   B"),
    ("merged-cells-skipped",
     [table([[cell("wide", grid_span="2"), cell("hidden", h_merge="1"), "z"],
             [cell("tall", row_span="2"), "m", "n"],
             [cell("hidden", v_merge="1"), "p", "q"]])],
     "wide | z\ntall | m | n\np | q"),
    ("empty-cells-keep-separators", [table([["", ""]])], " | "),
    ("one-empty-cell-adds-nothing", [shape(["x"]), table([[""]]), shape(["y"])], "x\ny"),
    ("row-of-merged-cells-leaves-an-empty-line",
     [table([["top"], [cell("hidden", v_merge="1")], ["bottom"]])], "top\n\nbottom"),
    # Rows are joined even when they hold no cells at all.
    ("rows-without-cells", [shape(["x"]), table([[], []])], "x\n\n"),
    ("table-in-group", [group(table([["g"]]), shape(["h"]))], "g\nh"),
    ("alternate-content-fallback",
     [alternate_content(shape(["choice"]), shape(["fallback"])), shape(["after"])], "fallback\nafter"),
    ("placeholders-as-written", [shape(["Title"], ph="title"), shape(["Body"], ph="body")], "Title\nBody"),
]


@pytest.mark.parametrize("shapes, expected", [c[1:] for c in SLIDE_TEXT_CASES], ids=[c[0] for c in SLIDE_TEXT_CASES])
def test_slide_text(shapes, expected):
    assert slide_text(*shapes) == expected


def test_slide_text_excludes_notes_and_agrees_with_to_text():
    prs = deckforge.open_bytes(build_deck([
        SlideDef(title="First", notes="spoken words"),
        SlideDef(title=None, shapes=[table([["a", "b"]])]),
    ]))
    texts = [s.text for s in prs.slides()]
    assert texts == ["First", "a | b"]
    assert "spoken" not in texts[0]
    assert prs.to_text() == "--- slide 1 ---\nFirst\n\nNotes:\nspoken words\n\n--- slide 2 ---\na | b"


# ---------------------------------------------------------------------------
# to_text
# ---------------------------------------------------------------------------

# A notes slide whose only shape holds white space.
BLANK_NOTES = notes_xml(sp([" ", "\t "], ph="body", ph_idx=1))

TO_TEXT_CASES = [
    ("picture-only", [SlideDef(image="image1.png")], "--- slide 1 ---"),
    ("text", [SlideDef(title="Hello")], "--- slide 1 ---\nHello"),
    ("text-and-notes", [SlideDef(title="Hello", notes="Say hi\nthen go")],
     "--- slide 1 ---\nHello\n\nNotes:\nSay hi\nthen go"),
    ("notes-without-text", [SlideDef(notes="Only notes")], "--- slide 1 ---\n\nNotes:\nOnly notes"),
    ("blank-notes", [SlideDef(title="T", notes_xml=BLANK_NOTES)], "--- slide 1 ---\nT"),
    ("three-slides",
     [SlideDef(title="A"), SlideDef(), SlideDef(title="C", notes="n")],
     "--- slide 1 ---\nA\n\n--- slide 2 ---\n\n--- slide 3 ---\nC\n\nNotes:\nn"),
]


@pytest.mark.parametrize("slides, expected", [c[1:] for c in TO_TEXT_CASES], ids=[c[0] for c in TO_TEXT_CASES])
def test_to_text(slides, expected):
    prs = deckforge.open_bytes(build_deck(slides))
    assert prs.to_text() == expected


def test_to_text_numbers_slides_by_position():
    prs = deckforge.open_bytes(build_deck([SlideDef(title=f"S{i}") for i in range(12)], order=[12, 3, 1]))
    assert prs.to_text() == "--- slide 1 ---\nS11\n\n--- slide 2 ---\nS2\n\n--- slide 3 ---\nS0"


def test_to_text_keeps_text_verbatim():
    text = "  leading, trailing  \ttabs\t and | bars < & >  "
    prs = deckforge.open_bytes(one_slide(shape([text])))
    assert prs.to_text() == "--- slide 1 ---\n" + text
    assert prs.slide(0).text == text


# ---------------------------------------------------------------------------
# to_markdown
# ---------------------------------------------------------------------------

MARKDOWN_CASES = [
    ("nothing", [], "## Slide 1"),
    ("picture-only", [pic("rIdX")], "## Slide 1"),
    ("heading-then-paragraphs", [shape(["Title", "Body one", "Body two"])],
     "## Slide 1\n\n### Title\n\nBody one\n\nBody two"),
    ("heading-from-first-text-shape-only", [shape(["Title"]), shape(["Second shape", "More"])],
     "## Slide 1\n\n### Title\n\nSecond shape\n\nMore"),
    ("heading-need-not-be-a-title", [auto(["Not a title"]), shape(["Title"], ph="title")],
     "## Slide 1\n\n### Not a title\n\nTitle"),
    ("blank-paragraphs-skipped", [shape(["", "  ", "Heading", "\t", "", "Body"])],
     "## Slide 1\n\n### Heading\n\nBody"),
    ("unicode-white-space-is-blank", [shape(["\u00a0\u3000\u2003\u2029", "Real"])], "## Slide 1\n\n### Real"),
    ("zero-width-space-is-not-blank", [shape(["\u200b", "Next"])], "## Slide 1\n\n### \u200b\n\nNext"),
    ("blank-shape-does-not-take-the-heading", [shape(["", " "]), shape(["Real"])], "## Slide 1\n\n### Real"),
    ("heading-text-unchanged", [shape(["  *Star* # ", "_under_"])], "## Slide 1\n\n###   *Star* # \n\n_under_"),
    ("heading-from-a-bullet", [shape([para("Bulleted", lvl=2), para("next", lvl=2)])],
     "## Slide 1\n\n### Bulleted\n\n  - next"),
    ("bullet-levels",
     [shape(["T", para("zero", lvl=0), para("one", lvl=1), para("two", lvl=2), para("three", lvl=3),
             para("eight", lvl=8)])],
     "## Slide 1\n\n### T\n\nzero\n\n- one\n\n  - two\n\n    - three\n\n              - eight"),
    ("line-break-in-paragraph", [shape([para("a", br(), "b"), para("c", br(), "d", lvl=1)])],
     "## Slide 1\n\n### a\nb\n\n- c\nd"),
    ("groups-in-place", [group(shape(["In group"]), group(shape(["Deeper"]))), shape(["After"])],
     "## Slide 1\n\n### In group\n\nDeeper\n\nAfter"),
    ("table-does-not-take-the-heading", [table([["h"], ["v"]]), shape(["Late title"])],
     "## Slide 1\n\n| h |\n| --- |\n| v |\n\n### Late title"),
    ("gfm-table",
     [shape(["T"]), table([["Name", "Value"], ["a|b", cell(para("x", br(), "y"))], ["&<>", cell("A", "B")]])],
     "## Slide 1\n\n### T\n\n| Name | Value |\n| --- | --- |\n| a\\|b | x<br>y |\n| &<> | A B |"),
    ("gfm-rows-padded", [table([["a", "b", "c"], ["d"], []])],
     "## Slide 1\n\n| a | b | c |\n| --- | --- | --- |\n| d |  |  |\n|  |  |  |"),
    ("gfm-header-is-the-first-row", [table([["x"], ["y", "z"]])],
     "## Slide 1\n\n| x |  |\n| --- | --- |\n| y | z |"),
    ("gfm-empty-cells", [table([["", ""]])], "## Slide 1\n\n|  |  |\n| --- | --- |"),
    ("table-without-cells", [shape(["T"]), table([[], []])], "## Slide 1\n\n### T"),
    ("row-span-zero-stays-gfm", [table([[cell("a", row_span="0"), "b"]])], "## Slide 1\n\n| a | b |\n| --- | --- |"),
    ("html-colspan",
     [table([[cell("Wide", grid_span="2"), cell("gone", h_merge="1")], ["a", "b"]])],
     "## Slide 1\n\n<table>\n  <tr>\n    <td colspan=\"2\">Wide</td>\n  </tr>\n"
     "  <tr>\n    <td>a</td>\n    <td>b</td>\n  </tr>\n</table>"),
    ("html-colspan-and-rowspan",
     [table([[cell("Big", grid_span="2", row_span="2"), cell(h_merge="1"), "r"],
             [cell(v_merge="1"), cell(h_merge="1", v_merge="1"), "s"]])],
     "## Slide 1\n\n<table>\n  <tr>\n    <td colspan=\"2\" rowspan=\"2\">Big</td>\n    <td>r</td>\n  </tr>\n"
     "  <tr>\n    <td>s</td>\n  </tr>\n</table>"),
    ("html-escaping",
     [table([[cell("a & <b> \"q\" 'p' &lt;", row_span="2"), cell("x|y"), cell("l1", "l2")],
             [cell(v_merge="1"), cell(para("u", br(), "v")), cell("")]])],
     "## Slide 1\n\n<table>\n  <tr>\n    <td rowspan=\"2\">a &amp; &lt;b&gt; \"q\" 'p' &amp;lt;</td>\n"
     "    <td>x|y</td>\n    <td>l1 l2</td>\n  </tr>\n  <tr>\n    <td>u\nv</td>\n    <td></td>\n  </tr>\n</table>"),
    ("html-from-merge-flag-alone", [table([["a", cell("b", h_merge="1")]])],
     "## Slide 1\n\n<table>\n  <tr>\n    <td>a</td>\n  </tr>\n</table>"),
    ("alternate-content", [alternate_content(shape(["choice"]), shape(["Fallback"]))],
     "## Slide 1\n\n### Fallback"),
]


@pytest.mark.parametrize("shapes, expected", [c[1:] for c in MARKDOWN_CASES], ids=[c[0] for c in MARKDOWN_CASES])
def test_to_markdown(shapes, expected):
    assert markdown(*shapes) == expected


@pytest.mark.parametrize(
    "notes, expected",
    [
        ("One line", "## Slide 1\n\n### T\n\n> Notes:\n> One line"),
        ("First\n  indented\nlast", "## Slide 1\n\n### T\n\n> Notes:\n> First\n>   indented\n> last"),
    ],
    ids=["one-line", "several-lines"],
)
def test_markdown_notes(notes, expected):
    assert markdown(shape(["T"]), notes=notes) == expected


def test_markdown_blank_notes_add_nothing():
    assert markdown(shape(["T"]), notes_part=BLANK_NOTES) == "## Slide 1\n\n### T"


def test_markdown_slides_joined_and_heading_per_slide():
    prs = deckforge.open_bytes(build_deck([
        SlideDef(title="One", shapes=[shape(["Body"])]),
        SlideDef(image="image1.png", notes="Only notes"),
        SlideDef(title="Three"),
    ]))
    assert prs.to_markdown() == (
        "## Slide 1\n\n### One\n\nBody\n\n"
        "## Slide 2\n\n> Notes:\n> Only notes\n\n"
        "## Slide 3\n\n### Three"
    )


def test_exports_are_stable_across_calls():
    prs = deckforge.open(FIXTURES / "libreoffice_impress.pptx")
    assert prs.to_text() == prs.to_text()
    assert prs.to_markdown() == prs.to_markdown()
    assert type(prs.to_text()) is str and type(prs.to_markdown()) is str


# ---------------------------------------------------------------------------
# Committed decks, whole exports
# ---------------------------------------------------------------------------

EXPECTED = {
    "python_pptx_text.pptx": (
        "--- slide 1 ---\nQuarterly review\nPrepared by the data team\n\n"
        "Notes:\nOpen with the headline number.\nKeep it short.\n\n"
        "--- slide 2 ---\nHighlights\nRevenue grew in every region\nNorth: +12 %\nSouth: +7 %\nOnline doubled\n"
        "Mobile is the largest channel\n\n"
        "--- slide 3 ---\nFormatting\nBold, italic and underlined\nGeorgia 18 pt in blue\nLine one\nLine two\n\n"
        "a | b < c & d\nCall to action\n\n"
        "--- slide 4 ---\nFigure 1: a blue picture\n\nNotes:\nThe picture holds no text.\n\n"
        "--- slide 5 ---\nAppendix\nTables and sources",
        "## Slide 1\n\n### Quarterly review\n\nPrepared by the data team\n\n"
        "> Notes:\n> Open with the headline number.\n> Keep it short.\n\n"
        "## Slide 2\n\n### Highlights\n\nRevenue grew in every region\n\n- North: +12 %\n\n- South: +7 %\n\n"
        "Online doubled\n\n  - Mobile is the largest channel\n\n"
        "## Slide 3\n\n### Formatting\n\nBold, italic and underlined\n\nGeorgia 18 pt in blue\n\nLine one\nLine two\n\n"
        "a | b < c & d\n\nCall to action\n\n"
        "## Slide 4\n\n### Figure 1: a blue picture\n\n> Notes:\n> The picture holds no text.\n\n"
        "## Slide 5\n\n### Appendix\n\nTables and sources",
    ),
    "python_pptx_tables_groups.pptx": (
        "--- slide 1 ---\nResults by region\nRegion | Q1 | Q2\nNorth | 1,200 | 1,344\nSouth | East | 980 | \n"
        "Online | first second | up\ndown\n\n"
        "--- slide 2 ---\nMerged cells\nr0c0 r0c1 | r0c2\nr1c0 | r1c1 | r1c2 r2c2\nFish & <chips> | r2c1\n\n"
        "--- slide 3 ---\nBefore the group\nOuter text\nOuter box\nInner text\nAfter the group\n\n"
        "Notes:\nGroups are read in document order.",
        "## Slide 1\n\n### Results by region\n\n| Region | Q1 | Q2 |\n| --- | --- | --- |\n| North | 1,200 | 1,344 |\n"
        "| South \\| East | 980 |  |\n| Online | first second | up<br>down |\n\n"
        "## Slide 2\n\n### Merged cells\n\n<table>\n  <tr>\n    <td colspan=\"2\">r0c0 r0c1</td>\n    <td>r0c2</td>\n"
        "  </tr>\n  <tr>\n    <td>r1c0</td>\n    <td>r1c1</td>\n    <td rowspan=\"2\">r1c2 r2c2</td>\n  </tr>\n"
        "  <tr>\n    <td>Fish &amp; &lt;chips&gt;</td>\n    <td>r2c1</td>\n  </tr>\n</table>\n\n"
        "## Slide 3\n\n### Before the group\n\nOuter text\n\nOuter box\n\nInner text\n\nAfter the group\n\n"
        "> Notes:\n> Groups are read in document order.",
    ),
    "libreoffice_impress.pptx": (
        "--- slide 1 ---\nAgenda\nResults\nBy region\nNorth and South\nNext steps\n\n"
        "Notes:\nStart on time.\nThank the hosts.\n\n"
        "--- slide 2 ---\nSunset gradient\nVertical caption\nOuter member\nInner member\nFish & chips\n<served hot>\n\n"
        "--- slide 3 ---\nSchedule\nMorning | All day\nTalks Q&A | a|b\n | Lunch | Coffee\n\nNotes:\nRooms may change.\n\n"
        "--- slide 4 ---\nThank you",
        "## Slide 1\n\n### Agenda\n\nResults\n\n- By region\n\n  - North and South\n\nNext steps\n\n"
        "> Notes:\n> Start on time.\n> Thank the hosts.\n\n"
        "## Slide 2\n\n### Sunset gradient\n\nVertical caption\n\nOuter member\n\nInner member\n\n"
        "Fish & chips\n<served hot>\n\n"
        "## Slide 3\n\n### Schedule\n\n<table>\n  <tr>\n    <td colspan=\"2\">Morning</td>\n"
        "    <td rowspan=\"2\">All day</td>\n  </tr>\n  <tr>\n    <td>Talks Q&amp;A</td>\n    <td>a|b</td>\n  </tr>\n"
        "  <tr>\n    <td></td>\n    <td>Lunch</td>\n    <td>Coffee</td>\n  </tr>\n</table>\n\n"
        "> Notes:\n> Rooms may change.\n\n"
        "## Slide 4\n\n### Thank you",
    ),
    "hand_alternate_content.pptx": (
        "--- slide 1 ---\nBefore the model\nFallback text\nAfter the model\n\n"
        "Notes:\nThe model falls back to a picture.",
        "## Slide 1\n\n### Before the model\n\nFallback text\n\nAfter the model\n\n"
        "> Notes:\n> The model falls back to a picture.",
    ),
    "hand_nested_groups.pptx": (
        "--- slide 1 ---\nNested groups\nLevel 1\nLevel 2\nLevel 3\nLevel 4\nLevel 5\nLevel 6\nKey\nalpha | beta\n\n"
        "--- slide 2 ---",
        "## Slide 1\n\n### Nested groups\n\nLevel 1\n\nLevel 2\n\nLevel 3\n\nLevel 4\n\nLevel 5\n\nLevel 6\n\n"
        "<table>\n  <tr>\n    <td colspan=\"2\">Key</td>\n  </tr>\n  <tr>\n    <td>alpha</td>\n    <td>beta</td>\n"
        "  </tr>\n</table>\n\n"
        "## Slide 2",
    ),
}


@pytest.mark.parametrize("name", list(EXPECTED))
def test_fixture_exports(name):
    prs = deckforge.open(FIXTURES / name)
    text, md = EXPECTED[name]
    assert prs.to_text() == text
    assert prs.to_markdown() == md
    # Slide.text is the body of each plain-text block.
    for i, slide in enumerate(prs.slides()):
        block = text.split(f"--- slide {i + 1} ---")[1].split(f"\n\n--- slide {i + 2} ---")[0]
        assert block.split("\n\nNotes:\n")[0] == ("\n" + slide.text if slide.text else "")


# ---------------------------------------------------------------------------
# Docstrings
# ---------------------------------------------------------------------------


@pytest.mark.parametrize(
    "cls, name, signature, doc",
    [
        (deckforge.Presentation, "to_text", "($self, *, rich=False)",
         "整份演示文稿的纯文本(各 slide 以 `--- slide N ---` 分隔,含演讲者备注)。"
         "\n`rich=True` 时另加:标题占位符的文字置于每页之首,图表的标题与缓存数据表,SmartArt 的节点文字,\n"
         "图片行(替代文字与媒体名);备注只取备注正文占位符。"),
        (deckforge.Presentation, "to_markdown", "($self, *, rich=False)",
         "整份演示文稿的 Markdown(每页一节;表格用 GFM,含合并单元格时退回 HTML `<table>`)。"
         "\n`rich=True` 时另加:标题占位符作为每页标题,图表的标题与数据表,SmartArt 的节点列表,\n"
         "图片 `![替代文字](媒体名)`;备注只取备注正文占位符;并转义文本,使 CommonMark 渲染器按原文显示。"),
        (deckforge.Slide, "shapes", "($self)", "顶层形状,作为 `list[dict]`。"),
    ],
)
def test_method_docstrings(cls, name, signature, doc):
    method = getattr(cls, name)
    assert method.__text_signature__ == signature
    assert method.__doc__ == doc


def test_text_property_docstring():
    prop = deckforge.Slide.__dict__["text"]
    assert prop.__doc__ == "该 slide 所有文字拼接(便利属性;不含演讲者备注)。"
    slide = deckforge.open_bytes(one_slide(shape(["x"]))).slide(0)
    with pytest.raises(AttributeError):
        slide.text = "y"


# ---------------------------------------------------------------------------
# Command line
# ---------------------------------------------------------------------------


def run_cli(*args: str) -> subprocess.CompletedProcess:
    return subprocess.run(
        [sys.executable, "-m", "deckforge", *args],
        capture_output=True, timeout=120, encoding="utf-8",
    )


@pytest.mark.parametrize("command", ["text", "markdown"])
def test_cli_prints_the_export(command):
    path = FIXTURES / "libreoffice_impress.pptx"
    prs = deckforge.open(path)
    expected = prs.to_text() if command == "text" else prs.to_markdown()
    result = run_cli(command, str(path))
    assert result.returncode == 0, result.stderr
    assert result.stdout == expected + "\n"


@pytest.mark.parametrize("option", ["-o", "--output"])
def test_cli_markdown_to_file(tmp_path, option):
    path = FIXTURES / "python_pptx_tables_groups.pptx"
    out = tmp_path / "deck.md"
    result = run_cli("markdown", str(path), option, str(out))
    assert result.returncode == 0, result.stderr
    assert result.stdout == ""
    assert out.read_bytes().decode("utf-8") == deckforge.open(path).to_markdown() + "\n"


def test_cli_text_to_file_keeps_non_ascii(tmp_path):
    deck = tmp_path / "多语言.pptx"
    deck.write_bytes(one_slide(shape(["Grüße — 多语言"])))
    out = tmp_path / "deck.txt"
    result = run_cli("text", str(deck), "-o", str(out))
    assert result.returncode == 0, result.stderr
    assert out.read_bytes().decode("utf-8") == "--- slide 1 ---\nGrüße — 多语言\n"


@pytest.mark.parametrize("command", ["text", "markdown"])
def test_cli_reports_unreadable_decks(tmp_path, command):
    missing = run_cli(command, str(tmp_path / "missing.pptx"))
    assert missing.returncode != 0 and missing.stdout == ""
    assert "io error: " in missing.stderr
    garbage = tmp_path / "garbage.pptx"
    garbage.write_bytes(b"not a zip archive")
    broken = run_cli(command, str(garbage))
    assert broken.returncode != 0 and broken.stdout == ""
    assert "zip error: " in broken.stderr
