"""Damaged and hostile decks: parts cut short or malformed, absurd numbers,
extreme nesting, a huge run and a huge slide count.  None of them may crash the
process or fail the load; what was readable before the damage stays."""

from __future__ import annotations

import json
import random
import subprocess
import sys
import textwrap
from pathlib import Path

import pytest

import deckforge
from pptx_builder import (
    NS_MC,
    SlideDef,
    build_deck,
    build_zip,
    deck_parts,
    notes_xml,
    one_slide,
    para,
    run,
    shape,
    slide_xml,
    sp,
    table,
)

FIXTURES = Path(__file__).resolve().parent / "fixtures"

FIRST = shape(["First survives"], rect=(0, 0, 100, 100))
SECOND = shape(["Second survives"], rect=(0, 200, 100, 100))
THIRD = shape(["Third shape"], rect=(0, 400, 100, 100))


def deck_with_slide_part(slide_part: str | bytes) -> bytes:
    """A two-slide deck whose first slide part is replaced by `slide_part`."""
    parts = deck_parts([SlideDef(notes="Notes are read"), SlideDef(title="Second slide")])
    parts["ppt/slides/slide1.xml"] = slide_part.encode("utf-8") if isinstance(slide_part, str) else slide_part
    return build_zip(parts)


def check_rest_of_deck(prs) -> None:
    """Damage in one slide part leaves the other slides and the exports intact."""
    assert prs.slide_count == 2
    assert prs.slide(0).notes == "Notes are read"
    assert prs.slide(1).text == "Second slide"
    text, md = prs.to_text(), prs.to_markdown()
    assert text.startswith("--- slide 1 ---")
    assert text.endswith("\n\n--- slide 2 ---\nSecond slide")
    assert md.endswith("\n\n## Slide 2\n\n### Second slide")


# ---------------------------------------------------------------------------
# Truncated and malformed slide parts
# ---------------------------------------------------------------------------

FULL = slide_xml(FIRST, SECOND, THIRD)


def _cut_after(marker: str, extra: int = 0) -> str:
    return FULL[: FULL.index(marker) + len(marker) + extra]


@pytest.mark.parametrize(
    "part, texts",
    [
        (_cut_after("Third"), ["First survives", "Second survives"]),
        (_cut_after('<a:off x="0" y="400"'), ["First survives", "Second survives"]),
        (_cut_after("Third shape</a:t></a:r></a:p></p:txBody></p:sp>"),
         ["First survives", "Second survives", "Third shape"]),
        (_cut_after("Second survives</a:t></a:r></a:p></p:txBody></p:sp>"), ["First survives", "Second survives"]),
        (_cut_after("Second survives</a:t></a:r></a:p></p:txBody></p:s"), ["First survives"]),
        (_cut_after("Second survives</a:t>", 3), ["First survives"]),
        (_cut_after("<p:spTree>"), []),
        (FULL[:10], []),
    ],
    ids=["in-text", "in-attribute", "after-third", "after-second", "in-end-tag", "in-run", "at-tree-start",
         "in-declaration"],
)
def test_truncated_slide_part_keeps_completed_shapes(part, texts):
    prs = deckforge.open_bytes(deck_with_slide_part(part))
    slide = prs.slide(0)
    shapes = slide.shapes()
    assert [d["text"] for d in shapes] == texts
    assert [d["rect"] for d in shapes] == [(0, 0, 100, 100), (0, 200, 100, 100), (0, 400, 100, 100)][: len(texts)]
    assert slide.text == "\n".join(texts)
    check_rest_of_deck(prs)


GOOD = shape(["Closed properly"])
AFTER = shape(["After the damage"])

MALFORMED = [
    ("unclosed-run", shape(["Never closed"]).replace("</a:r>", "", 1)),
    ("unclosed-shape", shape(["Unclosed shape"]).replace("</p:sp>", "")),
    ("mismatched-end-tag", shape(["x"]).replace("</a:p>", "</a:q>")),
    ("unquoted-attribute", shape(["x"], rect=(1, 2, 3, 4)).replace('x="1"', "x=1")),
    ("duplicate-attribute", shape(["x"], rect=(1, 2, 3, 4)).replace('x="1"', 'x="1" x="2"')),
    ("undefined-entity", shape(["a"]).replace("<a:t>a", "<a:t>a &nbsp;")),
    ("bare-ampersand", shape(["a"]).replace("<a:t>a", "<a:t>fish & chips")),
    ("less-than-in-text", shape(["a"]).replace("<a:t>a", "<a:t>a < b")),
    ("control-character", shape(["a\x01b"])),
]


