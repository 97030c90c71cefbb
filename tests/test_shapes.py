"""Shape dictionaries of `Slide.shapes()`: keys and their order, Python types,
units, the None rules, groups, tables, pictures and run properties.

Most decks are hand-written PresentationML from pptx_builder so each case
differs from the next in exactly one attribute; the committed decks under
fixtures/ check the same rules on what python-pptx and LibreOffice write."""

from __future__ import annotations

import zipfile
from pathlib import Path

import pytest

import deckforge
from pptx_builder import (
    REL_IMAGE,
    URI_CHART,
    SlideDef,
    alternate_content,
    br,
    build_zip,
    cell,
    connector,
    deck_parts,
    fld,
    gradient,
    graphic_frame,
    group,
    line,
    one_slide,
    para,
    pic,
    png_bytes,
    run,
    scheme_fill,
    shape,
    slide_xml,
    solid,
    table,
    xfrm,
)

FIXTURES = Path(__file__).resolve().parent / "fixtures"

KEYS = {
    "text": ["kind", "rect", "rect_points", "paragraphs", "text"],
    "auto": ["kind", "rect", "rect_points", "geometry", "fill", "stroke", "stroke_width_emu", "stroke_dash",
             "paragraphs", "text"],
    "connector": ["kind", "rect", "rect_points", "geometry", "fill", "stroke", "stroke_width_emu", "stroke_dash"],
    "picture": ["kind", "rect", "rect_points", "rel_id", "media", "image_bytes_len"],
    "group": ["kind", "children"],
    "placeholder": ["kind", "rect", "rect_points", "uri"],
    "table": ["kind", "rect", "rect_points", "col_widths", "rows"],
}
PARAGRAPH_KEYS = ["runs", "text", "level", "align"]
RUN_KEYS = ["text", "kind", "field_type", "font", "ea_font", "cs_font", "size_pt", "bold", "italic", "underline",
            "strike", "color"]
ROW_KEYS = ["cells", "text", "height"]
CELL_KEYS = ["paragraphs", "text", "col_span", "row_span", "fill", "merged"]

IMAGE = png_bytes(3, 2, (1, 2, 3))
IMAGE_REL = ("rIdImg", REL_IMAGE, "../media/image3.png")


def shapes_of(*xml: str, rels=(), media=None) -> list[dict]:
    data = one_slide(*xml, rels=rels, media=media)
    return deckforge.open_bytes(data).slide(0).shapes()


def only(*xml: str, **kw) -> dict:
    shapes = shapes_of(*xml, **kw)
    assert len(shapes) == 1, shapes
    return shapes[0]


def first_run(d: dict) -> dict:
    return d["paragraphs"][0]["runs"][0]


def walk(shapes):
    """Every dict of a shape list, groups entered depth first, without recursion."""
    stack = list(reversed(shapes))
    while stack:
        d = stack.pop()
        yield d
        stack.extend(reversed(d.get("children", [])))


# ---------------------------------------------------------------------------
# Keys, order and types
# ---------------------------------------------------------------------------

RECT = (914400, 457200, 1828800, 914400)
ALL_KINDS = [
    shape(["plain text"], rect=RECT),
    shape([para(run("auto", b="1", sz="1200", color="FF0000"))], rect=RECT, geometry="ellipse",
          fill=solid("00FF00"), ln=line("0000FF", w=9525, dash="dash")),
    connector(RECT, ln=line("123456", w=12700)),
    pic("rIdImg", RECT),
    group(shape(["in group"], rect=RECT), rect=RECT),
    graphic_frame(URI_CHART, RECT),
    table([[cell("a", fill="ABCDEF"), "b"], ["c", "d"]], rect=RECT),
]


@pytest.fixture(scope="module")
def every_kind() -> list[dict]:
    return shapes_of(*ALL_KINDS, rels=[IMAGE_REL], media={"image3.png": IMAGE})


def test_one_dict_per_top_level_shape_in_document_order(every_kind):
    assert isinstance(every_kind, list)
    assert all(type(d) is dict for d in every_kind)
    assert [d["kind"] for d in every_kind] == ["text", "auto", "connector", "picture", "group", "placeholder", "table"]


@pytest.mark.parametrize("kind", list(KEYS))
def test_keys_in_insertion_order(every_kind, kind):
    (d,) = [d for d in every_kind if d["kind"] == kind]
    assert list(d) == KEYS[kind]


def _check_paragraphs(paragraphs):
    assert type(paragraphs) is list
    for p in paragraphs:
        assert list(p) == PARAGRAPH_KEYS
        assert type(p["text"]) is str and type(p["level"]) is int
        assert p["align"] is None or type(p["align"]) is str
        assert p["text"] == "".join(r["text"] for r in p["runs"])
        for r in p["runs"]:
            assert list(r) == RUN_KEYS
            assert type(r["text"]) is str and r["kind"] in ("text", "break", "field")
            for key in ("field_type", "font", "ea_font", "cs_font", "color"):
                assert r[key] is None or type(r[key]) is str
            assert r["size_pt"] is None or type(r["size_pt"]) is float
            for key in ("bold", "italic", "underline", "strike"):
                assert type(r[key]) is bool


