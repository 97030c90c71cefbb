"""Presentation and Slide handles: canvas properties, slide access, media
access, representations, immutability and lifetime."""

from __future__ import annotations

import gc
import re

import pytest

import deckforge
from pptx_builder import SlideDef, build_deck, png_bytes


@pytest.fixture
def three():
    data = build_deck(
        [
            SlideDef(notes="first notes", layout=1),
            SlideDef(layout=2),
            SlideDef(notes="third notes", layout=1),
        ],
    )
    return deckforge.open_bytes(data)


def test_presentation_basics(three):
    assert type(three) is deckforge.Presentation
    assert type(three).__name__ == "Presentation"
    assert type(three).__module__ == "deckforge._core"
    assert three.slide_count == 3
    assert three.slide_size == (12192000, 6858000)
    assert all(type(v) is int for v in three.slide_size)
    assert repr(three) == "<deckforge.Presentation slide_count=3 slide_size=(12192000, 6858000)>"


@pytest.mark.parametrize(
    "size, points",
    [
        ((12192000, 6858000), (960.0, 540.0)),
        ((9144000, 6858000), (720.0, 540.0)),
        ((12192001, 6858000), (12192001 / 12700.0, 540.0)),
        ((6350, 1), (0.5, 1 / 12700.0)),
    ],
)
def test_slide_size_points(size, points):
    prs = deckforge.open_bytes(build_deck(1, slide_size=size))
    assert prs.slide_size == size
    assert prs.slide_size_points == points
    assert all(type(v) is float for v in prs.slide_size_points)


def test_presentation_cannot_be_instantiated():
    with pytest.raises(TypeError):
        deckforge.Presentation()


def test_slide_cannot_be_instantiated():
    with pytest.raises(TypeError):
        deckforge.Slide()


@pytest.mark.parametrize("attr", ["slide_count", "slide_size", "slide_size_points", "some_new_name"])
def test_presentation_attributes_not_settable(three, attr):
    with pytest.raises(AttributeError):
        setattr(three, attr, 1)
    assert three.slide_count == 3


@pytest.mark.parametrize("attr", ["index", "layout_name", "master_name", "notes", "hidden", "some_new_name"])
def test_slide_attributes_not_settable(three, attr):
    slide = three.slide(0)
    with pytest.raises(AttributeError):
        setattr(slide, attr, "x")
    assert slide.index == 0
    assert slide.notes == "first notes"


def test_slides_and_slide(three):
    slides = three.slides()
    assert isinstance(slides, list)
    assert [type(s) for s in slides] == [deckforge.Slide] * 3
    assert [s.index for s in slides] == [0, 1, 2]
    assert [s.notes for s in slides] == ["first notes", None, "third notes"]
    for i in range(3):
        assert three.slide(i).index == i
        assert three.slide(i).notes == slides[i].notes
    # A fresh list each call: mutating one must not affect the next.
    slides.clear()
    assert len(three.slides()) == 3


# Negative indices do not count from the end: -1 is out of range like 3,
# and so are indices beyond any native integer.
@pytest.mark.parametrize("index", [3, 5, 1000, -1, -3, -4, 2**63, 2**64, -(2**64), 10**30])
def test_slide_index_out_of_range(three, index):
    with pytest.raises(IndexError) as excinfo:
        three.slide(index)
    assert str(excinfo.value) == f"slide index {index} out of range (slide_count = 3)"


def test_slide_index_out_of_range_names_a_bool_as_its_number():
    prs = deckforge.open_bytes(build_deck(1))
    assert prs.slide(False).index == 0
    with pytest.raises(IndexError, match=r"^slide index 1 out of range \(slide_count = 1\)$"):
        prs.slide(True)


@pytest.mark.parametrize("arg", ["0", None])
def test_slide_index_wrong_type(three, arg):
    with pytest.raises(TypeError):
        three.slide(arg)


def test_slide_repr(three):
    for i, slide in enumerate(three.slides()):
        assert re.fullmatch(rf"<deckforge\.Slide index={i} shapes=\d+>", repr(slide)), repr(slide)