@pytest.mark.parametrize("bad", [m[1] for m in MALFORMED], ids=[m[0] for m in MALFORMED])
def test_malformed_xml_mid_slide(bad):
    prs = deckforge.open_bytes(deck_with_slide_part(slide_xml(GOOD, bad, AFTER)))
    # The error ends the slide: the shape holding it and everything after are lost.
    assert [d["text"] for d in prs.slide(0).shapes()] == ["Closed properly"]
    assert prs.slide(0).text == "Closed properly"
    check_rest_of_deck(prs)


def test_invalid_utf8_is_replaced_not_fatal():
    part = slide_xml(GOOD, shape(["L?st"]), AFTER).encode("utf-8").replace(b"L?st", b"L\xffst\xc3")
    prs = deckforge.open_bytes(deck_with_slide_part(part))
    assert prs.slide(0).text == "Closed properly\nL\ufffdst\ufffd\nAfter the damage"
    check_rest_of_deck(prs)


@pytest.mark.parametrize("encoding", ["utf-16-le", "utf-16-be"])
def test_utf16_slide_part_is_read(encoding):
    # A UTF-16 part with its byte-order mark used to read as an empty slide.
    text = slide_xml(GOOD, shape(["Ünïcode 世界"]), AFTER).replace('encoding="UTF-8"', 'encoding="UTF-16"')
    part = "\ufeff".encode(encoding) + text.encode(encoding)
    prs = deckforge.open_bytes(deck_with_slide_part(part))
    assert prs.slide(0).text == "Closed properly\nÜnïcode 世界\nAfter the damage"
    check_rest_of_deck(prs)


def test_slide_part_that_is_not_xml():
    prs = deckforge.open_bytes(deck_with_slide_part(b"\x00\xff PK garbage \x89PNG"))
    assert prs.slide(0).shapes() == []
    assert prs.slide(0).text == ""
    check_rest_of_deck(prs)


def test_damaged_fixture():
    prs = deckforge.open(FIXTURES / "hand_damaged.pptx")
    assert prs.slide_count == 4
    intact, truncated, unclosed, absurd = prs.slides()
    assert (intact.text, intact.notes) == ("Intact slide", "Intact notes")
    assert [d["text"] for d in truncated.shapes()] == ["First survives", "Second survives"]
    assert truncated.notes.split("\n")[0] == "Notes survive"
    assert [d["text"] for d in unclosed.shapes()] == ["Closed properly"]
    huge, fractional, odd, tbl = absurd.shapes()
    assert (huge["rect"], huge["rect_points"]) == (None, None)
    assert (fractional["rect"], fractional["rect_points"]) == (None, None)
    r = odd["paragraphs"][0]["runs"][0]
    assert (odd["paragraphs"][0]["level"], r["size_pt"], r["bold"]) == (0, None, False)
    assert tbl["col_widths"] == [0, 0]
    assert tbl["rows"][0]["height"] is None
    assert prs.to_text().startswith("--- slide 1 ---\nIntact slide\n\nNotes:\nIntact notes\n\n--- slide 2 ---\n"
                                    "First survives\nSecond survives")


# ---------------------------------------------------------------------------
# Absurd numbers
# ---------------------------------------------------------------------------

I64_MAX = 2**63 - 1


@pytest.mark.parametrize(
    "value, expected",
    [
        (str(I64_MAX), I64_MAX),
        (str(-(2**63)), -(2**63)),
        (str(I64_MAX + 1), None),
        (str(-(2**63) - 1), None),
        ("1" * 400, None),
        ("12.5", None),
        ("1e6", None),
        (" 5", None),
        ("5 ", None),
        ("٥", None),  # an Arabic-Indic digit is no decimal digit here
        ("+-5", None),
    ],
)
def test_frame_numbers(value, expected):
    d = deckforge.open_bytes(one_slide(shape(["x"], rect=(value, 0, 1, 1)))).slide(0).shapes()[0]
    if expected is None:
        assert d["rect"] is None and d["rect_points"] is None
    else:
        assert d["rect"] == (expected, 0, 1, 1)
        assert type(d["rect"][0]) is int
        assert d["rect_points"][0] == expected / 12700.0


