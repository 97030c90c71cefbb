"""The rich text exports: `to_text(rich=True)`, `to_markdown(rich=True)` and
the `--rich` flag of the `text` and `markdown` commands.  Exact outputs pin
the format; markitdown, run on the same decks, checks that nothing it recovers
is missing; a CommonMark renderer checks that the Markdown shows the text as
written."""

from __future__ import annotations

import html.parser
import io
import random
import re
import subprocess
import sys
import threading
from pathlib import Path

import pytest
from markdown_it import MarkdownIt

import deckforge
from pptx_builder import (
    REL_CHART,
    REL_DIAGRAM_DATA,
    REL_IMAGE,
    SlideDef,
    br,
    build_deck,
    build_zip,
    cell,
    chart_frame,
    chart_xml,
    deck_parts,
    diagram_data_xml,
    diagram_frame,
    group,
    notes_xml,
    one_slide,
    para,
    pic,
    png_bytes,
    run,
    shape,
    sp,
    table,
)

FIXTURES = Path(__file__).resolve().parent / "fixtures"

DIAGRAM_RELS = [
    ("rId10", REL_DIAGRAM_DATA, "../diagrams/data1.xml"),
    ("rId11", REL_CHART, "../charts/chart1.xml"),
    ("rId12", REL_IMAGE, "../media/photo.png"),
]
CT_CHART = b"application/vnd.openxmlformats-officedocument.drawingml.chart+xml"
PLAN = [("Research", [("Interviews", []), ("Survey", [])]), ("Build", [("Prototype", [])]), ("Ship", [])]


def graphics_deck(
    *,
    chart: str | bytes | None = None,
    diagram: str | bytes | None = None,
    shapes: tuple[str, ...] | None = None,
    notes: str | None = "Thank the team.\nThen the budget.",
    omit: tuple[str, ...] = (),
) -> bytes:
    """One slide titled "Plan" with a SmartArt diagram, a chart and a picture;
    `chart` and `diagram` replace their parts (None: the usual content), and
    the parts named in `omit` are left out."""
    if shapes is None:
        shapes = (diagram_frame("rId10"), chart_frame("rId11"), pic("rId12", descr="Team photo"))
    parts = deck_parts(
        [SlideDef(title="Plan", shapes=shapes, rels=DIAGRAM_RELS, notes=notes)], media={"photo.png": png_bytes()}
    )
    parts["ppt/diagrams/data1.xml"] = diagram if diagram is not None else diagram_data_xml(PLAN)
    parts["ppt/charts/chart1.xml"] = (
        chart if chart is not None else chart_xml("Budget", ["Q1", "Q2"], {"Plan": [10, 20], "Actual": [12, 18.5]})
    )
    # python-pptx, behind markitdown, reads a chart only under its content type.
    parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
        b"</Types>", b'<Override PartName="/ppt/charts/chart1.xml" ContentType="' + CT_CHART + b'"/></Types>'
    )
    for name in omit:
        del parts[name]
    return build_zip(parts)


# ---------------------------------------------------------------------------
# The format
# ---------------------------------------------------------------------------

RICH_TEXT = (
    "--- slide 1 ---\nPlan\n"
    "Research\n  Interviews\n  Survey\nBuild\n  Prototype\nShip\n"
    "Chart: Budget\nCategory | Plan | Actual\nQ1 | 10 | 12\nQ2 | 20 | 18.5\n"
    "Picture: Team photo (photo.png)\n\n"
    "Notes:\nThank the team.\nThen the budget."
)
RICH_MARKDOWN = (
    "## Slide 1\n\n### Plan\n\n"
    "- Research\n  - Interviews\n  - Survey\n- Build\n  - Prototype\n- Ship\n\n"
    "Chart: Budget\n\n| Category | Plan | Actual |\n| --- | --- | --- |\n| Q1 | 10 | 12 |\n| Q2 | 20 | 18.5 |\n\n"
    "![Team photo](photo.png)\n\n"
    "> Notes:\n>\n> Thank the team.\\\n> Then the budget."
)


