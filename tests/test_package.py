"""The zip container: which archives open, how broken ones fail, and which
entries end up as parts and in the media map."""

from __future__ import annotations

import re
import zipfile

import pytest

import deckforge
from pptx_builder import (
    EMPTY_ZIP,
    build_deck,
    build_zip,
    corrupt_entry_data,
    deck_parts,
    entry_index,
    png_bytes,
    set_encrypted,
    set_method,
    truncated,
)


def _zip_error(data: bytes) -> str:
    with pytest.raises(deckforge.PptZipError) as excinfo:
        deckforge.open_bytes(data)
    return str(excinfo.value)


@pytest.mark.parametrize("compression", [zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED], ids=["stored", "deflated"])
def test_stored_and_deflated_entries(compression):
    media = {"image1.png": png_bytes(5, 5)}
    prs = deckforge.open_bytes(build_zip(deck_parts(["n1", "n2"], media=media), compression=compression))
    assert prs.slide_count == 2
    assert [s.notes for s in prs.slides()] == ["n1", "n2"]
    assert prs.image_bytes("image1.png") == media["image1.png"]


@pytest.mark.parametrize(
    "data",
    [
        b"",
        b"PK",
        b"PK\x03\x04" + b"\x00" * 26,
        b"%PDF-1.7\n" + b"x" * 200,
    ],
    ids=["empty", "two-bytes", "lone-local-header", "not-a-zip"],
)
def test_unreadable_archive(data):
    assert _zip_error(data).startswith("zip error: open archive: ")


@pytest.mark.parametrize("keep", [0.5, 0.9], ids=["half", "most"])
def test_truncated_archive(keep):
    data = build_deck(3)
    # Cutting before the end-of-central-directory record loses the archive's index.
    cut = truncated(data, int(len(data) * keep))
    assert _zip_error(cut).startswith("zip error: open archive: ")


def test_empty_archive_has_no_presentation():
    assert _zip_error(EMPTY_ZIP) == "zip error: missing ppt/presentation.xml"


@pytest.mark.parametrize("patch", [set_encrypted, set_method], ids=["encrypted", "unsupported-method"])
def test_unfetchable_entry_names_its_index(patch):
    data = build_deck(2)
    name = "ppt/slides/slide2.xml"
    index = entry_index(data, name)
    assert index > 0
    message = _zip_error(patch(data, name))
    assert message.startswith(f"zip error: entry {index}: "), message
    assert len(message) > len(f"zip error: entry {index}: ")


def test_unfetchable_entry_anywhere_aborts_the_load():
    # Even an entry the loader never needs (here: a media file) fails the open;
    # no partial package is returned.
    data = build_deck(1, media={"image9.png": png_bytes()})
    index = entry_index(data, "ppt/media/image9.png")
    message = _zip_error(set_encrypted(data, "ppt/media/image9.png"))
    assert message.startswith(f"zip error: entry {index}: ")


def test_corrupt_deflate_data_is_a_read_error():
    data = build_deck(2)
    name = "ppt/slides/slide1.xml"
    message = _zip_error(corrupt_entry_data(data, name))
    assert re.match(r"zip error: (read ppt/slides/slide1\.xml|entry \d+): ", message), message


@pytest.mark.parametrize(
    "rename",
    ["PPT/presentation.xml", "ppt/Presentation.xml", "/ppt/presentation.xml", "ppt/presentation.XML"],
)
def test_presentation_name_is_matched_exactly(rename):
    parts = deck_parts(1)
    parts[rename] = parts.pop("ppt/presentation.xml")
    assert _zip_error(build_zip(parts)) == "zip error: missing ppt/presentation.xml"


def test_directory_entries_are_not_parts():
    parts = deck_parts(1, media={"image1.png": png_bytes()})
    data = build_zip(
        parts,
        directories=["ppt/", "ppt/media/", "ppt/media/sub/", "ppt/slides/", "ppt/slides/_rels/"],
    )
    prs = deckforge.open_bytes(data)
    assert prs.slide_count == 1
    assert prs.media_names() == ["image1.png"]
    assert prs.image_bytes("") is None
    assert prs.image_bytes("sub/") is None


def test_media_map_holds_only_files_directly_in_media_folder():
    parts = deck_parts(1, media={"image1.png": png_bytes(), "movie.mp4": b"\x00\x00\x00\x18ftyp"})
    parts["ppt/media/sub/x.png"] = png_bytes()
    parts["ppt/mediafoo.png"] = png_bytes()
    parts["ppt/slides/media/y.png"] = png_bytes()
    parts["media/z.png"] = png_bytes()
    prs = deckforge.open_bytes(build_zip(parts))
    # Every file directly under ppt/media/ counts, images or not.
    assert prs.media_names() == ["image1.png", "movie.mp4"]
    for name in ["sub/x.png", "x.png", "mediafoo.png", "y.png", "z.png"]:
        assert prs.image_bytes(name) is None, name


def test_later_duplicate_entry_wins():
    items = list(deck_parts(1).items())
    items.append(("ppt/media/image1.png", b"first"))
    items.append(("ppt/media/image1.png", b"second"))
    prs = deckforge.open_bytes(build_zip(items))
    assert prs.media_names() == ["image1.png"]
    assert prs.image_bytes("image1.png") == b"second"


def test_media_bytes_are_exact_copies():
    blob = bytes(range(256)) * 64 + b"\x00" * 1000
    prs = deckforge.open_bytes(build_deck(1, media={"raw.bin": blob}))
    first = prs.image_bytes("raw.bin")
    assert first == blob
    # Each call hands out its own bytes object with the same content.
    assert prs.image_bytes("raw.bin") == blob


def test_entry_order_in_archive_does_not_matter():
    parts = deck_parts(["a", "b", "c"])
    reordered = dict(reversed(list(parts.items())))
    prs = deckforge.open_bytes(build_zip(reordered))
    assert [s.notes for s in prs.slides()] == ["a", "b", "c"]


def test_utf8_entry_names():
    prs = deckforge.open_bytes(build_deck(1, media={"bild-ä.png": b"a", "图片.png": b"b"}))
    assert prs.media_names() == sorted(["bild-ä.png", "图片.png"], key=lambda s: s.encode("utf-8"))
    assert prs.image_bytes("图片.png") == b"b"