def test_value_types(every_kind):
    for d in walk(every_kind):
        if d["kind"] != "group":
            assert type(d["rect"]) is tuple and [type(v) for v in d["rect"]] == [int] * 4
            assert type(d["rect_points"]) is tuple and [type(v) for v in d["rect_points"]] == [float] * 4
        if "paragraphs" in d:
            _check_paragraphs(d["paragraphs"])
        if d["kind"] in ("auto", "connector"):
            assert type(d["geometry"]) is str
            assert type(d["stroke"]) is str and type(d["stroke_width_emu"]) is int
        if d["kind"] == "picture":
            assert type(d["rel_id"]) is str and type(d["media"]) is str and type(d["image_bytes_len"]) is int
        if d["kind"] == "table":
            assert [type(w) for w in d["col_widths"]] == [int] * 2
            for row in d["rows"]:
                assert list(row) == ROW_KEYS
                assert type(row["height"]) is int
                assert row["text"] == [c["text"] for c in row["cells"]]
                for c in row["cells"]:
                    assert list(c) == CELL_KEYS
                    _check_paragraphs(c["paragraphs"])
                    assert type(c["col_span"]) is int and type(c["row_span"]) is int
                    assert type(c["merged"]) is bool


def test_values_of_every_kind(every_kind):
    text, auto, conn, picture, grp, frame, tbl = every_kind
    assert text["text"] == "plain text"
    assert (auto["geometry"], auto["fill"], auto["stroke"], auto["stroke_width_emu"], auto["stroke_dash"]) == (
        "ellipse", "00FF00", "0000FF", 9525, "dash")
    assert first_run(auto) == {
        "text": "auto", "kind": "text", "field_type": None, "font": None, "ea_font": None, "cs_font": None,
        "size_pt": 12.0, "bold": True, "italic": False, "underline": False, "strike": False, "color": "FF0000",
    }
    assert (conn["geometry"], conn["fill"], conn["stroke"], conn["stroke_width_emu"], conn["stroke_dash"]) == (
        "straightConnector1", None, "123456", 12700, None)
    assert (picture["rel_id"], picture["media"], picture["image_bytes_len"]) == ("rIdImg", "image3.png", len(IMAGE))
    assert grp["children"][0]["text"] == "in group"
    assert frame["uri"] == URI_CHART
    assert tbl["col_widths"] == [2032000, 2032000]
    assert [r["text"] for r in tbl["rows"]] == [["a", "b"], ["c", "d"]]
    assert [r["height"] for r in tbl["rows"]] == [370840, 370840]
    assert tbl["rows"][0]["cells"][0]["fill"] == "ABCDEF"
    for d in walk(every_kind):
        if "rect" in d:
            assert d["rect"] == RECT
            assert d["rect_points"] == tuple(v / 12700.0 for v in RECT)


def test_shapes_builds_fresh_lists(every_kind):
    prs = deckforge.open_bytes(one_slide(*ALL_KINDS, rels=[IMAGE_REL], media={"image3.png": IMAGE}))
    slide = prs.slide(0)
    first = slide.shapes()
    first[0]["text"] = "changed"
    first[6]["rows"].clear()
    first.pop()
    assert slide.shapes() == every_kind
    assert repr(slide) == f"<deckforge.Slide index=0 shapes={len(every_kind)}>"


def test_self_closing_shape_elements_are_ignored():
    empties = "<p:sp/><p:pic/><p:grpSp/><p:cxnSp/><p:graphicFrame/>"
    shapes = shapes_of(shape(["a"]), empties, group(empties, shape(["b"])))
    assert [d["kind"] for d in shapes] == ["text", "group"]
    assert [c["text"] for c in shapes[1]["children"]] == ["b"]


def test_shape_tree_found_inside_unknown_wrappers():
    part = slide_xml(shape(["wrapped"])).replace("<p:spTree>", "<p:wrapper><p:spTree>").replace(
        "</p:spTree>", "</p:spTree></p:wrapper>")
    parts = deck_parts([SlideDef()])
    parts["ppt/slides/slide1.xml"] = part.encode("utf-8")
    slide = deckforge.open_bytes(build_zip(parts)).slide(0)
    assert [d["text"] for d in slide.shapes()] == ["wrapped"]


def test_slide_without_shapes():
    slide = deckforge.open_bytes(one_slide()).slide(0)
    assert slide.shapes() == []
    assert repr(slide) == "<deckforge.Slide index=0 shapes=0>"


# ---------------------------------------------------------------------------
# rect and rect_points
# ---------------------------------------------------------------------------


@pytest.mark.parametrize(
    "off, ext, rect",
    [
        (("0", "0"), ("12192000", "6858000"), (0, 0, 12192000, 6858000)),
        (("-914400", "+5"), ("1", "3"), (-914400, 5, 1, 3)),
        (("1099511627776", "7"), ("9223372036854775807", "1"), (1099511627776, 7, 9223372036854775807, 1)),
        # an empty coordinate counts as 0
        (("", "10"), ("20", "30"), (0, 10, 20, 30)),
        # a value that does not parse voids its element, and so the frame
        (("12.5", "0"), ("100", "100"), None),
        (("0", "0"), ("100", "1e3"), None),
        (("99999999999999999999", "0"), ("100", "100"), None),
        (("0", "0"), ("-", "100"), None),
        (("0x10", "0"), ("100", "100"), None),
        ((None, "0"), ("100", "100"), None),
        (("0", "0"), ("100", None), None),
    ],
)
def test_rect_parsing(off, ext, rect):
    d = only(shape(["x"], rect=(*off, *ext)))
    assert d["rect"] == rect
    if rect is None:
        assert d["rect_points"] is None
    else:
        assert all(type(v) is int for v in d["rect"])
        assert d["rect_points"] == tuple(v / 12700.0 for v in rect)
        assert all(type(v) is float for v in d["rect_points"])


@pytest.mark.parametrize(
    "sp_pr",
    [
        "",  # no xfrm at all
        "<a:xfrm/>",
        '<a:xfrm><a:off x="1" y="2"/></a:xfrm>',
        '<a:xfrm><a:ext cx="1" cy="2"/></a:xfrm>',
        '<a:xfrm><a:off x="1"/><a:ext cx="1" cy="2"/></a:xfrm>',
    ],
    ids=["no-xfrm", "empty-xfrm", "off-only", "ext-only", "off-missing-y"],
)
def test_rect_none_without_complete_frame(sp_pr):
    d = only(shape(["x"], sp_pr=sp_pr))
    assert d["rect"] is None and d["rect_points"] is None