def test_rich_exports_of_a_diagram_a_chart_and_a_picture():
    prs = deckforge.open_bytes(graphics_deck())
    assert prs.to_text(rich=True) == RICH_TEXT
    assert prs.to_markdown(rich=True) == RICH_MARKDOWN
    # The default exports do not change: no chart, diagram or picture.
    assert prs.to_text() == prs.to_text(rich=False) == "--- slide 1 ---\nPlan\n\nNotes:\nThank the team.\nThen the budget."
    assert prs.to_markdown() == prs.to_markdown(rich=False) == (
        "## Slide 1\n\n### Plan\n\n> Notes:\n> Thank the team.\n> Then the budget."
    )


def rich(*shapes: str, **deck) -> tuple[str, str]:
    prs = deckforge.open_bytes(one_slide(*shapes, **deck))
    return prs.to_text(rich=True), prs.to_markdown(rich=True)


TITLE_CASES = [
    ("title placeholder first, wherever it stands",
     [shape(["Body first"]), shape(["The title"], ph="title")],
     "The title\nBody first", "### The title\n\nBody first"),
    ("centred title of a title slide", [shape(["Sub"], ph="subTitle"), shape(["Deck"], ph="ctrTitle")],
     "Deck\nSub", "### Deck\n\nSub"),
    ("title of two paragraphs is one heading", [shape(["Two", "lines"], ph="title"), shape(["x"])],
     "Two\nlines\nx", "### Two lines\n\nx"),
    ("title inside a group", [shape(["Body"]), group(shape(["Grouped title"], ph="title"))],
     "Grouped title\nBody", "### Grouped title\n\nBody"),
    ("blank title: the first paragraph heads the slide", [shape([" "], ph="title"), shape(["First", "Second"])],
     " \nFirst\nSecond", "### First\n\nSecond"),
    ("no title placeholder", [shape(["Heading"]), shape([para("Bullet", lvl=1)])],
     "Heading\nBullet", "### Heading\n\n- Bullet"),
]


@pytest.mark.parametrize("shapes, text, markdown", [c[1:] for c in TITLE_CASES], ids=[c[0] for c in TITLE_CASES])
def test_title_placeholder_heads_the_slide(shapes, text, markdown):
    assert rich(*shapes) == ("--- slide 1 ---\n" + text, "## Slide 1\n\n" + markdown)


PICTURE_CASES = [
    ("description and media", dict(descr="A red\nsquare"), "Picture: A red square (image1.png)",
     "![A red square](image1.png)"),
    ("no description", dict(), "Picture (image1.png)", "![](image1.png)"),
    ("blank description", dict(descr="  "), "Picture (image1.png)", "![](image1.png)"),
    ("escaped description", dict(descr="[x] *y*"), "Picture: [x] *y* (image1.png)", "![\\[x\\] \\*y\\*](image1.png)"),
    ("media missing", dict(rel_id="rIdNone", descr="Lost"), "Picture: Lost", "![Lost]()"),
]


@pytest.mark.parametrize("kwargs, text, markdown", [c[1:] for c in PICTURE_CASES], ids=[c[0] for c in PICTURE_CASES])
def test_picture_lines(kwargs, text, markdown):
    rel_id = kwargs.pop("rel_id", "rId2")
    data = one_slide(pic(rel_id, **kwargs), rels=[("rId2", REL_IMAGE, "../media/image1.png")],
                     media={"image1.png": png_bytes()})
    prs = deckforge.open_bytes(data)
    assert prs.to_text(rich=True) == "--- slide 1 ---\n" + text
    assert prs.to_markdown(rich=True) == "## Slide 1\n\n" + markdown


def test_media_names_with_blanks_stay_one_link():
    data = one_slide(pic("rId2"), rels=[("rId2", REL_IMAGE, "../media/my pic (1).png")],
                     media={"my pic (1).png": png_bytes()})
    assert deckforge.open_bytes(data).to_markdown(rich=True) == "## Slide 1\n\n![](my%20pic%20%281%29.png)"


