"""Presentation loading: slide order, canvas size, layout and master chains,
relationship lookup and target resolution.

Slides are told apart by their speaker notes: each test slide carries notes
naming the slide part it came from.
"""

from __future__ import annotations

import pytest

import deckforge
from pptx_builder import (
    REL_IMAGE,
    REL_NOTES_SLIDE,
    REL_SLIDE,
    REL_SLIDE_LAYOUT,
    REL_SLIDE_MASTER,
    REL_THEME,
    SlideDef,
    deck_parts,
    layout_xml,
    notes_for_text,
    presentation_xml,
    rels_xml,
    slide_xml,
)

PRES = "ppt/presentation.xml"
PRES_RELS = "ppt/_rels/presentation.xml.rels"


def numbered(*numbers: int, **kwargs) -> dict[str, bytes]:
    """A deck whose slide part slideN.xml has the notes "slideN"."""
    return deck_parts([SlideDef(number=n, notes=f"slide{n}") for n in numbers], **kwargs)


def order_of(prs) -> list[str | None]:
    return [s.notes for s in prs.slides()]


# --- slide order ------------------------------------------------------------


def test_order_follows_sld_id_lst(load):
    prs = load(numbered(1, 2, 3, order=[3, 1, 2]))
    assert order_of(prs) == ["slide3", "slide1", "slide2"]
    assert [s.index for s in prs.slides()] == [0, 1, 2]


def test_unlisted_slide_parts_are_ignored_when_list_resolves(load):
    # slide2 exists and has a relationship, but sldIdLst does not name it.
    prs = load(numbered(1, 2, 3, order=[3, 1]))
    assert order_of(prs) == ["slide3", "slide1"]


def test_slide_listed_twice_appears_twice(load):
    parts = numbered(1, 2)
    parts[PRES] = presentation_xml(["rId2", "rId3", "rId2"]).encode()
    prs = load(parts)
    assert order_of(prs) == ["slide1", "slide2", "slide1"]


@pytest.mark.parametrize(
    "rels",
    [
        # rId3 (slide2) has no relationship at all.
        [("rId1", REL_SLIDE_MASTER, "slideMasters/slideMaster1.xml"), ("rId2", REL_SLIDE, "slides/slide1.xml"),
         ("rId4", REL_SLIDE, "slides/slide3.xml")],
        # rId3 points at a part that is not in the package.
        [("rId1", REL_SLIDE_MASTER, "slideMasters/slideMaster1.xml"), ("rId2", REL_SLIDE, "slides/slide1.xml"),
         ("rId3", REL_SLIDE, "slides/slide7.xml"), ("rId4", REL_SLIDE, "slides/slide3.xml")],
    ],
    ids=["id-without-relationship", "target-missing"],
)
def test_unresolvable_slide_ids_are_skipped(load, rels):
    parts = numbered(1, 2, 3)
    parts[PRES_RELS] = rels_xml(rels).encode()
    prs = load(parts)
    assert order_of(prs) == ["slide1", "slide3"]
    assert prs.slide_count == 2
    assert repr(prs).startswith("<deckforge.Presentation slide_count=2 ")


def test_listed_slide_whose_part_is_missing_is_skipped(load):
    parts = numbered(1, 2, 3)
    del parts["ppt/slides/slide2.xml"]
    assert order_of(load(parts)) == ["slide1", "slide3"]


@pytest.mark.parametrize(
    "target",
    ["slides/slide1.xml", "/ppt/slides/slide1.xml", "../slides/slide1.xml", "../../slides/slide1.xml"],
    ids=["relative", "absolute", "dot-dot", "dot-dot-twice"],
)
def test_presentation_relationship_target_forms(load, target):
    parts = numbered(1, 2)
    parts[PRES_RELS] = rels_xml(
        [("rId1", REL_SLIDE_MASTER, "slideMasters/slideMaster1.xml"), ("rId2", REL_SLIDE, target),
         ("rId3", REL_SLIDE, "slides/slide2.xml")]
    ).encode()
    assert order_of(load(parts)) == ["slide1", "slide2"]


def test_fallback_without_presentation_rels_orders_numerically(load):
    # Stored in an order that is neither numeric nor by name.
    parts = numbered(10, 2, 1)
    del parts[PRES_RELS]
    assert order_of(load(parts)) == ["slide1", "slide2", "slide10"]