def test_rect_points_is_exact_division():
    rect = (1, 12699, 12701, 3 * 12700 + 1)
    d = only(shape(["x"], rect=rect))
    assert d["rect_points"] == (1 / 12700.0, 12699 / 12700.0, 12701 / 12700.0, (3 * 12700 + 1) / 12700.0)


def test_rotation_and_flips_do_not_change_the_rect():
    d = only(shape(["x"], sp_pr=xfrm((1, 2, 3, 4), rot="5400000", flip_h="1")))
    assert d["rect"] == (1, 2, 3, 4)


def test_graphic_frame_rect_comes_from_its_own_xfrm():
    d = only(graphic_frame(URI_CHART, (10, 20, 30, 40)))
    assert d["rect"] == (10, 20, 30, 40)


# ---------------------------------------------------------------------------
# "text" versus "auto"
# ---------------------------------------------------------------------------


STYLE = (
    '<p:style><a:lnRef idx="2"><a:schemeClr val="accent1"/></a:lnRef><a:fillRef idx="1"><a:schemeClr val="accent1"/>'
    '</a:fillRef><a:effectRef idx="0"><a:schemeClr val="accent1"/></a:effectRef><a:fontRef idx="minor">'
    '<a:schemeClr val="lt1"/></a:fontRef></p:style>'
)


@pytest.mark.parametrize(
    "sp_pr, kind, geometry",
    [
        ("", "text", None),
        ("<a:noFill/>", "text", None),
        ('<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>', "auto", "rect"),
        ('<a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:noFill/>', "auto", "rect"),
        (solid("FF0000"), "auto", None),
        (gradient("FF0000", "0000FF"), "auto", None),
        ('<a:custGeom><a:pathLst/></a:custGeom>' + solid("FF0000"), "auto", None),
        (line("FF0000"), "auto", None),
        ('<a:prstGeom prst="wedgeRoundRectCallout"><a:avLst><a:gd name="adj1" fmla="val -20000"/></a:avLst></a:prstGeom>',
         "auto", "wedgeRoundRectCallout"),
    ],
    ids=["nothing", "noFill", "preset", "preset-noFill", "solid", "gradient", "custGeom-solid", "line", "callout"],
)
def test_sp_classification(sp_pr, kind, geometry):
    d = only(shape(["words"], sp_pr=sp_pr))
    assert d["kind"] == kind
    assert list(d) == KEYS[kind]
    assert d["text"] == "words"
    if kind == "auto":
        assert d["geometry"] == geometry


@pytest.mark.parametrize(
    "body, kind, paragraphs, text",
    [
        (None, "text", [], ""),
        (None, "auto", [], None),
        ("<p:txBody><a:bodyPr/><a:lstStyle/></p:txBody>", "text", [], ""),
        ("<p:txBody><a:bodyPr/><a:lstStyle/></p:txBody>", "auto", [], None),
        ('<p:txBody><a:bodyPr/><a:lstStyle><a:lvl2pPr marL="10"/></a:lstStyle></p:txBody>', "auto", [], ""),
        ("<p:txBody><a:bodyPr/><a:p/></p:txBody>", "auto",
         [{"runs": [], "text": "", "level": 0, "align": None}], ""),
        ("<p:txBody><a:bodyPr/><a:p/><a:p/></p:txBody>", "text",
         [{"runs": [], "text": "", "level": 0, "align": None}] * 2, "\n"),
    ],
    ids=["text-no-body", "auto-no-body", "text-empty-body", "auto-empty-body", "auto-own-list-style",
         "auto-one-empty-paragraph", "text-two-empty-paragraphs"],
)
def test_text_body_presence(body, kind, paragraphs, text):
    sp_pr = '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>' if kind == "auto" else ""
    xml = shape(None, sp_pr=sp_pr)
    if body is not None:
        xml = xml.replace("</p:sp>", body + "</p:sp>")
    d = only(xml)
    assert d["kind"] == kind
    assert d["paragraphs"] == paragraphs
    assert d["text"] == text


def test_style_references_alone_keep_a_text_shape():
    d = only(shape(["words"]).replace("</p:spPr>", "</p:spPr>" + STYLE))
    assert (d["kind"], d["text"]) == ("text", "words")


def test_placeholder_without_own_position_has_no_rect():
    d = only(shape(["Title"], ph="title"))
    assert (d["kind"], d["rect"], d["rect_points"], d["text"]) == ("text", None, None, "Title")


# ---------------------------------------------------------------------------
# Colours, fills and lines
# ---------------------------------------------------------------------------

PRESET = '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>'


