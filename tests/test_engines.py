"""deckforge.ray and deckforge.dask on local clusters: the records the
workers send back are the ones convert_record makes in this process, broken
decks included."""

from __future__ import annotations

import importlib
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import deckforge
from pptx_builder import build_deck, one_slide, shape, table, truncated

FIXTURES = Path(__file__).resolve().parent / "fixtures"

# The error class of each deck that fails; the others convert.
FAILURES = {"not_a_zip.pptx": "PptZipError", "truncated.pptx": "PptZipError", "missing.pptx": "FileNotFoundError"}


@pytest.fixture(scope="module")
def corpus(tmp_path_factory: pytest.TempPathFactory) -> Path:
    """A folder of good decks, one a folder down, and two broken ones."""
    root = tmp_path_factory.mktemp("corpus")
    for fixture in FIXTURES.glob("*.pptx"):
        shutil.copyfile(fixture, root / fixture.name)
    (root / "team").mkdir()
    (root / "team" / "plan.pptx").write_bytes(build_deck(3))
    (root / "table.pptx").write_bytes(one_slide(shape(["Figures"]), table([["year", "sales"], ["2024", "12"]]), notes="Say hi"))
    (root / "not_a_zip.pptx").write_bytes(b"this is no deck")
    (root / "truncated.pptx").write_bytes(truncated(build_deck(2), -100))
    return root


def deck_paths(corpus: Path) -> list[str]:
    return sorted(os.fspath(path) for path in corpus.rglob("*.pptx"))


def expected(paths: list[str], to: str, *, as_bytes: bool) -> list[dict]:
    """The in-process records, without their timings."""
    records = []
    for path in paths:
        source = Path(path).read_bytes() if as_bytes else path
        record = deckforge.convert_record(source, to, name=path)
        del record["seconds"]
        records.append(record)
    return records


def without_seconds(records: list[dict]) -> list[dict]:
    for record in records:
        assert record.pop("seconds") >= 0
    return records


def check_outcomes(records: list[dict]) -> None:
    for record in records:
        error_class = FAILURES.get(Path(record["input"]).name)
        outcome = ("failed", error_class) if error_class else ("converted", None)
        assert (record["status"], record["error_class"]) == outcome, record["input"]
        assert (record["content"] is None) == bool(error_class)


@pytest.mark.parametrize(("module", "extra", "engine"), [("deckforge.ray", "deckforge[ray]", "ray"), ("deckforge.dask", "deckforge[dask]", "dask")])
def test_a_missing_engine_names_the_extra_to_install(monkeypatch: pytest.MonkeyPatch, module: str, extra: str, engine: str) -> None:
    for name in (engine, f"{engine}.data", f"{engine}.bag"):
        monkeypatch.setitem(sys.modules, name, None)
    monkeypatch.delitem(sys.modules, module, raising=False)
    with pytest.raises(ImportError, match=re.escape(f"pip install {extra}")):
        importlib.import_module(module)


# --- Ray ----------------------------------------------------------------------


@pytest.fixture(scope="module")
def ray_cluster():
    ray = pytest.importorskip("ray")
    pytest.importorskip("pyarrow")
    with pytest.MonkeyPatch.context() as patch:
        patch.setenv("RAY_USAGE_STATS_ENABLED", "0")
        # A cluster of its own, never one already running here; no
        # dashboard; a small object store, which fits a container's small
        # /dev/shm and leaves memory to the other tests.
        ray.init(address="local", num_cpus=2, include_dashboard=False, object_store_memory=128 * 1024 * 1024, log_to_driver=False)
        ray.data.DataContext.get_current().enable_progress_bars = False
        yield ray
        ray.shutdown()


def ray_records(ds, to: str) -> list[dict]:
    import pyarrow as pa

    from deckforge.ray import convert_dataset, schema

    batches = list(convert_dataset(ds, to=to, batch_size=2).iter_batches(batch_format="pyarrow"))
    table = pa.concat_tables(batches)
    assert table.schema == schema(to)
    return sorted(table.to_pylist(), key=lambda record: record["input"])


@pytest.mark.ray
def test_ray_converts_a_dataset_of_paths(ray_cluster, corpus: Path) -> None:
    paths = deck_paths(corpus) + [os.fspath(corpus / "missing.pptx")]
    ds = ray_cluster.data.from_items([{"path": path} for path in paths])
    records = without_seconds(ray_records(ds, "md"))
    assert records == expected(sorted(paths), "md", as_bytes=False)
    check_outcomes(records)


