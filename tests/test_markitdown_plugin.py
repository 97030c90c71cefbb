"""The markitdown plugin: with plugins enabled markitdown converts .pptx decks
with deckforge's rich Markdown, through its API and its command line; without
them its own converter does, and nothing that one recovers is missing from
ours."""

from __future__ import annotations

import io
import subprocess
import sys
from pathlib import Path

import pytest
from markitdown import FileConversionException, MarkItDown, StreamInfo

import deckforge
from deckforge.markitdown_plugin import PPTX_MIME_TYPE, DeckforgeConverter
from pptx_builder import br, one_slide, para, run, shape, table
from test_rich_export import MARKITDOWN_SCAFFOLD, graphics_deck, peer_decks, rendered_text, words

FIXTURES = Path(__file__).resolve().parent / "fixtures"
# Cut short, the zip has no central directory: neither converter can read it.
CUT_DECK = (FIXTURES / "python_pptx_text.pptx").read_bytes()[:2000]


@pytest.fixture(scope="module")
def builtin() -> MarkItDown:
    return MarkItDown()


@pytest.fixture(scope="module")
def plugin() -> MarkItDown:
    return MarkItDown(enable_plugins=True)


def markitdown_cli(*args: str) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, "-m", "markitdown", *args],
                          capture_output=True, timeout=300, encoding="utf-8")


def test_plugin_converts_with_deckforge_and_keeps_what_markitdown_recovers(tmp_path, builtin, plugin):
    for name, path in peer_decks(tmp_path).items():
        ours = plugin.convert(str(path))
        assert ours.markdown == deckforge.open(path).to_markdown(rich=True), name
        theirs = builtin.convert(str(path)).markdown
        # Without plugins markitdown's own converter runs: its slide comments.
        assert "<!-- Slide number: 1 -->" in theirs, name
        assert words(MARKITDOWN_SCAFFOLD.sub(" ", theirs)) - words(rendered_text(ours.markdown)) == set(), name


def test_a_deck_only_deckforge_reads(builtin, plugin):
    # One slide's text is cut off mid-element; deckforge keeps the slides it
    # can read, python-pptx gives up on the whole deck.
    path = FIXTURES / "hand_damaged.pptx"
    assert plugin.convert(path).markdown == deckforge.open(path).to_markdown(rich=True)
    with pytest.raises(FileConversionException):
        builtin.convert(path)


@pytest.mark.parametrize("stream_info", [
    None,  # markitdown recognises the bytes by their content
    StreamInfo(extension=".PPTX"),
    StreamInfo(mimetype=PPTX_MIME_TYPE),
    StreamInfo(filename="deck.pptx"),
], ids=["content", "extension", "mimetype", "filename"])
def test_streams_are_recognised(plugin, stream_info):
    data = graphics_deck()
    result = plugin.convert_stream(io.BytesIO(data), stream_info=stream_info)
    assert result.markdown == deckforge.open_bytes(data).to_markdown(rich=True)
    assert result.title == "Plan"


@pytest.mark.parametrize("stream_info, accepted", [
    (StreamInfo(extension=".pptx"), True),
    (StreamInfo(mimetype=PPTX_MIME_TYPE.upper() + "; charset=binary"), True),
    (StreamInfo(extension=".docx"), False),
    (StreamInfo(extension=".ppt"), False),
    (StreamInfo(mimetype="application/vnd.openxmlformats-officedocument.wordprocessingml.document"), False),
    (StreamInfo(), False),
])
def test_accepts_pptx_only(stream_info, accepted):
    assert DeckforgeConverter().accepts(io.BytesIO(b""), stream_info) is accepted


TITLE_CASES = [
    ("title placeholder", [shape(["Body"]), shape(["Roadmap 2025"], ph="title")], "Roadmap 2025"),
    ("Markdown escapes undone", [shape([para(run("*x* & <b> \\ `c` #1"))], ph="title")], "*x* & <b> \\ `c` #1"),
    ("line break and spaces kept as entities", [shape([para(run("Q3  "), br(), run("review"))], ph="title")],
     "Q3 review"),
    ("entity-like text stays as written", [shape([para(run("&amp; &#42;"))], ph="title")], "&amp; &#42;"),
    ("blank title: the first paragraph heads the slide", [shape([" "], ph="title"), shape(["First", "Second"])],
     "First"),
    ("no heading", [table([["a", "b"]])], None),
]


@pytest.mark.parametrize("shapes, title", [c[1:] for c in TITLE_CASES], ids=[c[0] for c in TITLE_CASES])
def test_title_is_the_first_slides_heading(plugin, shapes, title):
    result = plugin.convert_stream(io.BytesIO(one_slide(*shapes)), stream_info=StreamInfo(extension=".pptx"))
    assert result.title == title


def test_broken_deck_is_a_conversion_failure(plugin):
    with pytest.raises(FileConversionException) as failure:
        plugin.convert_stream(io.BytesIO(CUT_DECK), stream_info=StreamInfo(extension=".pptx"))
    # Ours is tried first; markitdown's own converter still gets its turn.
    ours, theirs = failure.value.attempts
    assert isinstance(ours.converter, DeckforgeConverter)
    assert isinstance(ours.exc_info[1], deckforge.PptZipError)
    assert not isinstance(theirs.converter, DeckforgeConverter)


@pytest.mark.parametrize("plugins", [True, False])
def test_cli(tmp_path, plugins):
    deck = tmp_path / "graphics.pptx"
    deck.write_bytes(graphics_deck())
    result = markitdown_cli(*(["--use-plugins"] if plugins else []), str(deck))
    assert result.returncode == 0, result.stderr
    if plugins:
        assert result.stdout == deckforge.open(deck).to_markdown(rich=True) + "\n"
    else:
        assert result.stdout.startswith("<!-- Slide number: 1 -->")


def test_cli_broken_deck(tmp_path):
    deck = tmp_path / "cut.pptx"
    deck.write_bytes(CUT_DECK)
    result = markitdown_cli("--use-plugins", str(deck))
    assert result.returncode == 1
    assert "DeckforgeConverter threw PptZipError" in result.stderr


def test_deckforge_does_not_import_markitdown():
    code = "import sys, deckforge; sys.exit('markitdown' in sys.modules)"
    assert subprocess.run([sys.executable, "-c", code], timeout=120).returncode == 0