@pytest.mark.parametrize(
    "fill, expected",
    [
        (solid("4472C4"), "4472C4"),
        (solid("4472c4"), "4472C4"),
        (solid(" ff8000 "), "FF8000"),
        (solid("FF80"), None),
        (solid("GG0000"), None),
        (scheme_fill("accent1"), None),
        ('<a:solidFill><a:schemeClr val="accent1"><a:lumMod val="75000"/></a:schemeClr></a:solidFill>', None),
        ('<a:solidFill><a:srgbClr val="102030"><a:alpha val="50000"/></a:srgbClr></a:solidFill>', "102030"),
        ('<a:solidFill><a:sysClr val="windowText" lastClr="1F2E3D"/></a:solidFill>', "1F2E3D"),
        ('<a:solidFill><a:sysClr val="window"/></a:solidFill>', "FFFFFF"),
        ('<a:solidFill><a:prstClr val="black"/></a:solidFill>', None),
        ("<a:noFill/>", None),
        (gradient("00b050", "0000FF"), "00B050"),
        (gradient('<a:schemeClr val="accent2"/>', "0000FF"), None),
        (gradient('<a:prstClr val="red"/>', "0000FF"), "0000FF"),
        ('<a:gradFill><a:gsLst/></a:gradFill>', None),
        ('<a:blipFill><a:blip r:embed="rIdImg"/></a:blipFill>', None),
        ('<a:pattFill prst="pct5"><a:fgClr><a:srgbClr val="FF0000"/></a:fgClr></a:pattFill>', None),
        (solid("FF0000") + "<a:noFill/>", None),
        ("<a:noFill/>" + solid("00FF00"), "00FF00"),
        (solid("FF0000") + gradient("0000FF"), "0000FF"),
    ],
    ids=["rgb", "lower-case", "padded", "short", "not-hex", "scheme", "scheme-modified", "rgb-alpha", "sys-last",
         "sys-window", "preset-colour", "noFill", "gradient", "gradient-scheme-first", "gradient-preset-first",
         "gradient-no-stops", "blip", "pattern", "solid-then-noFill", "noFill-then-solid", "solid-then-gradient"],
)
def test_fill(fill, expected):
    d = only(shape(["x"], sp_pr=PRESET + fill))
    assert d["kind"] == "auto"
    assert d["fill"] == expected


@pytest.mark.parametrize(
    "ln, stroke, width, dash",
    [
        (None, None, None, None),
        (line("c00000", w=12700, dash="sysDot"), "C00000", 12700, "sysDot"),
        (line(w="25400"), None, 25400, None),
        (line("00FF00"), "00FF00", None, None),
        ('<a:ln w="9525"><a:solidFill><a:schemeClr val="tx1"/></a:solidFill></a:ln>', None, 9525, None),
        ('<a:ln w="0"><a:noFill/></a:ln>', None, 0, None),
        (line(w="12.5", dash="lgDashDot"), None, None, "lgDashDot"),
        (line(w="big"), None, None, None),
    ],
    ids=["no-line", "full", "width-only", "colour-only", "scheme-colour", "zero-width-noFill", "bad-width",
         "word-width"],
)
def test_line(ln, stroke, width, dash):
    d = only(shape(["x"], sp_pr=PRESET + (ln or "")))
    assert (d["stroke"], d["stroke_width_emu"], d["stroke_dash"]) == (stroke, width, dash)
    assert d["stroke_width_emu"] is None or type(d["stroke_width_emu"]) is int


def test_connector_fill_and_line():
    d = only(connector((0, 0, 100, 0), geometry="bentConnector3",
                       ln=line("0070C0", w=3175, dash="dash")).replace("</p:spPr>", solid("ABCDEF") + "</p:spPr>"))
    assert d == {
        "kind": "connector", "rect": (0, 0, 100, 0), "rect_points": (0.0, 0.0, 100 / 12700.0, 0.0),
        "geometry": "bentConnector3", "fill": "ABCDEF", "stroke": "0070C0", "stroke_width_emu": 3175,
        "stroke_dash": "dash",
    }


# ---------------------------------------------------------------------------
# Paragraphs and runs
# ---------------------------------------------------------------------------


@pytest.mark.parametrize(
    "props, expected",
    [
        ({}, {}),
        ({"b": "1", "i": "1", "u": "sng", "strike": "sngStrike"},
         {"bold": True, "italic": True, "underline": True, "strike": True}),
        ({"b": "true", "i": "True", "u": "dbl", "strike": "dblStrike"},
         {"bold": True, "italic": True, "underline": True, "strike": True}),
        ({"b": "ON"}, {"bold": True}),
        ({"b": "0", "i": "false", "u": "none", "strike": "noStrike"}, {}),
        ({"b": "yes", "i": "2"}, {}),
        ({"sz": "1800"}, {"size_pt": 18.0}),
        ({"sz": "1050"}, {"size_pt": 10.5}),
        ({"sz": "100"}, {"size_pt": 1.0}),
        ({"sz": "abc"}, {}),
        ({"sz": ""}, {}),
        ({"color": "c00000"}, {"color": "C00000"}),
        ({"latin": "Georgia", "ea": "MS Mincho", "cs": "Arial"},
         {"font": "Georgia", "ea_font": "MS Mincho", "cs_font": "Arial"}),
        ({"latin": "+mn-lt", "ea": "+mj-ea"}, {"font": "+mn-lt", "ea_font": "+mj-ea"}),
        ({"latin": ""}, {}),
    ],
    ids=["nothing", "flags-1", "flags-true", "upper-case-on", "flags-off", "not-booleans", "sz-1800",
         "sz-1050", "sz-100", "sz-word", "sz-empty", "colour", "typefaces", "theme-references", "empty-typeface"],
)
def test_run_properties(props, expected):
    d = only(shape([para(run("r", **props))]))
    defaults = {"text": "r", "kind": "text", "field_type": None, "font": None, "ea_font": None, "cs_font": None,
                "size_pt": None, "bold": False, "italic": False, "underline": False, "strike": False,
                "color": None}
    assert first_run(d) == defaults | expected


@pytest.mark.parametrize(
    "children, font",
    [
        ('<a:latin typeface="First"/><a:latin typeface="Second"/>', "First"),
        ('<a:latin typeface=""/><a:latin typeface="Second"/>', "Second"),
        ('<a:solidFill><a:schemeClr val="tx1"/></a:solidFill><a:latin typeface="Only"/>', "Only"),
    ],
)
def test_first_typeface_wins(children, font):
    xml = f'<a:r><a:rPr lang="en-US">{children}</a:rPr><a:t>r</a:t></a:r>'
    r = first_run(only(shape([para(xml)])))
    assert r["font"] == font and r["color"] is None