@pytest.mark.ray
def test_ray_converts_binary_files_to_pdf(ray_cluster, corpus: Path) -> None:
    ds = ray_cluster.data.read_binary_files(os.fspath(corpus), include_paths=True)
    records = without_seconds(ray_records(ds, "pdf"))
    assert [record["input"] for record in records] == deck_paths(corpus)
    assert records == expected(deck_paths(corpus), "pdf", as_bytes=True)
    check_outcomes(records)


@pytest.mark.ray
@pytest.mark.parametrize("to", ["md", "txt", "pdf"])
def test_ray_batch_keeps_its_types_when_every_deck_fails(to: str) -> None:
    pa = pytest.importorskip("pyarrow")
    pytest.importorskip("ray")
    from deckforge.ray import convert_batch, schema

    good = convert_batch(pa.table({"bytes": [build_deck(1)]}), to=to)
    failed = convert_batch(pa.table({"bytes": pa.array([b"no deck", None], pa.binary()), "path": ["a.pptx", "b.pptx"]}), to=to)
    empty = convert_batch(pa.table({"path": pa.array([], pa.string())}), to=to)
    assert good.schema == failed.schema == empty.schema == schema(to)
    assert good.column("status").to_pylist() == ["converted"]
    assert failed.select(["input", "status", "error_class"]).to_pylist() == [
        {"input": "a.pptx", "status": "failed", "error_class": "PptZipError"},
        {"input": "b.pptx", "status": "failed", "error_class": "ValueError"},
    ]
    assert empty.num_rows == 0


@pytest.mark.ray
def test_ray_batch_refuses_a_column_that_holds_no_decks() -> None:
    pa = pytest.importorskip("pyarrow")
    pytest.importorskip("ray")
    from deckforge.ray import convert_batch

    with pytest.raises(ValueError, match="no column 'path'"):
        convert_batch(pa.table({"file": ["a.pptx"]}))
    with pytest.raises(TypeError, match="expected paths"):
        convert_batch(pa.table({"path": [1]}))


# --- Dask ---------------------------------------------------------------------


@pytest.fixture(scope="module")
def dask_client():
    pytest.importorskip("dask.bag")
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(
        n_workers=2, processes=True, threads_per_worker=1, dashboard_address=None, silence_logs=True
    ) as cluster, distributed.Client(cluster) as client:
        yield client


@pytest.mark.dask
def test_deckforge_errors_still_pickle_once_distributed_is_imported() -> None:
    # A fresh interpreter, so that the order of the imports is this one.
    pytest.importorskip("distributed")
    script = """
import pickle, deckforge, distributed
error = deckforge.PptZipError("zip error: open archive: Not a zip archive")
back = pickle.loads(pickle.dumps(error))
assert (type(back), back.args) == (type(error), error.args), back
"""
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr


@pytest.mark.dask
def test_a_deckforge_error_raised_in_a_dask_task_reaches_the_caller(dask_client) -> None:
    import deckforge

    future = dask_client.submit(deckforge.convert_bytes, b"not a deck", to="md", pure=False)
    with pytest.raises(deckforge.PptZipError, match="Not a zip archive"):
        future.result()


@pytest.mark.dask
def test_dask_converts_paths_and_walks_folders(dask_client, corpus: Path) -> None:
    from deckforge.dask import from_paths

    missing = os.fspath(corpus / "missing.pptx")
    bag = from_paths([corpus / "team", corpus, missing], to="pdf", npartitions=3)
    records = without_seconds(dask_client.compute(bag).result())
    # A folder's own decks come before its subfolders'; every mention counts.
    team = [os.fspath(corpus / "team" / "plan.pptx")]
    paths = team + sorted(os.fspath(path) for path in corpus.glob("*.pptx")) + team + [missing]
    assert records == expected(paths, "pdf", as_bytes=False)
    check_outcomes(records)


@pytest.mark.dask
def test_dask_converts_named_bytes_and_strays(dask_client, corpus: Path) -> None:
    import dask.bag

    from deckforge.dask import convert_bag

    paths = deck_paths(corpus)
    items = [(path, Path(path).read_bytes()) for path in paths] + [None]
    records = without_seconds(dask_client.compute(convert_bag(dask.bag.from_sequence(items, npartitions=2), to="md")).result())
    assert records[:-1] == expected(paths, "md", as_bytes=True)
    check_outcomes(records[:-1])
    assert (records[-1]["status"], records[-1]["error_class"], records[-1]["input"]) == ("failed", "TypeError", None)