def test_fallback_puts_unnumbered_slides_last(load):
    parts = numbered(10, 2, 1)
    del parts[PRES_RELS]
    parts["ppt/slides/slideExtra.xml"] = slide_xml()
    parts["ppt/slides/slide.xml"] = slide_xml()
    prs = load(parts)
    assert prs.slide_count == 5
    assert order_of(prs) == ["slide1", "slide2", "slide10", None, None]


def test_fallback_when_sld_id_lst_is_empty(load):
    parts = numbered(3, 1)
    parts[PRES] = presentation_xml([]).encode()
    assert order_of(load(parts)) == ["slide1", "slide3"]


def test_fallback_when_no_listed_id_resolves(load):
    parts = numbered(2, 1)
    parts[PRES] = presentation_xml(["rId77", "rId78"]).encode()
    assert order_of(load(parts)) == ["slide1", "slide2"]


def test_fallback_only_takes_slide_parts(load):
    parts = numbered(1)
    del parts[PRES_RELS]
    # None of these is a slide part: inside a _rels folder, not ".xml" (the
    # match is case-sensitive), or outside ppt/slides/.
    parts["ppt/slides/slide5/_rels/slide5.xml"] = slide_xml()
    parts["ppt/slides/slide6.xml.bak"] = slide_xml()
    parts["ppt/slides/slide8.XML"] = slide_xml()
    parts["ppt/slideLayouts/slide7.xml"] = slide_xml()
    assert order_of(load(parts)) == ["slide1"]


@pytest.mark.parametrize(
    "rels_text",
    [
        # Cut off inside the second relationship's start tag.
        '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        f'<Relationship Id="rId2" Type="{REL_SLIDE}" Target="slides/slide1.xml"/>'
        f'<Relationship Id="rId3" Type="{REL_SLIDE}" Targ',
        # A stray end tag after the first relationship.
        '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        f'<Relationship Id="rId2" Type="{REL_SLIDE}" Target="slides/slide1.xml"/></Oops>'
        f'<Relationship Id="rId3" Type="{REL_SLIDE}" Target="slides/slide2.xml"/></Relationships>',
    ],
    ids=["truncated", "mismatched-end-tag"],
)
def test_malformed_presentation_rels_keep_leading_relationships(load, rels_text):
    parts = numbered(1, 2, 3)
    parts[PRES_RELS] = rels_text.encode()
    # Only rId2 survived the broken part, and one resolved slide is enough to
    # use the list rather than fall back to scanning.
    assert order_of(load(parts)) == ["slide1"]


def test_malformed_presentation_rels_with_nothing_usable_falls_back(load):
    parts = numbered(2, 1)
    parts[PRES_RELS] = b"<Relationships><Relationship Id="
    assert order_of(load(parts)) == ["slide1", "slide2"]


def test_presentation_xml_error_keeps_slides_read_before_it(load):
    parts = numbered(1, 2, 3)
    text = presentation_xml(["rId2", "rId3", "rId4"])
    # Break the document right after the second sldId.
    cut = text.index('<p:sldId id="258"')
    parts[PRES] = (text[:cut] + "<p:sldId <<<").encode()
    prs = load(parts)
    assert order_of(prs) == ["slide1", "slide2"]
    # sldSz came after the error, so it was never read.
    assert prs.slide_size == (0, 0)


def test_sld_id_without_relationship_attribute_adds_nothing(load):
    parts = numbered(1, 2)
    text = presentation_xml(["rId2", "rId3"]).replace('r:id="rId2"', 'rid="rId2"')
    parts[PRES] = text.encode()
    assert order_of(load(parts)) == ["slide2"]


def test_sld_id_uses_r_id_not_id_attribute(load):
    # Swapping the numeric ids must not change the order; only r:id matters.
    parts = numbered(1, 2)
    parts[PRES] = (
        presentation_xml(["rId2", "rId3"]).replace('id="256"', 'id="X"').replace('id="257"', 'id="256"')
        .replace('id="X"', 'id="257"')
    ).encode()
    assert order_of(load(parts)) == ["slide1", "slide2"]