def test_break_field_and_text_runs():
    d = only(shape([para(
        run("first", b="1"),
        br('<a:rPr b="1" sz="4000"><a:latin typeface="Impact"/></a:rPr>'),
        run("second"),
        fld("7", "slidenum", i="1"),
        fld("stored text", None),
        '<a:fld id="{1}" type="datetime1"><a:t>1/2/2024</a:t></a:fld>',
    )]))
    runs = d["paragraphs"][0]["runs"]
    assert [(r["kind"], r["text"], r["field_type"]) for r in runs] == [
        ("text", "first", None),
        ("break", "\n", None),
        ("text", "second", None),
        ("field", "7", "slidenum"),
        ("field", "stored text", None),
        ("field", "1/2/2024", "datetime1"),
    ]
    # A break takes none of its own rPr.
    assert runs[1] == {"text": "\n", "kind": "break", "field_type": None, "font": None, "ea_font": None,
                            "cs_font": None, "size_pt": None, "bold": False, "italic": False, "underline": False,
                            "strike": False, "color": None}
    assert runs[3]["italic"] is True
    assert d["paragraphs"][0]["text"] == "first\nsecond7stored text1/2/2024"
    assert d["text"] == d["paragraphs"][0]["text"]


@pytest.mark.parametrize(
    "t_xml, text",
    [
        ("<a:t>&lt;a &amp; b&gt; &quot;q&quot; &#x4E2D;&#25991;</a:t>", '<a & b> "q" 中文'),
        ("<a:t>  two  spaces\t</a:t>", "  two  spaces\t"),
        ("<a:t>a<![CDATA[<b>&amp;]]>c</a:t>", "a<b>&amp;c"),
        ("<a:t/>", ""),
        ("", ""),
        ("<a:t>Grüße — 多语言 🙂</a:t>", "Grüße — 多语言 🙂"),
    ],
    ids=["entities", "white-space", "cdata", "empty-t", "no-t", "non-ascii"],
)
def test_run_text(t_xml, text):
    d = only(shape([f'<a:p><a:r><a:rPr lang="en-US"/>{t_xml}</a:r></a:p>']))
    assert first_run(d)["text"] == text
    assert d["text"] == text


@pytest.mark.parametrize(
    "lvl, algn, level, align",
    [
        (None, None, 0, None),
        ("0", "l", 0, "l"),
        ("1", "ctr", 1, "ctr"),
        ("8", "just", 8, "just"),
        ("+2", "dist", 2, "dist"),
        ("300", None, 0, None),
        ("12.5", None, 0, None),
        ("abc", None, 0, None),
        ("-1", None, 0, None),
    ],
)
def test_paragraph_level_and_align(lvl, algn, level, align):
    d = only(shape([para("p", lvl=lvl, algn=algn)]))
    p = d["paragraphs"][0]
    assert (p["level"], p["align"], p["text"]) == (level, align, "p")


def test_paragraphs_keep_document_order_and_empty_paragraphs():
    d = only(shape(["one", "", para("two", lvl=1), "<a:p><a:pPr/></a:p>", "three"]))
    assert [p["text"] for p in d["paragraphs"]] == ["one", "", "two", "", "three"]
    assert [p["level"] for p in d["paragraphs"]] == [0, 0, 1, 0, 0]
    assert d["text"] == "one\n\ntwo\n\nthree"


def test_end_paragraph_properties_and_unknown_children_add_no_runs():
    xml = ('<a:p><a:r><a:t>a</a:t></a:r><a:unknown><a:r><a:t>hidden</a:t></a:r></a:unknown>'
           '<a:endParaRPr sz="2000"/></a:p>')
    d = only(shape([xml]))
    assert [r["text"] for r in d["paragraphs"][0]["runs"]] == ["a"]


# ---------------------------------------------------------------------------
# Groups
# ---------------------------------------------------------------------------


def test_group_has_only_kind_and_children():
    d = only(group(shape(["a"], rect=(1, 2, 3, 4)), rect=(100, 200, 300, 400), child=(0, 0, 30, 40)))
    assert list(d) == ["kind", "children"]
    assert "rect" not in d


def test_group_children_keep_their_own_stored_frames():
    # The group scales its children by ten and moves them; the dicts ignore both.
    child_shapes = [shape(["a"], rect=(0, 0, 30, 40)), pic("rIdImg", (5, 6, 7, 8)), connector((1, 1, 2, 2))]
    d = only(group(*child_shapes, rect=(1000, 2000, 300, 400), child=(0, 0, 30, 40)),
             rels=[IMAGE_REL], media={"image3.png": IMAGE})
    assert [c["rect"] for c in d["children"]] == [(0, 0, 30, 40), (5, 6, 7, 8), (1, 1, 2, 2)]
    assert [c["rect_points"] for c in d["children"]] == [
        (0.0, 0.0, 30 / 12700.0, 40 / 12700.0), (5 / 12700.0, 6 / 12700.0, 7 / 12700.0, 8 / 12700.0),
        (1 / 12700.0, 1 / 12700.0, 2 / 12700.0, 2 / 12700.0)]
    assert d["children"][1]["media"] == "image3.png"


def test_group_in_group():
    d = only(group(group(shape(["deep"]))))
    assert d["kind"] == "group" and len(d["children"]) == 1
    inner = d["children"][0]
    assert inner["kind"] == "group" and [c["text"] for c in inner["children"]] == ["deep"]