def test_notes_come_from_the_body_placeholder_only():
    number_only = notes_xml(sp(["7"], ph="sldNum", ph_idx=5), sp([""], ph="body", ph_idx=1))
    prs = deckforge.open_bytes(build_deck([SlideDef(title="T", notes_xml=number_only)]))
    assert prs.to_text() == "--- slide 1 ---\nT\n\nNotes:\n7"
    assert prs.to_text(rich=True) == "--- slide 1 ---\nT"
    assert prs.to_markdown(rich=True) == "## Slide 1\n\n### T"


def test_rich_tables_are_escaped():
    text, markdown = rich(
        table([["*a*", "b|c"], [cell(para("x", br(), "y")), cell(para(run("<i>")))]]),
        table([[cell("wide <b>", grid_span="2"), cell(h_merge="1")], [cell(para("u", br(), br(), "v")), "w"]]),
    )
    assert text == "--- slide 1 ---\n*a* | b|c\nx\ny | <i>\nwide <b>\nu\n\nv | w"
    assert markdown == (
        "## Slide 1\n\n| \\*a\\* | b\\|c |\n| --- | --- |\n| x<br>y | \\<i> |\n\n"
        "<table>\n  <tr>\n    <td colspan=\"2\">wide &lt;b&gt;</td>\n  </tr>\n"
        "  <tr>\n    <td>u<br><br>v</td>\n    <td>w</td>\n  </tr>\n</table>"
    )


# ---------------------------------------------------------------------------
# Damaged and missing parts degrade quietly
# ---------------------------------------------------------------------------

FRAMES_ONLY = (diagram_frame("rId10"), chart_frame("rId11"))

DIAGRAM = "Research\n  Interviews\n  Survey\nBuild\n  Prototype\nShip"
# The data part lists its points in reverse: a cut loses the first node and
# every connection, so what was read comes as a flat list.
CUT_DIAGRAM = diagram_data_xml(PLAN)[: diagram_data_xml(PLAN).index("Research")]

DAMAGE_CASES = [
    ("garbage chart part", dict(chart=b"\x00\xffnot xml", shapes=FRAMES_ONLY), DIAGRAM + "\nChart"),
    ("chart without series or title", dict(chart=chart_xml(None, [], {}), shapes=FRAMES_ONLY[1:]), "Chart"),
    ("missing parts", dict(omit=("ppt/charts/chart1.xml", "ppt/diagrams/data1.xml"), shapes=FRAMES_ONLY), ""),
    ("relationships to nothing", dict(shapes=(chart_frame("rIdMissing"), diagram_frame("rIdMissing"))), ""),
    ("truncated diagram", dict(diagram=CUT_DIAGRAM, shapes=FRAMES_ONLY[:1]), "Ship\nPrototype\nBuild\nSurvey\nInterviews"),
    ("diagram that is not XML", dict(diagram=b"PK\x03\x04", shapes=FRAMES_ONLY[:1]), ""),
]


@pytest.mark.parametrize("kwargs, expected", [c[1:] for c in DAMAGE_CASES], ids=[c[0] for c in DAMAGE_CASES])
def test_damaged_graphic_parts_degrade_quietly(kwargs, expected):
    prs = deckforge.open_bytes(graphics_deck(notes=None, **kwargs))
    assert prs.to_text(rich=True) == "--- slide 1 ---\nPlan" + ("\n" + expected if expected else "")
    assert prs.to_markdown(rich=True).startswith("## Slide 1\n\n### Plan")
    assert prs.to_text() == "--- slide 1 ---\nPlan"


