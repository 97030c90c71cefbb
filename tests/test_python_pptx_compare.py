"""Cross-check what deckforge reads from the committed decks with what
python-pptx reads from the same files: the text of every text frame and table
cell, each slide's text, frames, pictures and speaker notes.

python-pptx and deckforge differ on purpose in a few places; each is
normalised explicitly below, with the rule that requires it."""

from __future__ import annotations

import io
from pathlib import Path

import pytest

import deckforge

pptx = pytest.importorskip("pptx")
from lxml import etree  # noqa: E402  (python-pptx depends on lxml)
from pptx.enum.shapes import PP_PLACEHOLDER  # noqa: E402
from pptx.shapes.group import GroupShape  # noqa: E402
from pptx.shapes.shapetree import BaseShapeFactory  # noqa: E402

FIXTURES = Path(__file__).resolve().parent / "fixtures"
SAMPLE = Path(__file__).resolve().parent.parent / "samples" / "sample.pptx"

# Every committed deck python-pptx can open.  hand_damaged.pptx holds XML that
# lxml refuses outright, so there is nothing to compare it with (see
# test_damaged_deck_is_beyond_python_pptx).
DECKS = sorted(p for p in FIXTURES.glob("*.pptx") if p.name != "hand_damaged.pptx")
if SAMPLE.exists():
    DECKS.append(SAMPLE)


def _local(elm) -> str:
    return etree.QName(elm).localname if isinstance(elm.tag, str) else ""


def _text(text: str) -> str:
    # A line break (a:br) is "\n" in deckforge's run text; python-pptx renders it
    # as a vertical tab.
    return text.replace("\v", "\n")


def iter_shapes(container, shapes, parent):
    """python-pptx shapes in document order, groups as they come.

    python-pptx does not look inside mc:AlternateContent at all, while deckforge
    reads its Fallback branch in place of it; the Fallback's shapes are wrapped
    with python-pptx's own shape factory so both read the same elements."""
    by_element = {s._element: s for s in shapes}
    for elm in container.iterchildren():
        if elm in by_element:
            yield by_element[elm]
        elif _local(elm) == "AlternateContent":
            for branch in elm.iterchildren():
                if _local(branch) == "Fallback":
                    fallback = [BaseShapeFactory(e, parent) for e in branch.iterchildren()
                                if _local(e) in ("sp", "pic", "grpSp", "cxnSp", "graphicFrame")]
                    yield from iter_shapes(branch, fallback, parent)
                    break


def group_members(shape):
    return iter_shapes(shape._element, list(shape.shapes), shape)


def slide_members(slide):
    return iter_shapes(slide.shapes._spTree, list(slide.shapes), slide.shapes)


def flatten_pptx(members):
    """Shapes with the members of groups following each group, depth first."""
    for shape in members:
        yield shape
        if isinstance(shape, GroupShape):
            yield from flatten_pptx(group_members(shape))


def flatten_df(dicts):
    for d in dicts:
        yield d
        if d["kind"] == "group":
            yield from flatten_df(d["children"])


def deck_pairs(path: Path):
    """(deckforge slide, python-pptx slide) pairs of one deck."""
    df = deckforge.open(path)
    pp = pptx.Presentation(str(path))
    assert df.slide_count == len(pp.slides)
    return df, pp, list(zip(df.slides(), pp.slides))


@pytest.fixture(params=DECKS, ids=lambda p: p.name)
def deck(request):
    return deck_pairs(request.param)


# ---------------------------------------------------------------------------
# Shape by shape
# ---------------------------------------------------------------------------

KIND_CLASSES = {
    "group": "GroupShape",
    "picture": "Picture",
    "connector": "Connector",
    "table": "GraphicFrame",
    "placeholder": "GraphicFrame",
}