def test_group_children_in_document_order_with_unknown_elements_skipped():
    d = only(group(
        shape(["1"]),
        '<p:contentPart r:id="rId9"/>',
        '<p:unknownThing><p:sp><p:txBody><a:p><a:r><a:t>hidden</a:t></a:r></a:p></p:txBody></p:sp></p:unknownThing>',
        table([["2"]]),
        shape(["3"]),
    ))
    assert [c["kind"] for c in d["children"]] == ["text", "table", "text"]
    assert [c.get("text") for c in d["children"]][::2] == ["1", "3"]


def test_empty_group():
    assert only(group()) == {"kind": "group", "children": []}


# ---------------------------------------------------------------------------
# Pictures and graphic frames
# ---------------------------------------------------------------------------


@pytest.mark.parametrize(
    "rel_id, rels, rel_out, media, length",
    [
        ("rIdImg", [IMAGE_REL], "rIdImg", "image3.png", len(IMAGE)),
        ("rIdImg", [("rIdImg", REL_IMAGE, "/ppt/media/image3.png")], "rIdImg", "image3.png", len(IMAGE)),
        ("rIdNone", [IMAGE_REL], "rIdNone", None, 0),
        ("rIdImg", [("rIdImg", REL_IMAGE, "../media/absent.png")], "rIdImg", "absent.png", 0),
        (None, [IMAGE_REL], "", None, 0),
        ("rIdimg", [IMAGE_REL], "rIdimg", None, 0),
    ],
    ids=["relative", "absolute", "missing-relationship", "missing-media", "no-embed", "id-case"],
)
def test_picture_media(rel_id, rels, rel_out, media, length):
    d = only(pic(rel_id, (1, 2, 3, 4)), rels=rels, media={"image3.png": IMAGE})
    assert (d["rel_id"], d["media"], d["image_bytes_len"]) == (rel_out, media, length)
    assert d["rect"] == (1, 2, 3, 4)


def test_picture_embed_attribute_with_any_prefix():
    xml = pic("rIdImg", embed_attr="rel:embed").replace(
        "<a:blip ", '<a:blip xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships" ')
    d = only(xml, rels=[IMAGE_REL], media={"image3.png": IMAGE})
    assert (d["rel_id"], d["media"]) == ("rIdImg", "image3.png")


def test_picture_media_agrees_with_image_bytes():
    prs = deckforge.open_bytes(one_slide(pic("rIdImg"), rels=[IMAGE_REL], media={"image3.png": IMAGE}))
    d = prs.slide(0).shapes()[0]
    assert d["media"] in prs.media_names()
    assert len(prs.image_bytes(d["media"])) == d["image_bytes_len"]


@pytest.mark.parametrize(
    "uri, data, expected",
    [
        (URI_CHART, '<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rId5"/>',
         URI_CHART),
        ("http://schemas.openxmlformats.org/drawingml/2006/diagram", "", "http://schemas.openxmlformats.org/drawingml/2006/diagram"),
        (None, "", None),
        ("urn:x &amp; y", "", "urn:x &amp; y"),
    ],
    ids=["chart", "diagram", "no-uri", "escaped-uri"],
)
def test_graphic_frame_uri(uri, data, expected):
    d = only(graphic_frame(uri, (1, 2, 3, 4), data=data))
    assert list(d) == KEYS["placeholder"]
    assert d["uri"] == expected


# ---------------------------------------------------------------------------
# mc:AlternateContent
# ---------------------------------------------------------------------------


def test_alternate_content_fallback_picture_takes_its_place():
    model = graphic_frame("http://schemas.microsoft.com/office/drawing/2017/model3d")
    shapes = shapes_of(
        shape(["before"]),
        alternate_content(model, pic("rIdImg", (7, 8, 9, 10)), requires="am3d"),
        shape(["after"]),
        rels=[IMAGE_REL], media={"image3.png": IMAGE},
    )
    assert [d["kind"] for d in shapes] == ["text", "picture", "text"]
    assert (shapes[1]["media"], shapes[1]["rect"]) == ("image3.png", (7, 8, 9, 10))


def test_alternate_content_fallback_with_several_shapes_inside_a_group():
    d = only(group(
        shape(["a"]),
        alternate_content(shape(["choice"]), shape(["f1"]) + table([["f2"]])),
        shape(["b"]),
    ))
    assert [c["kind"] for c in d["children"]] == ["text", "text", "table", "text"]
    assert d["children"][1]["text"] == "f1"


def test_alternate_content_without_fallback_adds_nothing():
    xml = ('<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006">'
           f'<mc:Choice Requires="p14">{shape(["choice"])}</mc:Choice></mc:AlternateContent>')
    assert [d["text"] for d in shapes_of(shape(["a"]), xml, shape(["b"]))] == ["a", "b"]


# ---------------------------------------------------------------------------
# Tables
# ---------------------------------------------------------------------------


def test_table_dict():
    d = only(table(
        [
            [cell("Head", "", "line", grid_span="2", fill="00ff00"), cell(h_merge="1")],
            [cell(para("x", br(), "y")), cell('<a:p/>')],
        ],
        col_widths=[100, "200"],
        heights=["300", None],
        rect=(1, 2, 3, 4),
    ))
    assert d["col_widths"] == [100, 200]
    assert d["rect"] == (1, 2, 3, 4)
    row0, row1 = d["rows"]
    assert row0["height"] == 300 and row1["height"] is None
    head, covered = row0["cells"]
    assert (head["text"], head["col_span"], head["row_span"], head["fill"], head["merged"]) == (
        "Head\n\nline", 2, 1, "00FF00", False)
    assert [p["text"] for p in head["paragraphs"]] == ["Head", "", "line"]
    assert (covered["col_span"], covered["merged"], covered["text"]) == (1, True, "")
    # The row's text list keeps merged cells.
    assert row0["text"] == ["Head\n\nline", ""]
    assert row1["text"] == ["x\ny", ""]
    assert [r["kind"] for r in row1["cells"][0]["paragraphs"][0]["runs"]] == ["text", "break", "text"]