@pytest.mark.parametrize("listed", [False, True], ids=["nothing-listed", "listed-parts-missing"])
def test_no_slides_could_be_parsed(load, listed):
    parts = numbered(1, 2)
    del parts["ppt/slides/slide1.xml"], parts["ppt/slides/slide2.xml"]
    if not listed:
        parts[PRES] = presentation_xml([]).encode()
        del parts[PRES_RELS]
    with pytest.raises(deckforge.PptXmlError) as excinfo:
        load(parts)
    assert str(excinfo.value) == "xml error: no slides could be parsed"


# --- canvas size ------------------------------------------------------------


@pytest.mark.parametrize(
    "size, expected",
    [
        ((12192000, 6858000), (12192000, 6858000)),
        ((9144000, 6858000), (9144000, 6858000)),
        (None, (0, 0)),
        (("12.5", "6858000"), (0, 6858000)),
        (("12192000", "1e6"), (12192000, 0)),
        (("+5", "-7"), (5, -7)),
        (("+", "-"), (0, 0)),
        (("", "0"), (0, 0)),
        ((" 5", "5 "), (0, 0)),
        (("0x10", "٣"), (0, 0)),
        (("9223372036854775807", "-9223372036854775808"), (9223372036854775807, -9223372036854775808)),
        (("9223372036854775808", "99999999999999999999999"), (0, 0)),
        (("007", "+0012"), (7, 12)),
    ],
    ids=[
        "widescreen", "4:3", "missing", "decimal-point", "exponent", "signs", "lone-signs", "empty",
        "spaces", "hex-and-non-ascii-digit", "int64-limits", "overflow", "leading-zeros",
    ],
)
def test_slide_size_parsing(load, size, expected):
    prs = load(deck_parts(1, slide_size=size))
    assert prs.slide_size == expected
    assert prs.slide_size_points == (expected[0] / 12700.0, expected[1] / 12700.0)


def test_slide_size_missing_attribute(load):
    parts = deck_parts(1)
    parts[PRES] = parts[PRES].replace(b' cy="6858000"', b"")
    assert load(parts).slide_size == (12192000, 0)


# --- layouts, masters and relationships -----------------------------------------


def test_shared_layout_names_are_file_names(load):
    parts = deck_parts([SlideDef(layout=2), SlideDef(layout=2), SlideDef(layout=1)])
    # The display name differs from the file name; the file name is reported.
    parts["ppt/slideLayouts/slideLayout2.xml"] = layout_xml("Title and Content").encode()
    prs = load(parts)
    assert [s.layout_name for s in prs.slides()] == [
        "slideLayout2.xml", "slideLayout2.xml", "slideLayout1.xml",
    ]
    assert [s.master_name for s in prs.slides()] == ["slideMaster1.xml"] * 3


def test_master_follows_each_layout(load):
    prs = load(
        deck_parts(
            [SlideDef(layout=1), SlideDef(layout=3), SlideDef(layout=2)],
            layout_masters={1: 1, 2: 2, 3: 2},
        )
    )
    assert [(s.layout_name, s.master_name) for s in prs.slides()] == [
        ("slideLayout1.xml", "slideMaster1.xml"),
        ("slideLayout3.xml", "slideMaster2.xml"),
        ("slideLayout2.xml", "slideMaster2.xml"),
    ]


def test_slide_without_relationships(load):
    parts = deck_parts(2)
    del parts["ppt/slides/_rels/slide1.xml.rels"]
    prs = load(parts)
    assert prs.slide_count == 2
    assert (prs.slide(0).layout_name, prs.slide(0).master_name, prs.slide(0).notes) == (None, None, None)
    assert prs.slide(1).layout_name == "slideLayout1.xml"


def test_slide_without_layout_relationship(load):
    prs = load(deck_parts([SlideDef(layout=None, notes="still has notes")]))
    s = prs.slide(0)
    assert (s.layout_name, s.master_name, s.notes) == (None, None, "still has notes")


def test_layout_without_relationships_has_no_master(load):
    parts = deck_parts(1)
    del parts["ppt/slideLayouts/_rels/slideLayout1.xml.rels"]
    s = load(parts).slide(0)
    assert (s.layout_name, s.master_name) == ("slideLayout1.xml", None)