def test_same_shapes_in_the_same_order(deck):
    _, _, slides = deck
    for df_slide, pp_slide in slides:
        df_shapes = list(flatten_df(df_slide.shapes()))
        pp_shapes = list(flatten_pptx(slide_members(pp_slide)))
        assert len(df_shapes) == len(pp_shapes), df_slide
        for d, s in zip(df_shapes, pp_shapes):
            expected = KIND_CLASSES.get(d["kind"])
            if expected is None:  # "text" and "auto" are both python-pptx autoshapes
                assert s._element.tag.endswith("}sp")
            else:
                assert type(s).__name__.endswith(expected), (d["kind"], type(s))
            if d["kind"] == "table":
                assert s.has_table
            if d["kind"] == "placeholder":
                assert not s.has_table


def test_text_frames_and_cells_match(deck):
    _, _, slides = deck
    for df_slide, pp_slide in slides:
        for d, s in zip(flatten_df(df_slide.shapes()), flatten_pptx(slide_members(pp_slide))):
            if d["kind"] in ("text", "auto"):
                if d["text"] is None:
                    # An auto shape without a text body; python-pptx reads an empty frame.
                    assert s.text_frame.text == ""
                    continue
                assert d["text"] == _text(s.text_frame.text)
                paragraphs = list(s.text_frame.paragraphs)
                assert [p["text"] for p in d["paragraphs"]] == [_text(p.text) for p in paragraphs]
                assert [p["level"] for p in d["paragraphs"]] == [p.level for p in paragraphs]
            elif d["kind"] == "table":
                rows = list(s.table.rows)
                assert len(d["rows"]) == len(rows)
                for row_dict, row in zip(d["rows"], rows):
                    cells = list(row.cells)
                    # The cell dict's text keeps every paragraph, empty ones too,
                    # exactly like a text frame.
                    assert row_dict["text"] == [_text(c.text_frame.text) for c in cells]
                    assert [c["merged"] for c in row_dict["cells"]] == [c.is_spanned for c in cells]
                    origin = [(c["col_span"], c["row_span"]) for c in row_dict["cells"] if not c["merged"]]
                    assert origin == [(c.span_width, c.span_height) for c in cells if not c.is_spanned]
                    assert row_dict["height"] == row.height
                assert d["col_widths"] == [c.width for c in s.table.columns]


def test_runs_match(deck):
    _, _, slides = deck
    for df_slide, pp_slide in slides:
        for d, s in zip(flatten_df(df_slide.shapes()), flatten_pptx(slide_members(pp_slide))):
            if d["kind"] not in ("text", "auto") or d["text"] is None:
                continue
            for p_dict, p in zip(d["paragraphs"], s.text_frame.paragraphs):
                # python-pptx lists a:r runs only; deckforge also lists breaks and fields.
                runs = [r for r in p_dict["runs"] if r["kind"] == "text"]
                assert [r["text"] for r in runs] == [r.text for r in p.runs]
                for r_dict, r in zip(runs, p.runs):
                    # Unset flags read None in python-pptx and False in deckforge.
                    assert r_dict["bold"] == bool(r.font.bold)
                    assert r_dict["italic"] == bool(r.font.italic)
                    assert r_dict["font"] == r.font.name
                    assert r_dict["size_pt"] == (r.font.size.pt if r.font.size is not None else None)


def test_frames_match(deck):
    _, _, slides = deck
    for df_slide, pp_slide in slides:
        for d, s in zip(flatten_df(df_slide.shapes()), flatten_pptx(slide_members(pp_slide))):
            if d["kind"] == "group":
                assert "rect" not in d
                continue
            if getattr(s, "is_placeholder", False) and s._element.xfrm is None:
                # python-pptx reports the layout's position for a placeholder
                # without its own; the dicts show the slide's own frame only.
                assert d["rect"] is None
                continue
            assert d["rect"] == (s.left, s.top, s.width, s.height)


def test_pictures_match(deck):
    df, _, slides = deck
    for df_slide, pp_slide in slides:
        for d, s in zip(flatten_df(df_slide.shapes()), flatten_pptx(slide_members(pp_slide))):
            if d["kind"] == "picture":
                blob = s.image.blob
                assert d["image_bytes_len"] == len(blob)
                assert df.image_bytes(d["media"]) == blob