def test_first_rich_export_from_many_threads():
    prs = deckforge.open_bytes(graphics_deck())
    results: list[str] = []
    lock = threading.Lock()

    def export():
        out = prs.to_markdown(rich=True)
        with lock:
            results.append(out)

    threads = [threading.Thread(target=export) for _ in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [RICH_MARKDOWN] * 8


def test_rich_is_keyword_only():
    prs = deckforge.open_bytes(one_slide(shape(["x"])))
    with pytest.raises(TypeError):
        prs.to_text(True)
    with pytest.raises(TypeError):
        prs.to_markdown(rich=True, extra=1)


# ---------------------------------------------------------------------------
# Escaping, checked with a CommonMark renderer
# ---------------------------------------------------------------------------

RENDERER = MarkdownIt("commonmark").enable(["table", "strikethrough"])


class BlockTexts(html.parser.HTMLParser):
    """Text content of each p, li, h3, td and th, in document order; an
    image counts as its alternative text, a line break as `line_break`."""

    BLOCKS = {"p", "li", "h3", "td", "th"}

    def __init__(self, line_break: str = "") -> None:
        super().__init__(convert_charrefs=True)
        self.line_break = line_break
        self.blocks: list[tuple[str, str]] = []
        self._open: list[list] = []

    def handle_starttag(self, tag, attrs):
        if tag in self.BLOCKS:
            self._open.append([tag, ""])
        elif tag == "img" and self._open:
            self._open[-1][1] += dict(attrs).get("alt") or ""
        elif tag == "br" and self._open:
            self._open[-1][1] += self.line_break

    def handle_endtag(self, tag):
        if self._open and tag == self._open[-1][0]:
            self.blocks.append(tuple(self._open.pop()))

    def handle_data(self, data):
        if self._open:
            self._open[-1][1] += data


def rendered_blocks(markdown: str, line_break: str = "") -> list[tuple[str, str]]:
    parser = BlockTexts(line_break)
    parser.feed(RENDERER.render(markdown))
    return parser.blocks


ESCAPE_CASES = [
    "\tafter a blank line a tab starts a code block",
    "    four spaces do too",
    "<p:gridSpacing> is not a tag",
    "3. Report",
    "12) Twelve",
    "# x",
    "Issue #",
    "*x* and **y** and _z_ and __w__",
    "snake_case and 1_000",
    "| a | b |",
    "back\\slash\\",
    "`code` and ```fence",
    "~~struck~~",
    "[link](http://example.com) and ![image](a.png)",
    "&amp; &copy &#42;",
    "> quote",
    "- item",
    "+ item",
    "---",
    "***",
    "___",
    "Title\n===",
    "Title\n---",
    "two trailing spaces  \nthen more",
    "line\n\n\nbreaks kept",
    "trailing blank ",
    "<!-- comment -->",
    "<div>\n\nblock</div>",
    "[ref]: /url",
    "1. a\n2. b",
    "-5 degrees and =SUM(A1)",
]


def random_texts(count: int) -> list[str]:
    alphabet = "ab1 \t\n#*_`<>&|~[]()!\\-+=.:;'\"/"
    rng = random.Random(20240517)
    texts = []
    while len(texts) < count:
        text = "".join(rng.choice(alphabet) for _ in range(rng.randint(1, 12)))
        if text.strip():
            texts.append(text)
    return texts


def paragraph_xml(text: str) -> str:
    """One paragraph holding `text`, its line breaks as break runs."""
    pieces = []
    for i, line in enumerate(text.split("\n")):
        if i:
            pieces.append(br())
        if line:
            pieces.append(run(line))
    return para(*pieces)


@pytest.mark.parametrize("texts", [ESCAPE_CASES, random_texts(400)], ids=["cases", "random"])
def test_markdown_renders_paragraphs_as_written(texts):
    prs = deckforge.open_bytes(one_slide(shape(["Heading"], ph="title"), shape([paragraph_xml(t) for t in texts])))
    blocks = rendered_blocks(prs.to_markdown(rich=True))
    # Line breaks at the very start or end of a paragraph cannot be shown.
    assert blocks == [("h3", "Heading")] + [("p", t.strip("\n")) for t in texts]


@pytest.mark.parametrize("texts", [ESCAPE_CASES, random_texts(200)], ids=["cases", "random"])
def test_markdown_renders_headings_cells_and_bullets_as_written(texts):
    for text in texts:
        one_line = text.replace("\n", " ")
        prs = deckforge.open_bytes(one_slide(
            shape([para(run(one_line))], ph="title"),
            shape(["body", para(run(one_line), lvl=1)]),
            table([["head"], [cell(para(run(one_line)))]]),
        ))
        blocks = rendered_blocks(prs.to_markdown(rich=True))
        assert blocks == [("h3", one_line), ("p", "body"), ("li", one_line), ("th", "head"), ("td", one_line)], text


# ---------------------------------------------------------------------------
# Nothing markitdown recovers is missing
# ---------------------------------------------------------------------------

NUMBER = re.compile(r"[-+]?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?")
TOKEN = re.compile(r"[-+]?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?|\w+")
# What markitdown writes around the content: slide number comments, and
# image links to a file name it makes up from the shape's name.
MARKITDOWN_SCAFFOLD = re.compile(r"<!-- Slide number: \d+ -->|(?<=\])\([^)\n]*\)")


def words(text: str) -> set[str]:
    """Lower-case words and numbers, numbers compared by value (10 and 10.0)."""
    out = set()
    for token in TOKEN.findall(text):
        out.add(repr(float(token)) if NUMBER.fullmatch(token) else token.lower())
    return out


def rendered_text(markdown: str) -> str:
    """What a reader of the rendered Markdown sees, as one text."""
    return " ".join(text for _, text in rendered_blocks(markdown, line_break=" "))


def python_pptx_deck(path: Path) -> Path:
    """A deck as python-pptx writes one: charts of several kinds with cached
    values, pictures with and without descriptions, a grouped chart, a table,
    text that Markdown would swallow and notes."""
    from PIL import Image
    from pptx import Presentation
    from pptx.chart.data import BubbleChartData, CategoryChartData, XyChartData
    from pptx.enum.chart import XL_CHART_TYPE
    from pptx.util import Inches

    def png(rgb) -> io.BytesIO:
        buffer = io.BytesIO()
        Image.new("RGB", (4, 4), rgb).save(buffer, "PNG")
        buffer.seek(0)
        return buffer

    box = (Inches(1), Inches(1.5), Inches(5), Inches(4))
    prs = Presentation()
    title_slide = prs.slides.add_slide(prs.slide_layouts[0])
    title_slide.shapes.title.text = "Quarterly review"
    title_slide.placeholders[1].text = "Prepared by <the data team> & friends"
    title_slide.notes_slide.notes_text_frame.text = "Open with *the* headline number."

    bars = prs.slides.add_slide(prs.slide_layouts[5])
    bars.shapes.title.text = "Revenue by region"
    data = CategoryChartData()
    data.categories = ["Q1 2024", "Q2 2024", "Q3 2024"]
    data.add_series("East", (19.2, 21.4, -3.5))
    data.add_series("West", (22.3, 1234567.0, 0.001))
    chart = bars.shapes.add_chart(XL_CHART_TYPE.COLUMN_CLUSTERED, *box, data).chart
    chart.has_title = True
    chart.chart_title.text_frame.text = "Revenue (m€)"
    picture = bars.shapes.add_picture(png((255, 0, 0)), Inches(7), Inches(1))
    picture._element.nvPicPr.cNvPr.set("descr", "Logo of the northern office")
    bars.shapes.add_picture(png((0, 0, 255)), Inches(7), Inches(3))

    mixed = prs.slides.add_slide(prs.slide_layouts[5])
    mixed.shapes.title.text = "Shares and trends"
    pie = CategoryChartData()
    pie.categories = ["Mobile", "Desktop", "Tablet"]
    pie.add_series("Share", (0.61, 0.33, 0.06))
    mixed.shapes.add_chart(XL_CHART_TYPE.PIE, Inches(0.5), Inches(1.5), Inches(4), Inches(4), pie)
    regions = CategoryChartData()
    east = regions.add_category("Europe")
    east.add_sub_category("Paris")
    east.add_sub_category("Berlin")
    regions.add_category("Asia").add_sub_category("Tokyo")
    regions.add_series("Visitors", (120, 95, 143))
    group = mixed.shapes.add_group_shape()
    group.shapes.add_chart(XL_CHART_TYPE.LINE_MARKERS, Inches(5), Inches(1.5), Inches(4), Inches(4), regions)

    scatter = prs.slides.add_slide(prs.slide_layouts[5])
    scatter.shapes.title.text = "Correlations"
    xy = XyChartData()
    points = xy.add_series("Height vs weight")
    for x, y in ((1.62, 58), (1.75, 72.5), (1.81, 80)):
        points.add_data_point(x, y)
    scatter.shapes.add_chart(XL_CHART_TYPE.XY_SCATTER, Inches(0.5), Inches(1.5), Inches(4), Inches(4), xy)
    bubbles = BubbleChartData()
    market = bubbles.add_series("Markets")
    market.add_data_point(3, 14, 9)
    market.add_data_point(7, 4, 2)
    scatter.shapes.add_chart(XL_CHART_TYPE.BUBBLE, Inches(5), Inches(1.5), Inches(4), Inches(4), bubbles)

    text = prs.slides.add_slide(prs.slide_layouts[1])
    text.shapes.title.text = "Escapes <p:gridSpacing>"
    frame = text.placeholders[1].text_frame
    frame.text = "3. Report"
    for line in ("*stars* and _under_ # hash", "| bar | and `tick`", "\tTabbed after a blank"):
        frame.add_paragraph().text = line
    rows = text.shapes.add_table(2, 2, Inches(1), Inches(5), Inches(6), Inches(1)).table
    for (r, c), value in {(0, 0): "Metric", (0, 1): "Value", (1, 0): "NPS <score>", (1, 1): "42"}.items():
        rows.cell(r, c).text = value
    text.notes_slide.notes_text_frame.text = "Say: 1. Intro\n2. Results"
    prs.save(path)
    return path


def peer_decks(tmp_path: Path) -> dict[str, Path]:
    # The hand-written fixtures are left out: markitdown gives up on their
    # shapes whole.
    decks = {name: FIXTURES / name for name in
             ("python_pptx_text.pptx", "python_pptx_tables_groups.pptx", "libreoffice_impress.pptx")}
    decks["charts.pptx"] = python_pptx_deck(tmp_path / "charts.pptx")
    graphics = tmp_path / "graphics.pptx"
    graphics.write_bytes(graphics_deck())
    decks["graphics.pptx"] = graphics
    return decks


def test_nothing_markitdown_recovers_is_missing(tmp_path):
    from markitdown import MarkItDown

    converter = MarkItDown()
    for name, path in peer_decks(tmp_path).items():
        peer = converter.convert(str(path)).text_content
        assert "[unsupported chart]" not in peer, name
        expected = words(MARKITDOWN_SCAFFOLD.sub(" ", peer))
        prs = deckforge.open(path)
        assert expected - words(prs.to_text(rich=True)) == set(), name
        assert expected - words(rendered_text(prs.to_markdown(rich=True))) == set(), name


def test_peer_deck_charts_are_read(tmp_path):
    """The figures that matter of the python-pptx deck, as rich text."""
    text = deckforge.open(python_pptx_deck(tmp_path / "charts.pptx")).to_text(rich=True)
    for line in (
        "Chart: Revenue (m€)",
        "Category | East | West",
        "Q2 2024 | 21.4 | 1234567.0",
        "Q3 2024 | -3.5 | 0.001",
        "Picture: Logo of the northern office (image1.png)",
        "Picture: image.png (image2.png)",  # python-pptx describes a picture by its file name
        "Category | Share",
        "Mobile | 0.61",
        " | Category | Visitors",
        "Europe | Paris | 120",
        " | Berlin | 95",
        "Asia | Tokyo | 143",
        "Category | Height vs weight",
        "1.75 | 72.5",
        "Category | Markets",
        "7 | 4",
        "Metric | Value",
    ):
        assert line in text.splitlines(), line


# ---------------------------------------------------------------------------
# Command line
# ---------------------------------------------------------------------------


@pytest.mark.parametrize("command, method", [("text", "to_text"), ("markdown", "to_markdown")])
def test_cli_rich_flag(tmp_path, command, method):
    deck = tmp_path / "graphics.pptx"
    deck.write_bytes(graphics_deck())
    result = subprocess.run([sys.executable, "-m", "deckforge", command, "--rich", str(deck)],
                            capture_output=True, timeout=120, encoding="utf-8")
    assert result.returncode == 0, result.stderr
    assert result.stdout == getattr(deckforge.open(deck), method)(rich=True) + "\n"
