"""Speaker notes extraction from notes slides."""

from __future__ import annotations

import pytest

from pptx_builder import NS_A, NS_P, SlideDef, deck_parts, notes_xml, sp

SLD_IMG = sp(ph="sldImg", shape_id=2, name="Slide Image Placeholder 1", text_body=False)


def sld_num(text: str) -> str:
    return sp(
        [f'<a:p><a:fld id="{{00000000-0000-0000-0000-000000000001}}" type="slidenum">'
         f'<a:rPr lang="en-US"/><a:t>{text}</a:t></a:fld></a:p>'],
        ph="sldNum", ph_idx=5, shape_id=4, name="Slide Number Placeholder 3",
    )


def body(*paragraphs: str, shape_id: int = 3) -> str:
    return sp(list(paragraphs), ph="body", ph_idx=1, shape_id=shape_id, name="Notes Placeholder 2")


def run(text: str) -> str:
    return f'<a:r><a:rPr lang="en-US"/><a:t>{text}</a:t></a:r>'


def group(*shapes: str) -> str:
    return (
        '<p:grpSp><p:nvGrpSpPr><p:cNvPr id="9" name="Group 8"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
        f"<p:grpSpPr/>{''.join(shapes)}</p:grpSp>"
    )


GRAPHIC_FRAME = (
    '<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="7" name="Table 6"/><p:cNvGraphicFramePr/><p:nvPr/>'
    '</p:nvGraphicFramePr><p:xfrm><a:off x="0" y="0"/><a:ext cx="1" cy="1"/></p:xfrm>'
    '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl><a:tr h="1">'
    "<a:tc><a:txBody><a:bodyPr/><a:p><a:r><a:t>cell text</a:t></a:r></a:p></a:txBody></a:tc>"
    "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>"
)

CASES = {
    "body-preferred-over-slide-number": ([SLD_IMG, body("Say hello."), sld_num("1")], "Say hello."),
    "empty-body-falls-back-to-all-shapes": ([SLD_IMG, body(), sld_num("7")], "7"),
    "blank-body-falls-back-to-all-shapes": ([SLD_IMG, body("   ", "\t"), sld_num("7")], "7"),
    "no-body-uses-all-shapes-in-order": (
        [sp(["first"], shape_id=2), SLD_IMG, sp(["second", "third"], shape_id=5)],
        "first\nsecond\nthird",
    ),
    "whitespace-only-is-none": ([SLD_IMG, body("  ", " \t "), sld_num(" ")], None),
    "no-text-at-all-is-none": ([SLD_IMG, body()], None),
    "no-shapes-is-none": ([], None),
    "blank-paragraphs-dropped": ([body("a", "", "   ", "b", "\t")], "a\nb"),
    "inner-spaces-kept": ([body("  indented", "trailing  ")], "  indented\ntrailing  "),
    "runs-concatenate": ([body(f"<a:p>{run('Hello, ')}{run('world')}{run('!')}</a:p>")], "Hello, world!"),
    "field-text-counts": (
        [body(f'<a:p>{run("Page ")}<a:fld id="{{1}}" type="slidenum"><a:t>3</a:t></a:fld></a:p>')],
        "Page 3",
    ),
    "line-break-adds-nothing": ([body(f"<a:p>{run('foo')}<a:br/>{run('bar')}</a:p>")], "foobar"),
    "entities-unescaped": ([body("<a:p><a:r><a:t>Q&amp;A &lt;now&gt; &#x4E2D;&#25991;</a:t></a:r></a:p>")],
                           "Q&A <now> 中文"),
    "cdata-counts": ([body("<a:p><a:r><a:t><![CDATA[x < y && z]]></a:t></a:r></a:p>")], "x < y && z"),
    "text-outside-t-ignored": (
        [body('<a:p><a:pPr algn="l"/>stray<a:r><a:rPr lang="en-US"/><a:t>kept</a:t></a:r>also stray</a:p>')],
        "kept",
    ),
    "several-bodies-only-bodies": (
        [sp(["other"], shape_id=2), body("one", shape_id=3), sld_num("4"), body("two", shape_id=6)],
        "one\ntwo",
    ),
    "second-body-has-the-text": ([body(shape_id=3), sld_num("4"), body("late", shape_id=6)], "late"),
    "placeholder-without-type-is-not-body": (
        [sp(["object text"], ph_idx=1, shape_id=2), body("body text")],
        "body text",
    ),
    "group-skipped-whole": ([group(body("hidden in group")), sld_num("5")], "5"),
    "group-only-is-none": ([group(body("hidden in group"))], None),
    "graphic-frame-skipped": ([GRAPHIC_FRAME, sp(["shape text"], shape_id=2)], "shape text"),
    "unicode-text": ([body("Grüße — 你好 🙂")], "Grüße — 你好 🙂"),
}