@pytest.mark.parametrize(
    "lvl, level",
    [("255", 255), ("256", 0), ("99999999999999999999", 0), ("12.5", 0), ("-0", 0), ("", 0)],
)
def test_paragraph_level_bounds(lvl, level):
    d = deckforge.open_bytes(one_slide(shape([para("p", lvl=lvl)]))).slide(0).shapes()[0]
    assert d["paragraphs"][0]["level"] == level


def test_absent_is_never_zero():
    """Every malformed number that stands for an optional value comes out None."""
    xml = [
        shape([para(run("r", sz="12.5e"))], rect=("12.5", "1", "2", "3"), geometry="rect",
              ln='<a:ln w="99999999999999999999"><a:prstDash val="dash"/></a:ln>'),
        table([["c"]], col_widths=["1"], heights=["1.5"]),
    ]
    auto, tbl = deckforge.open_bytes(one_slide(*xml)).slide(0).shapes()
    assert auto["rect"] is None
    assert auto["stroke_width_emu"] is None and auto["stroke_dash"] == "dash"
    assert auto["paragraphs"][0]["runs"][0]["size_pt"] is None
    assert tbl["rows"][0]["height"] is None
    assert tbl["col_widths"] == [1]


# ---------------------------------------------------------------------------
# Extreme nesting
# ---------------------------------------------------------------------------

ALTERNATE_OPEN = f'<mc:AlternateContent xmlns:mc="{NS_MC}"><mc:Fallback>'
ALTERNATE_CLOSE = "</mc:Fallback></mc:AlternateContent>"


def nested(kind: str, depth: int, inner: str) -> str:
    if kind == "groups":
        return "<p:grpSp><p:grpSpPr/>" * depth + inner + "</p:grpSp>" * depth
    if kind == "alternate-content":
        return ALTERNATE_OPEN * depth + inner + ALTERNATE_CLOSE * depth
    if kind == "unknown-elements":
        return "<p:extLst>" * depth + inner + "</p:extLst>" * depth
    raise ValueError(kind)


# Runs in a separate interpreter so that a stack overflow shows up as a failed
# test instead of ending the whole run.
_CHILD = textwrap.dedent(
    """
    import json, sys
    import deckforge

    prs = deckforge.open(sys.argv[1])
    slide = prs.slide(0)
    shapes = slide.shapes()
    # Walk the returned dicts without recursion.
    depth, count, stack = 0, 0, [(d, 1) for d in shapes]
    while stack:
        d, level = stack.pop()
        count += 1
        depth = max(depth, level)
        stack.extend((c, level + 1) for c in d.get("children", []))
    print(json.dumps({
        "first": shapes[0].get("text") if shapes else None,
        "top_kinds": [d["kind"] for d in shapes],
        "depth": depth,
        "count": count,
        "text": slide.text,
        "notes": slide.notes,
        "to_text": prs.to_text(),
        "to_markdown": prs.to_markdown(),
        "repr": repr(slide),
        "second": prs.slide(1).text,
    }))
    """
)


def run_isolated(tmp_path: Path, data: bytes) -> dict:
    deck = tmp_path / "deck.pptx"
    deck.write_bytes(data)
    result = subprocess.run([sys.executable, "-c", _CHILD, str(deck)], capture_output=True, timeout=600,
                            encoding="utf-8")
    assert result.returncode == 0, f"exit status {result.returncode}\n{result.stderr[-2000:]}"
    return json.loads(result.stdout)


