"""Converting decks on Ray Data.

`convert_batch` turns a PyArrow batch holding decks, as paths or as bytes,
into a batch of records, one row per deck, with the same columns whatever
happened to the decks: a broken deck is a "failed" row, never an exception
that fails the task.  Use it with `Dataset.map_batches(...,
batch_format="pyarrow")`, or through `convert_dataset`::

    import ray.data
    from deckforge.ray import convert_dataset

    ds = ray.data.read_binary_files("decks/", include_paths=True)
    records = convert_dataset(ds, to="md")
"""

from __future__ import annotations

from typing import Any

try:
    import pyarrow as pa
    import ray.data
except ImportError as error:
    raise ImportError(f"deckforge.ray needs Ray Data and PyArrow ({error}); install them with: pip install deckforge[ray]") from error

from ._convert import RECORD_KEYS, _check_format, convert_record, failed_record

__all__ = ["convert_batch", "convert_dataset", "schema"]

_KEY_TYPES = {
    "input": pa.string(),
    "output": pa.string(),
    "status": pa.string(),
    "error_class": pa.string(),
    "error": pa.string(),
    "degradations": pa.list_(pa.string()),
    "slides": pa.int64(),
    "seconds": pa.float64(),
}


def schema(to: str = "md") -> pa.Schema:
    """The columns of `convert_batch`'s output for format `to`: the record
    keys, then "content", string for md and txt, binary for pdf."""
    _check_format(to)
    content = pa.binary() if to == "pdf" else pa.string()
    return pa.schema([(key, _KEY_TYPES[key]) for key in RECORD_KEYS] + [("content", content)])


def _deck_column(batch: pa.Table, column: str | None) -> tuple[str, bool]:
    """The name of the column holding the decks, and whether it holds bytes
    (else paths)."""
    if column is None:
        column = "bytes" if "bytes" in batch.schema.names else "path"
    if column not in batch.schema.names:
        raise ValueError(f"the batch has no column {column!r}; its columns are {', '.join(batch.schema.names)}")
    kind = batch.schema.field(column).type
    if pa.types.is_binary(kind) or pa.types.is_large_binary(kind):
        return column, True
    if pa.types.is_string(kind) or pa.types.is_large_string(kind):
        return column, False
    raise TypeError(f"column {column!r} holds {kind}; expected paths (string) or deck bytes (binary)")


def convert_batch(
    batch: pa.Table | pa.RecordBatch,
    *,
    to: str = "md",
    column: str | None = None,
    rich: bool = False,
    font_map: dict[str, str] | None = None,
) -> pa.Table:
    """Convert every deck in `batch` to `to` ("md", "txt" or "pdf").

    `column` names the column holding the decks: a string column holds
    paths, a binary column the decks' bytes.  By default it is "bytes" when
    the batch has one (as `ray.data.read_binary_files` makes), else "path".
    Decks given as bytes take their "input" from the batch's "path" column,
    when it has one.

    Returns one row per input row, in order, with the columns of
    `schema(to)`.  A deck that cannot be converted, or a null row, gives a
    row whose status is "failed" with its error class and message."""
    _check_format(to)
    name, as_bytes = _deck_column(batch, column)
    decks = batch.column(name).to_pylist()
    if as_bytes and name != "path" and "path" in batch.schema.names:
        names = [None if path is None else str(path) for path in batch.column("path").to_pylist()]
    else:
        names = [None] * len(decks)
    records = []
    for deck, deck_name in zip(decks, names):
        if deck is None:
            records.append(failed_record(deck_name, ValueError("no deck in this row")))
        else:
            records.append(convert_record(deck, to, name=deck_name, rich=rich, font_map=font_map))
    return pa.Table.from_pylist(records, schema=schema(to))


def convert_dataset(
    ds: ray.data.Dataset,
    *,
    to: str = "md",
    column: str | None = None,
    rich: bool = False,
    font_map: dict[str, str] | None = None,
    **map_batches_args: Any,
) -> ray.data.Dataset:
    """`ds` mapped through `convert_batch` (see there for `column`).  Further
    keyword arguments go to `Dataset.map_batches`, e.g. `batch_size` (decks
    are slow rows: small batches spread a small dataset over more workers)."""
    _check_format(to)
    return ds.map_batches(
        convert_batch,
        batch_format="pyarrow",
        fn_kwargs={"to": to, "column": column, "rich": rich, "font_map": font_map},
        **map_batches_args,
    )