@pytest.mark.parametrize("shapes, expected", list(CASES.values()), ids=list(CASES))
def test_notes_text(load, shapes, expected):
    parts = deck_parts([SlideDef(notes_xml=notes_xml(*shapes)), SlideDef(notes="control")])
    prs = load(parts)
    assert prs.slide(0).notes == expected
    assert prs.slide(1).notes == "control"


def _notes_part(load, raw: bytes):
    parts = deck_parts([SlideDef(notes="placeholder")])
    parts["ppt/notesSlides/notesSlide1.xml"] = raw
    return load(parts).slide(0).notes


def test_pretty_printed_notes_ignore_layout_whitespace(load):
    raw = f"""<?xml version="1.0" encoding="UTF-8"?>
<p:notes xmlns:a="{NS_A}" xmlns:p="{NS_P}">
  <p:cSld>
    <p:spTree>
      <p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>
      <p:grpSpPr/>
      <p:sp>
        <p:nvSpPr>
          <p:cNvPr id="3" name="Notes Placeholder 2"/>
          <p:cNvSpPr/>
          <p:nvPr>
            <p:ph type="body" idx="1"/>
          </p:nvPr>
        </p:nvSpPr>
        <p:spPr/>
        <p:txBody>
          <a:bodyPr/>
          <a:p>
            <a:r>
              <a:t>line one</a:t>
            </a:r>
          </a:p>
          <a:p>
            <a:r>
              <a:t>line two</a:t>
            </a:r>
          </a:p>
        </p:txBody>
      </p:sp>
    </p:spTree>
  </p:cSld>
</p:notes>
"""
    assert _notes_part(load, raw.encode()) == "line one\nline two"


def test_placeholder_type_read_with_any_prefix(load):
    raw = notes_xml(
        sp(["not me"], shape_id=2),
        body("me").replace('<p:ph type="body" idx="1"/>', f'<q:ph xmlns:q="{NS_P}" q:type="body" idx="1"/>'),
    )
    assert 'q:type="body"' in raw
    assert _notes_part(load, raw.encode()) == "me"


def test_notes_without_sp_tree_are_none(load):
    raw = f'<?xml version="1.0"?><p:notes xmlns:a="{NS_A}" xmlns:p="{NS_P}"><p:cSld/></p:notes>'
    assert _notes_part(load, raw.encode()) is None


def test_notes_xml_error_keeps_paragraphs_before_it(load):
    raw = notes_xml(body("kept", "also kept"))
    cut = raw.index("</p:txBody>")
    assert _notes_part(load, (raw[:cut] + "<a:p><<<").encode()) == "kept\nalso kept"


def test_notes_invalid_utf8_is_replaced(load):
    raw = notes_xml(body("cafe")).encode().replace(b"cafe", b"caf\xe9!")
    assert _notes_part(load, raw) == "caf\ufffd!"


def test_empty_notes_part_is_none(load):
    assert _notes_part(load, b"") is None