def test_layout_name_comes_from_the_relationship_target(load):
    # The layout part itself is missing: the name is still the target's file
    # name, but its master cannot be found.
    parts = deck_parts(1)
    parts["ppt/slides/_rels/slide1.xml.rels"] = rels_xml(
        [("rId1", REL_SLIDE_LAYOUT, "../slideLayouts/slideLayout9.xml")]
    ).encode()
    s = load(parts).slide(0)
    assert (s.layout_name, s.master_name) == ("slideLayout9.xml", None)


def test_missing_master_and_theme_parts_do_not_stop_the_load(load):
    parts = deck_parts(2)
    del parts["ppt/slideMasters/slideMaster1.xml"]
    del parts["ppt/theme/theme1.xml"]
    del parts["ppt/slideLayouts/slideLayout1.xml"]
    prs = load(parts)
    assert prs.slide_count == 2
    # Names come from relationships, which are still there.
    assert [(s.layout_name, s.master_name) for s in prs.slides()] == [
        ("slideLayout1.xml", "slideMaster1.xml")
    ] * 2


def test_relationship_ids_compare_as_text(load):
    # Both relationships are layouts; "rId10" sorts before "rId2" as text.
    parts = deck_parts([SlideDef(layout=1)], layout_masters={1: 1, 2: 2})
    parts["ppt/slides/_rels/slide1.xml.rels"] = rels_xml(
        [
            ("rId2", REL_SLIDE_LAYOUT, "../slideLayouts/slideLayout1.xml"),
            ("rId10", REL_SLIDE_LAYOUT, "../slideLayouts/slideLayout2.xml"),
        ]
    ).encode()
    parts["ppt/slideLayouts/_rels/slideLayout1.xml.rels"] = rels_xml(
        [
            ("rId2", REL_SLIDE_MASTER, "../slideMasters/slideMaster1.xml"),
            ("rId10", REL_SLIDE_MASTER, "../slideMasters/slideMaster2.xml"),
        ]
    ).encode()
    s = load(parts).slide(0)
    assert s.layout_name == "slideLayout2.xml"
    assert s.master_name == "slideMaster2.xml"


def test_relationship_type_is_matched_by_fragment(load):
    # The first relationship in id order whose type contains "slideLayout" wins,
    # whatever namespace the type URI uses (Strict OOXML files use purl.oclc.org);
    # other types listed earlier are passed over.
    parts = deck_parts([SlideDef(layout=2)], layout_masters={1: 1, 2: 1})
    parts["ppt/slides/_rels/slide1.xml.rels"] = rels_xml(
        [
            ("rId1", REL_IMAGE, "../media/image1.png"),
            ("rId2", REL_SLIDE_MASTER, "../slideMasters/slideMaster1.xml"),
            ("rId3", "http://purl.oclc.org/ooxml/officeDocument/relationships/slideLayout",
             "../slideLayouts/slideLayout1.xml"),
            ("rId4", REL_SLIDE_LAYOUT, "../slideLayouts/slideLayout2.xml"),
        ]
    ).encode()
    assert load(parts).slide(0).layout_name == "slideLayout1.xml"


def test_relationship_type_match_is_case_sensitive(load):
    parts = deck_parts(1)
    parts["ppt/slides/_rels/slide1.xml.rels"] = rels_xml(
        [("rId1", REL_SLIDE_LAYOUT.replace("slideLayout", "SlideLayout"), "../slideLayouts/slideLayout1.xml")]
    ).encode()
    assert load(parts).slide(0).layout_name is None


def test_duplicate_relationship_id_last_wins(load):
    parts = deck_parts([SlideDef(layout=1)], layout_masters={1: 1, 2: 1})
    parts["ppt/slides/_rels/slide1.xml.rels"] = rels_xml(
        [
            ("rId1", REL_SLIDE_LAYOUT, "../slideLayouts/slideLayout1.xml"),
            ("rId1", REL_SLIDE_LAYOUT, "../slideLayouts/slideLayout2.xml"),
        ]
    ).encode()
    assert load(parts).slide(0).layout_name == "slideLayout2.xml"


def test_relationship_with_empty_id_is_ignored(load):
    parts = deck_parts([SlideDef(layout=1)], layout_masters={1: 1, 2: 1})
    parts["ppt/slides/_rels/slide1.xml.rels"] = rels_xml(
        [
            ("", REL_SLIDE_LAYOUT, "../slideLayouts/slideLayout2.xml"),
            ("rId5", REL_SLIDE_LAYOUT, "../slideLayouts/slideLayout1.xml"),
        ]
    ).encode()
    assert load(parts).slide(0).layout_name == "slideLayout1.xml"