@pytest.mark.parametrize("kind", ["groups", "alternate-content", "unknown-elements"])
def test_ten_thousand_levels_do_not_crash(tmp_path, kind):
    deep = nested(kind, 10_000, shape(["Deep inside"]))
    data = build_deck([
        SlideDef(shapes=[shape(["Before the nesting"]), table([["cell"]]), deep, shape(["After the nesting"])],
                 notes="Notes stay"),
        SlideDef(title="Next slide"),
    ])
    out = run_isolated(tmp_path, data)
    assert out["first"] == "Before the nesting"
    assert out["top_kinds"][:2] == ["text", "table"]
    assert out["text"].startswith("Before the nesting\ncell")
    assert out["notes"] == "Notes stay"
    assert out["to_text"].startswith("--- slide 1 ---\nBefore the nesting\ncell")
    assert out["to_text"].endswith("\n\nNotes:\nNotes stay\n\n--- slide 2 ---\nNext slide")
    assert out["to_markdown"].startswith("## Slide 1\n\n### Before the nesting\n\n| cell |\n| --- |")
    assert out["to_markdown"].endswith("\n\n## Slide 2\n\n### Next slide")
    assert out["second"] == "Next slide"
    assert out["repr"] == f"<deckforge.Slide index=0 shapes={len(out['top_kinds'])}>"
    if kind == "groups" and "Deep inside" in out["text"]:
        # Read whole: every level is there.
        assert out["depth"] == 10_001


def test_deep_nesting_in_notes_does_not_crash(tmp_path):
    body = sp(["Spoken first"], ph="body", ph_idx=1)
    notes = notes_xml(body, nested("groups", 10_000, sp(["Deep note"])))
    data = build_deck([SlideDef(title="Title", notes_xml=notes), SlideDef(title="Next slide")])
    out = run_isolated(tmp_path, data)
    assert out["notes"] == "Spoken first"
    assert out["text"] == "Title"


@pytest.mark.parametrize("depth, complete", [(200, True), (1_000, False)], ids=["within-limit", "beyond-limit"])
def test_group_nesting_depth(depth, complete):
    # Elements may nest 256 deep; deeper nesting ends the slide's pass like any
    # other damage, keeping what came before it.
    data = one_slide(shape(["Before"]), nested("groups", depth, shape(["Deep inside"])), shape(["After"]))
    slide = deckforge.open_bytes(data).slide(0)
    if not complete:
        assert slide.text == "Before"
        assert len(slide.shapes()) == 1
        return
    assert slide.text == "Before\nDeep inside\nAfter"
    d, level = slide.shapes()[1], 1
    while d["kind"] == "group":
        (d,) = d["children"]
        level += 1
    assert (level, d["text"]) == (depth + 1, "Deep inside")


# ---------------------------------------------------------------------------
# Sheer size
# ---------------------------------------------------------------------------


def test_ten_megabyte_run_round_trips():
    alphabet = "abcdefghij KLMNOP <&>\"' \t\n é ß 中文 🙂 ‮"
    rng = random.Random(20240101)
    text = "".join(rng.choices(alphabet, k=10 * 1024 * 1024))
    data = one_slide(shape(["before"]), shape([para(run(text, b="1"))]), shape(["after"]))
    prs = deckforge.open_bytes(data)
    slide = prs.slide(0)
    big = slide.shapes()[1]
    assert big["text"] == text
    assert big["paragraphs"][0]["runs"][0]["text"] == text
    assert big["paragraphs"][0]["runs"][0]["bold"] is True
    assert slide.text == "before\n" + text + "\nafter"
    assert prs.to_text() == "--- slide 1 ---\nbefore\n" + text + "\nafter"
    md = prs.to_markdown()
    assert md.startswith("## Slide 1\n\n### before\n\n")
    assert md.endswith("\n\nafter")


def test_five_thousand_slides():
    count = 5_000
    prs = deckforge.open_bytes(build_deck(count))
    assert prs.slide_count == count
    assert len(prs.slides()) == count
    assert prs.slide(count - 1).text == f"Slide {count}"
    text = prs.to_text()
    blocks = text.split("\n\n")
    assert len(blocks) == count
    assert blocks[0] == "--- slide 1 ---\nSlide 1"
    assert blocks[-1] == f"--- slide {count} ---\nSlide {count}"
    assert all(b == f"--- slide {i} ---\nSlide {i}" for i, b in enumerate(blocks, 1))
    assert prs.to_markdown() == "\n\n".join(f"## Slide {i}\n\n### Slide {i}" for i in range(1, count + 1))