@pytest.mark.parametrize(
    "attrs, col_span, row_span, merged",
    [
        ({}, 1, 1, False),
        ({"grid_span": "3", "row_span": "2"}, 3, 2, False),
        ({"grid_span": "+2"}, 2, 1, False),
        ({"row_span": "0"}, 1, 0, False),
        ({"grid_span": "abc", "row_span": "1.5"}, 1, 1, False),
        ({"grid_span": "", "row_span": "+"}, 1, 1, False),
        ({"grid_span": "-2"}, 1, 1, False),
        ({"grid_span": "99999999999"}, 1, 1, False),
        ({"h_merge": "1"}, 1, 1, True),
        ({"h_merge": "true"}, 1, 1, True),
        ({"v_merge": "TRUE"}, 1, 1, True),
        ({"v_merge": "on"}, 1, 1, True),
        ({"h_merge": "0"}, 1, 1, False),
        ({"v_merge": "false"}, 1, 1, False),
        ({"v_merge": "yes"}, 1, 1, False),
        ({"h_merge": "0", "v_merge": "1"}, 1, 1, True),
    ],
)
def test_cell_span_and_merge(attrs, col_span, row_span, merged):
    d = only(table([[cell("c", **attrs)]]))
    c = d["rows"][0]["cells"][0]
    assert (c["col_span"], c["row_span"], c["merged"]) == (col_span, row_span, merged)


@pytest.mark.parametrize(
    "tc_pr, fill",
    [
        ("<a:tcPr/>", None),
        (f"<a:tcPr>{solid('a1b2c3')}</a:tcPr>", "A1B2C3"),
        (f"<a:tcPr>{scheme_fill('accent1')}</a:tcPr>", None),
        (f"<a:tcPr>{solid('111111')}{solid('222222')}</a:tcPr>", "222222"),
        (f"<a:tcPr><a:lnL>{solid('FF0000')}</a:lnL></a:tcPr>", None),
    ],
    ids=["none", "rgb", "scheme", "later-wins", "border-is-not-fill"],
)
def test_cell_fill(tc_pr, fill):
    xml = table([[cell("c")]]).replace("<a:tcPr/>", tc_pr)
    assert only(xml)["rows"][0]["cells"][0]["fill"] == fill


@pytest.mark.parametrize(
    "widths, heights, col_widths, height",
    [
        (["12.5"], ["12.5"], [0], None),
        (["abc"], ["99999999999999999999"], [0], None),
        (["-5"], ["-5"], [-5], -5),
        (["+7"], ["+7"], [7], 7),
        ([None], ["-"], [0], None),
    ],
)
def test_grid_widths_and_row_heights(widths, heights, col_widths, height):
    d = only(table([["c"]], col_widths=widths, heights=heights))
    assert d["col_widths"] == col_widths
    assert d["rows"][0]["height"] == height


def test_table_without_grid_or_cells():
    xml = graphic_frame("http://schemas.openxmlformats.org/drawingml/2006/table",
                        data="<a:tbl><a:tr/><a:tr h=\"5\"></a:tr></a:tbl>")
    d = only(xml)
    assert d["kind"] == "table"
    assert d["col_widths"] == []
    assert d["rows"] == [{"cells": [], "text": [], "height": None}, {"cells": [], "text": [], "height": 5}]


def test_cell_without_text_body():
    c = only(table([["<a:tc><a:tcPr/></a:tc>"]]))["rows"][0]["cells"][0]
    assert (c["paragraphs"], c["text"], c["col_span"], c["merged"]) == ([], "", 1, False)


# ---------------------------------------------------------------------------
# Committed decks
# ---------------------------------------------------------------------------


def fixture_shapes(name: str, index: int) -> list[dict]:
    return deckforge.open(FIXTURES / name).slide(index).shapes()


def test_python_pptx_text_box_runs():
    _, box, cta = fixture_shapes("python_pptx_text.pptx", 2)
    # python-pptx writes text boxes with a "rect" preset, so they are auto shapes.
    assert (box["kind"], box["geometry"], box["fill"], box["rect"]) == ("auto", "rect", None,
                                                                       (914400, 1828800, 5486400, 1828800))
    p0, p1, p2, p3, p4 = box["paragraphs"]
    assert [(r["text"], r["bold"], r["italic"], r["underline"]) for r in p0["runs"]] == [
        ("Bold", True, False, False), (", italic", False, True, False), (" and underlined", False, False, True)]
    assert [(r["font"], r["size_pt"], r["color"]) for r in p1["runs"]] == [("Georgia", 18.0, "4472C4")]
    assert [r["kind"] for r in p2["runs"]] == ["text", "break", "text"]
    assert p3 == {"runs": [], "text": "", "level": 0, "align": None}
    assert p4["text"] == "a | b < c & d"
    assert (cta["geometry"], cta["fill"], cta["stroke"], cta["stroke_width_emu"], cta["stroke_dash"]) == (
        "roundRect", "C00000", "00B050", 25400, "dash")


def test_python_pptx_bullet_levels_and_placeholders():
    title, body = fixture_shapes("python_pptx_text.pptx", 1)
    assert (title["kind"], title["rect"]) == ("text", None)
    assert [(p["level"], p["text"]) for p in body["paragraphs"]] == [
        (0, "Revenue grew in every region"), (1, "North: +12 %"), (1, "South: +7 %"), (0, "Online doubled"),
        (2, "Mobile is the largest channel")]