# ---------------------------------------------------------------------------
# Slide text and notes
# ---------------------------------------------------------------------------


def table_text(table) -> str:
    rows = []
    for row in table.rows:
        texts = []
        for cell in row.cells:
            # Cells covered by a neighbour's span are left out of the slide text.
            if cell.is_spanned:
                continue
            # In the slide text a cell keeps only its non-empty paragraphs, joined
            # with a space, where python-pptx joins every paragraph with "\n".
            texts.append(" ".join(_text(p.text) for p in cell.text_frame.paragraphs if p.text != ""))
        # Cells of a row are joined with " | ".
        rows.append(" | ".join(texts))
    return "\n".join(rows)


def expected_slide_text(members) -> list[str]:
    entries = []
    for shape in members:
        if isinstance(shape, GroupShape):
            entries += expected_slide_text(group_members(shape))
        elif shape.has_text_frame:
            text = _text(shape.text_frame.text)
            if text:  # empty text bodies add no entry; "\n" from two empty paragraphs does
                entries.append(text)
        elif getattr(shape, "has_table", False):
            text = table_text(shape.table)
            if text:
                entries.append(text)
    return entries


def test_slide_text_matches(deck):
    df, _, slides = deck
    blocks = []
    for number, (df_slide, pp_slide) in enumerate(slides, 1):
        text = "\n".join(expected_slide_text(slide_members(pp_slide)))
        assert df_slide.text == text
        blocks.append(f"--- slide {number} ---" + ("\n" + text if text else ""))
        if df_slide.notes is not None:
            blocks[-1] += "\n\nNotes:\n" + df_slide.notes
    assert df.to_text() == "\n\n".join(blocks)


def _paragraph_texts(shape) -> list[str]:
    # Notes keep the characters of t elements only: a line break adds nothing,
    # and paragraphs that are blank are dropped.
    return [p.text.replace("\v", "") for p in shape.text_frame.paragraphs if p.text.replace("\v", "").strip()]


def expected_notes(pp_slide) -> str | None:
    if not pp_slide.has_notes_slide:
        return None
    notes = pp_slide.notes_slide
    sps = [s for s in notes.shapes if s._element.tag.endswith("}sp")]
    body = [s for s in sps if s.is_placeholder and s.placeholder_format.type == PP_PLACEHOLDER.BODY]
    paragraphs = [t for s in body for t in _paragraph_texts(s)]
    if not paragraphs:
        # Without text in a body placeholder every sp shape of the notes counts.
        paragraphs = [t for s in sps if s.has_text_frame for t in _paragraph_texts(s)]
    text = "\n".join(paragraphs)
    return text if text.strip() else None


def test_notes_match(deck):
    _, _, slides = deck
    for df_slide, pp_slide in slides:
        assert df_slide.notes == expected_notes(pp_slide)


def test_layout_and_master_names_match(deck):
    _, _, slides = deck
    for df_slide, pp_slide in slides:
        layout = pp_slide.slide_layout
        assert df_slide.layout_name == str(layout.part.partname).rsplit("/", 1)[-1]
        assert df_slide.master_name == str(layout.slide_master.part.partname).rsplit("/", 1)[-1]


def test_every_fixture_is_compared():
    names = {p.name for p in DECKS}
    assert {p.name for p in FIXTURES.glob("*.pptx")} - names == {"hand_damaged.pptx"}
    assert len(names) >= 5


def test_damaged_deck_is_beyond_python_pptx():
    data = (FIXTURES / "hand_damaged.pptx").read_bytes()
    with pytest.raises(Exception):
        prs = pptx.Presentation(io.BytesIO(data))
        for slide in prs.slides:
            list(slide.shapes)
    assert deckforge.open_bytes(data).slide_count == 4
