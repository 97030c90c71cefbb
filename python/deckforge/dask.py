"""Converting decks on Dask: a bag of decks becomes a bag of records.

Each record is the dict `deckforge.convert_record` returns; a broken deck is
a record whose status is "failed", never an exception that fails the task::

    from deckforge.dask import from_paths

    records = from_paths(["decks/"], to="md").compute()
"""

from __future__ import annotations

import os
from collections.abc import Iterable
from typing import Any

try:
    import dask.bag
except ImportError as error:
    raise ImportError(f"deckforge.dask needs Dask's bags ({error}); install them with: pip install deckforge[dask]") from error

from ._convert import _check_format, convert_record, failed_record, find_decks

__all__ = ["convert_bag", "from_paths"]

_DECK_TYPES = (bytes, bytearray, memoryview, str, os.PathLike)


def _record(item: Any, to: str, rich: bool, font_map: dict[str, str] | None) -> dict[str, Any]:
    """The record of one bag item: a path, a deck's bytes, or a (name, bytes)
    pair.  Anything else is a failed record too, not an exception."""
    name = None
    if isinstance(item, tuple) and len(item) == 2 and isinstance(item[0], (str, os.PathLike)):
        name, item = os.fsdecode(item[0]), item[1]
    if isinstance(item, _DECK_TYPES):
        return convert_record(item, to, name=name, rich=rich, font_map=font_map)
    return failed_record(name, TypeError(f"expected a deck's path or bytes, got {type(item).__name__}"))


def convert_bag(bag: dask.bag.Bag, *, to: str = "md", rich: bool = False, font_map: dict[str, str] | None = None) -> dask.bag.Bag:
    """A bag of one record per item of `bag`, in order.  Items are decks'
    paths, decks' bytes, or (name, bytes) pairs, the name becoming the
    record's "input".  Records hold "content" (str for md and txt, bytes
    for pdf, None when the deck failed) besides the report keys."""
    _check_format(to)
    return bag.map(_record, to, rich, font_map)


def from_paths(
    paths: Iterable[str | os.PathLike[str]],
    *,
    to: str = "md",
    npartitions: int | None = None,
    rich: bool = False,
    font_map: dict[str, str] | None = None,
) -> dask.bag.Bag:
    """A bag of the records of the decks in `paths`: files as given, folders
    walked for their .pptx files (on the client, so workers must see the
    same paths).  `npartitions` defaults to Dask's choice, at most 100."""
    _check_format(to)
    paths_found = [os.fsdecode(deck) for deck, _folder in find_decks(paths)]
    bag = dask.bag.from_sequence(paths_found, npartitions=npartitions)
    return convert_bag(bag, to=to, rich=rich, font_map=font_map)