def test_relationship_attributes_are_unescaped(load):
    parts = deck_parts(1)
    parts["ppt/slides/_rels/slide1.xml.rels"] = rels_xml(
        [("rId1", REL_SLIDE_LAYOUT, "../slideLayouts/a&b.xml")]
    ).encode()
    assert b"a&amp;b.xml" in parts["ppt/slides/_rels/slide1.xml.rels"]
    assert load(parts).slide(0).layout_name == "a&b.xml"


def test_relationship_element_prefix_is_ignored(load):
    parts = deck_parts(1)
    parts["ppt/slides/_rels/slide1.xml.rels"] = (
        '<?xml version="1.0"?>'
        '<pr:Relationships xmlns:pr="http://schemas.openxmlformats.org/package/2006/relationships">'
        f'<pr:Relationship Id="rId1" Type="{REL_SLIDE_LAYOUT}" Target="../slideLayouts/slideLayout1.xml"/>'
        "</pr:Relationships>"
    ).encode()
    assert load(parts).slide(0).layout_name == "slideLayout1.xml"


@pytest.mark.parametrize(
    "target",
    [
        "../notesSlides/notesSlide1.xml",
        "/ppt/notesSlides/notesSlide1.xml",
        "../../notesSlides/notesSlide1.xml",
        "notesSlides/notesSlide1.xml",
    ],
    ids=["dot-dot", "absolute", "dot-dot-twice", "bare"],
)
def test_notes_target_forms(load, target):
    # Targets resolve against the ppt/ folder whatever the source part.
    parts = deck_parts([SlideDef(notes="found")])
    parts["ppt/slides/_rels/slide1.xml.rels"] = rels_xml(
        [("rId1", REL_SLIDE_LAYOUT, "../slideLayouts/slideLayout1.xml"), ("rId2", REL_NOTES_SLIDE, target)]
    ).encode()
    assert load(parts).slide(0).notes == "found"


def test_notes_relationship_to_missing_part(load):
    parts = deck_parts([SlideDef(notes="gone"), SlideDef(notes="here")])
    del parts["ppt/notesSlides/notesSlide1.xml"]
    prs = load(parts)
    assert [s.notes for s in prs.slides()] == [None, "here"]


def test_notes_found_by_type_not_by_file_name(load):
    parts = deck_parts(2)
    parts["ppt/notesSlides/speaker.xml"] = notes_for_text("renamed").encode()
    parts["ppt/slides/_rels/slide2.xml.rels"] = rels_xml(
        [("rId1", REL_SLIDE_LAYOUT, "../slideLayouts/slideLayout1.xml"),
         ("rId2", REL_NOTES_SLIDE, "../notesSlides/speaker.xml")]
    ).encode()
    prs = load(parts)
    assert [s.notes for s in prs.slides()] == [None, "renamed"]


def test_theme_relationship_to_missing_part_is_harmless(load):
    parts = deck_parts(1)
    parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"] = rels_xml(
        [("rId1", REL_SLIDE_LAYOUT, "../slideLayouts/slideLayout1.xml"), ("rId2", REL_THEME, "../theme/nope.xml")]
    ).encode()
    s = load(parts).slide(0)
    assert (s.layout_name, s.master_name) == ("slideLayout1.xml", "slideMaster1.xml")


def test_malformed_slide_part_still_counts_as_a_slide(load):
    # XML errors inside a slide shorten what is read; they do not drop the slide.
    parts = deck_parts(["first", "second"])
    parts["ppt/slides/slide1.xml"] = b"<p:sld xmlns:p='x'><p:cSld><p:spTree><<<"
    prs = load(parts)
    assert prs.slide_count == 2
    assert [s.notes for s in prs.slides()] == ["first", "second"]
    assert prs.slide(0).layout_name == "slideLayout1.xml"


def test_many_slides_share_one_layout(load):
    prs = load(deck_parts([SlideDef(layout=1 + i % 2, notes=str(i)) for i in range(60)]))
    assert prs.slide_count == 60
    assert [s.notes for s in prs.slides()] == [str(i) for i in range(60)]
    assert {s.layout_name for s in prs.slides()} == {"slideLayout1.xml", "slideLayout2.xml"}