def test_python_pptx_groups_and_pictures():
    prs = deckforge.open(FIXTURES / "python_pptx_tables_groups.pptx")
    before, outer, after = prs.slide(2).shapes()
    assert [c["kind"] for c in outer["children"]] == ["auto", "auto", "group"]
    inner = outer["children"][2]
    assert [c["kind"] for c in inner["children"]] == ["auto", "picture", "connector"]
    picture = inner["children"][1]
    assert picture["rect"] == (4572000, 1828800, 1828800, 1371600)
    assert len(prs.image_bytes(picture["media"])) == picture["image_bytes_len"] > 0
    assert (before["text"], after["text"]) == ("Before the group", "After the group")


def test_python_pptx_merged_table():
    _, tbl = fixture_shapes("python_pptx_tables_groups.pptx", 1)
    spans = [[(c["col_span"], c["row_span"], c["merged"]) for c in row["cells"]] for row in tbl["rows"]]
    assert spans == [
        [(2, 1, False), (1, 1, True), (1, 1, False)],
        [(1, 1, False), (1, 1, False), (1, 2, False)],
        [(1, 1, False), (1, 1, False), (1, 1, True)],
    ]
    # python-pptx moves the text of merged cells into the origin cell as extra paragraphs.
    assert tbl["rows"][0]["text"] == ["r0c0\nr0c1", "", "r0c2"]


def test_libreoffice_shapes():
    gradient_box, vertical, grp, fish = fixture_shapes("libreoffice_impress.pptx", 1)
    assert (gradient_box["kind"], gradient_box["fill"]) == ("auto", "FF8000")
    assert vertical["text"] == "Vertical caption"
    # Impress writes its groups with child frames equal to their frames, and
    # every member with its own frame.
    members = [c for c in grp["children"] if c["kind"] != "group"]
    nested = [c for c in grp["children"] if c["kind"] == "group"]
    assert [m["text"] for m in members] == ["Outer member"]
    assert [c["kind"] for c in nested[0]["children"]] == ["auto", "auto"]
    assert [c["geometry"] for c in nested[0]["children"]] == ["rect", "ellipse"]
    assert all(c["fill"] == "4472C4" and c["stroke"] == "C00000" and c["stroke_width_emu"] == 36000
               for c in nested[0]["children"])
    assert nested[0]["children"][1]["text"] == ""
    assert [r["kind"] for r in fish["paragraphs"][0]["runs"]] == ["text", "break", "text"]
    assert fish["text"] == "Fish & chips\n<served hot>"


def test_libreoffice_table():
    _, tbl = fixture_shapes("libreoffice_impress.pptx", 2)
    assert tbl["col_widths"] == [2160000] * 3
    assert [[(c["col_span"], c["row_span"], c["merged"]) for c in r["cells"]] for r in tbl["rows"]] == [
        [(2, 1, False), (1, 1, True), (1, 2, False)],
        [(1, 1, False), (1, 1, False), (1, 1, True)],
        [(1, 1, False), (1, 1, False), (1, 1, False)],
    ]
    assert [r["text"] for r in tbl["rows"]] == [["Morning", "", "All day"], ["Talks\nQ&A", "a|b", ""],
                                                ["", "Lunch", "Coffee"]]
    assert all(c["fill"] == "729FCF" for r in tbl["rows"] for c in r["cells"])
    assert all(type(r["height"]) is int and r["height"] > 0 for r in tbl["rows"])


def test_hand_nested_groups_keep_child_space_frames():
    shapes = fixture_shapes("hand_nested_groups.pptx", 0)
    level = shapes[1]
    rects = []
    while True:
        texts = [c for c in level["children"] if c["kind"] == "text"]
        rects += [t["rect"] for t in texts]
        groups = [c for c in level["children"] if c["kind"] == "group"]
        if not groups:
            break
        level = groups[0]
    assert rects == [(100000 * n, 200000, 2000000, 400000) for n in range(1, 7)]
    assert [c["kind"] for c in level["children"]] == ["text", "connector"]
    tbl = shapes[2]["children"][0]
    assert tbl["kind"] == "table" and tbl["rect"] == (0, 0, 3000000, 741680)


# Regenerating the decks must not lose what each of them is there to show.
FIXTURE_MARKERS = {
    "python_pptx_text.pptx": ["<a:br", 'lvl="2"', "<p:cxnSp>", "<p:pic>", 'prstDash val="dash"', "notesSlide"],
    "python_pptx_tables_groups.pptx": ['gridSpan="2"', 'hMerge="1"', 'rowSpan="2"', 'vMerge="1"', "<p:grpSp>"],
    "libreoffice_impress.pptx": ['vert="eaVert"', "<a:gradFill", 'gridSpan="2"', 'rowSpan="2"', "<a:chOff",
                                 '<p:ph type="body"/>', "slideMaster2.xml"],
    "hand_alternate_content.pptx": ["<mc:AlternateContent", "<mc:Fallback><p:pic>", "/chart"],
    "hand_nested_groups.pptx": ['<a:chExt cx="8000000" cy="4000000"/>', "<p:cxnSp>", 'hMerge="1"'],
    "hand_damaged.pptx": ["Third", "Never closed", "99999999999999999999"],
}


@pytest.mark.parametrize("name", sorted(FIXTURE_MARKERS))
def test_committed_decks_hold_what_they_are_for(name):
    path = FIXTURES / name
    assert path.stat().st_size < 100 * 1024
    with zipfile.ZipFile(path) as zf:
        xml = "".join(zf.read(n).decode("utf-8", "replace") for n in zf.namelist() if n.endswith((".xml", ".rels")))
    for marker in FIXTURE_MARKERS[name]:
        assert marker in xml, marker