def test_slide_outlives_presentation():
    prs = deckforge.open_bytes(build_deck(["kept alive", "second"], media={"a.png": png_bytes()}))
    first = prs.slide(0)
    rest = prs.slides()
    del prs
    gc.collect()
    assert first.notes == "kept alive"
    assert first.index == 0
    assert first.layout_name == "slideLayout1.xml"
    assert [s.notes for s in rest] == ["kept alive", "second"]
    assert re.fullmatch(r"<deckforge\.Slide index=1 shapes=\d+>", repr(rest[1]))


def test_layout_and_master_names(three):
    assert [s.layout_name for s in three.slides()] == [
        "slideLayout1.xml", "slideLayout2.xml", "slideLayout1.xml",
    ]
    assert [s.master_name for s in three.slides()] == ["slideMaster1.xml"] * 3


def test_media_names_and_image_bytes():
    red, blue = png_bytes(rgb=(255, 0, 0)), png_bytes(4, 3, rgb=(0, 0, 255))
    prs = deckforge.open_bytes(
        build_deck(
            [SlideDef(image="image2.png"), SlideDef(image="image10.png")],
            media={"image2.png": red, "image10.png": blue, "Image3.PNG": b"x"},
        )
    )
    # Byte order of the names: upper case before lower case, "10" before "2".
    assert prs.media_names() == ["Image3.PNG", "image10.png", "image2.png"]
    assert prs.image_bytes("image2.png") == red
    assert prs.image_bytes("image10.png") == blue
    assert type(prs.image_bytes("image2.png")) is bytes
    for miss in ["image3.png", "IMAGE2.PNG", "ppt/media/image2.png", "", "image2"]:
        assert prs.image_bytes(miss) is None, miss


def test_media_names_fresh_list():
    prs = deckforge.open_bytes(build_deck(1, media={"a.png": b"a"}))
    names = prs.media_names()
    names.append("b.png")
    assert prs.media_names() == ["a.png"]


def test_no_media():
    prs = deckforge.open_bytes(build_deck(1))
    assert prs.media_names() == []
    assert prs.image_bytes("image1.png") is None


@pytest.mark.parametrize("arg", [None, b"a.png", 1])
def test_image_bytes_wrong_type(arg):
    prs = deckforge.open_bytes(build_deck(1, media={"a.png": b"a"}))
    with pytest.raises(TypeError):
        prs.image_bytes(arg)


def test_notes_none_without_notes_slide(three):
    assert three.slide(1).notes is None


PRESENTATION_DOCS = [
    ("slides", "($self)", "所有幻灯片句柄。"),
    ("slide", "($self, index)", "按序号取一张幻灯片(越界抛 `IndexError`)。"),
    ("media_names", "($self)", "内嵌图片的裸文件名列表(media map 的键,确定性有序)。"),
    (
        "image_bytes",
        "($self, media_name)",
        "取某张内嵌图片的原始字节;不存在返回 `None`。把字节交给 `ocr_image` 即可端到端 OCR。",
    ),
]


@pytest.mark.parametrize("name, signature, doc", PRESENTATION_DOCS, ids=[d[0] for d in PRESENTATION_DOCS])
def test_presentation_method_docstrings(name, signature, doc):
    method = getattr(deckforge.Presentation, name)
    assert method.__text_signature__ == signature
    assert method.__doc__ == doc


@pytest.mark.parametrize(
    "cls, name, doc",
    [
        (deckforge.Presentation, "slide_count", "幻灯片数量。"),
        (deckforge.Presentation, "slide_size", "画布尺寸 `(cx, cy)`(EMU)。"),
        (deckforge.Presentation, "slide_size_points", "画布尺寸 `(w, h)`(磅)。"),
        (deckforge.Slide, "index", "零基序号。"),
        (deckforge.Slide, "layout_name", "关联版式名(best-effort)。"),
        (deckforge.Slide, "master_name", "关联母版名(best-effort)。"),
        (deckforge.Slide, "notes", "演讲者备注文本(无备注则 `None`)。"),
    ],
    ids=lambda v: v if isinstance(v, str) and v.isascii() else None,
)
def test_property_docstrings(cls, name, doc):
    assert cls.__dict__[name].__doc__ == doc


def test_class_docstrings():
    assert deckforge.Slide.__doc__ == "一张幻灯片句柄(共享演示文稿数据 + 自身序号)。"
    doc = deckforge.Presentation.__doc__
    assert isinstance(doc, str) and doc.endswith("。")
    assert "\n" not in doc
