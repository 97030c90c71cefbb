"""Many decks at once: the convert command, convert_many, convert_bytes."""

from __future__ import annotations

import concurrent.futures
import fcntl
import json
import multiprocessing
import os
import pickle
import pty
import struct
import termios
import signal
import subprocess
import sys
import time
from pathlib import Path

import pytest

import deckforge
from deckforge import _convert
from pptx_builder import build_deck, one_slide, shape, truncated

OLE_HEADER = bytes.fromhex("d0cf11e0a1b11ae1") + bytes(504)


def run_convert(*args: object, timeout: float = 300) -> subprocess.CompletedProcess[str]:
    return subprocess.run(
        [sys.executable, "-m", "deckforge", "convert", *(os.fsdecode(arg) if isinstance(arg, os.PathLike) else str(arg) for arg in args)],
        capture_output=True,
        text=True,
        timeout=timeout,
    )


def read_report(path: Path) -> list[dict]:
    return [json.loads(line) for line in path.read_text(encoding="utf-8").splitlines()]


def leftovers(folder: Path) -> list[Path]:
    return [path for path in folder.rglob("*") if path.name.endswith(".part")]


def expected_content(deck_path: Path, to: str) -> str | bytes:
    deck = deckforge.open(deck_path)
    return {"md": deck.to_markdown, "txt": deck.to_text}[to]()


@pytest.fixture
def tree(tmp_path: Path) -> Path:
    """A folder of good decks two levels deep, with a file that is no deck."""
    root = tmp_path / "in"
    (root / "team" / "q3").mkdir(parents=True)
    (root / "top.pptx").write_bytes(one_slide(shape(["Top deck"])))
    (root / "team" / "plan.PPTX").write_bytes(build_deck(3))
    (root / "team" / "q3" / "review.pptx").write_bytes(one_slide(shape(["Quarter three"]), notes="Say hello"))
    (root / "team" / "notes.txt").write_text("not a deck")
    return root


@pytest.mark.parametrize("to", ["md", "txt", "pdf"])
def test_convert_mirrors_the_tree_and_reports_every_deck(tree: Path, tmp_path: Path, to: str) -> None:
    out, report = tmp_path / "out", tmp_path / "report.jsonl"
    result = run_convert(tree, "--to", to, "-o", out, "--jobs", 2, "--report", report)
    assert result.returncode == 0, result.stderr
    assert result.stdout == ""
    assert "3 converted, 0 skipped, 0 failed of 3 decks" in result.stderr

    decks = {"top.pptx": 1, "team/plan.PPTX": 3, "team/q3/review.pptx": 1}
    lines = read_report(report)
    assert sorted(line["input"] for line in lines) == sorted(str(tree / name) for name in decks)
    for line in lines:
        name = Path(line["input"]).relative_to(tree).as_posix()
        output = out / Path(name).with_suffix(_convert.FORMATS[to])
        assert list(line) == list(_convert.RECORD_KEYS)
        assert (line["output"], line["status"], line["slides"]) == (str(output), "converted", decks[name])
        assert line["error_class"] is None and line["seconds"] >= 0
        # Permissions of any new file, not the temporary file's owner-only ones.
        assert output.stat().st_mode & 0o777 == 0o666 & ~_convert._umask()
        if to == "pdf":
            assert output.read_bytes().startswith(b"%PDF-")
        else:
            assert output.read_text(encoding="utf-8") == expected_content(Path(line["input"]), to)
    assert sorted(path.relative_to(out).as_posix() for path in out.rglob("*") if path.is_file()) == sorted(
        Path(name).with_suffix(_convert.FORMATS[to]).as_posix() for name in decks
    )


def test_a_terminal_gets_a_progress_bar_and_the_failures(tree: Path, tmp_path: Path) -> None:
    (tree / "broken.pptx").write_bytes(b"not a deck")
    controller, terminal = pty.openpty()
    fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 100, 0, 0))  # rows, columns
    with subprocess.Popen(
        [sys.executable, "-m", "deckforge", "convert", str(tree), "--to", "md", "-o", str(tmp_path / "out")],
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=terminal,
    ) as process:
        os.close(terminal)
        shown = b""
        while True:
            try:
                chunk = os.read(controller, 4096)
            except OSError:  # the terminal's last holder is gone
                break
            if not chunk:
                break
            shown += chunk
    os.close(controller)
    assert process.returncode == 1
    text = shown.decode("utf-8", "replace")
    assert "4deck [" in text  # the bar's count of decks done
    assert f"deckforge: {tree / 'broken.pptx'}: PptZipError: zip error: open archive: Not a zip archive" in text
    assert "3 converted, 0 skipped, 1 failed of 4 decks" in text


def test_existing_outputs_are_kept_unless_forced(tree: Path, tmp_path: Path) -> None:
    out = tmp_path / "out"
    assert run_convert(tree, "--to", "md", "-o", out).returncode == 0
    kept = out / "top.md"
    kept.write_text("edited by hand")

    again = run_convert(tree, "--to", "md", "-o", out, "--report", tmp_path / "again.jsonl")
    assert again.returncode == 0
    assert {line["status"] for line in read_report(tmp_path / "again.jsonl")} == {"skipped"}
    assert kept.read_text() == "edited by hand"

    assert run_convert(tree, "--to", "md", "-o", out, "--force").returncode == 0
    assert kept.read_text(encoding="utf-8") == expected_content(tree / "top.pptx", "md")


@pytest.mark.parametrize(
    "args",
    [
        ["--to", "docx", "-o", "out"],
        ["--to", "md"],
        ["--to", "md", "-o", "out", "--jobs", "0"],
        ["--to", "md", "-o", "out", "--jobs", "many"],
    ],
    ids=["unknown-format", "no-output-dir", "zero-jobs", "jobs-not-a-number"],
)
def test_bad_arguments_exit_2(tree: Path, tmp_path: Path, args: list[str]) -> None:
    result = subprocess.run(
        [sys.executable, "-m", "deckforge", "convert", str(tree), *args],
        capture_output=True,
        text=True,
        cwd=tmp_path,
    )
    assert result.returncode == 2
    assert not (tmp_path / "out").exists()


def test_a_report_that_cannot_be_written_is_a_bad_argument(tree: Path, tmp_path: Path) -> None:
    result = run_convert(tree, "--to", "md", "-o", tmp_path / "out", "--report", tmp_path / "missing" / "r.jsonl")
    assert result.returncode == 2
    assert "No such file or directory" in result.stderr
    assert not (tmp_path / "out").exists()


def test_broken_and_strange_inputs_each_get_their_line(tmp_path: Path) -> None:
    root = tmp_path / "in"
    (root / "sub").mkdir(parents=True)
    good = one_slide(shape(["Fine"]))
    (root / "good.pptx").write_bytes(good)
    (root / "not-a-zip.pptx").write_bytes(b"plain text, not a package")
    (root / "encrypted.pptx").write_bytes(OLE_HEADER)
    (root / "truncated.pptx").write_bytes(truncated(good, len(good) // 2))
    (root / "empty.pptx").write_bytes(b"")
    (root / "no-slides.pptx").write_bytes(build_deck(0))
    os.symlink("loop.pptx", root / "loop.pptx")
    os.symlink("gone.pptx", root / "dangling.pptx")
    os.symlink("..", root / "sub" / "up")  # a folder loop, walked once
    os.mkfifo(root / "pipe.pptx")
    odd_name = os.fsencode(root / "sub") + b"/caf\xe9.pptx"  # not UTF-8
    with open(odd_name, "wb") as handle:
        handle.write(good)

    out, report = tmp_path / "out", tmp_path / "report.jsonl"
    result = run_convert(root, "--to", "md", "-o", out, "--report", report, timeout=120)
    assert result.returncode == 1, result.stderr

    lines = {Path(line["input"]).relative_to(root).as_posix(): line for line in read_report(report)}
    odd = os.fsdecode(b"sub/caf\xe9.pptx")
    expected = {
        "good.pptx": ("converted", None),
        odd: ("converted", None),
        "not-a-zip.pptx": ("failed", "PptZipError"),
        "encrypted.pptx": ("failed", "PptZipError"),
        "truncated.pptx": ("failed", "PptZipError"),
        "empty.pptx": ("failed", "PptZipError"),
        "no-slides.pptx": ("failed", "PptXmlError"),
        "loop.pptx": ("failed", "OSError"),
        "dangling.pptx": ("failed", "FileNotFoundError"),
        "pipe.pptx": ("failed", "OSError"),
    }
    assert {name: (line["status"], line["error_class"]) for name, line in lines.items()} == expected
    assert "OLE compound" in lines["encrypted.pptx"]["error"]
    assert os.fsencode(out / "sub") + b"/caf\xe9.md" in [os.fsencode(p) for p in out.rglob("*.md")]
    assert not [p for p in out.rglob("*") if p.is_file() and p.suffix != ".md"]
    assert "2 converted, 0 skipped, 8 failed of 10 decks" in result.stderr


def test_a_file_that_vanishes_before_its_turn_fails_alone(tmp_path: Path) -> None:
    first, second = tmp_path / "first.pptx", tmp_path / "second.pptx"
    first.write_bytes(build_deck(1))
    second.write_bytes(build_deck(2))

    def paths():
        yield first
        second.unlink()  # listed, then gone before it is converted
        yield second

    records = {Path(r["input"]).name: r for r in deckforge.convert_many(paths(), to="txt", out_dir=tmp_path / "out")}
    assert records["first.pptx"]["status"] == "converted"
    assert (records["second.pptx"]["status"], records["second.pptx"]["error_class"]) == ("failed", "FileNotFoundError")


def test_an_output_folder_that_cannot_be_written(tree: Path, tmp_path: Path) -> None:
    blocker = tmp_path / "a-file"
    blocker.write_text("in the way")
    records = list(deckforge.convert_many([tree], to="md", out_dir=blocker / "out", jobs=2))
    assert len(records) == 3
    assert {(r["status"], r["error_class"]) for r in records} == {("failed", "NotADirectoryError")}


@pytest.mark.skipif(os.geteuid() == 0, reason="permissions do not bind root")
def test_a_read_only_output_folder_keeps_what_it_holds(tree: Path, tmp_path: Path) -> None:
    out = tmp_path / "out"
    out.mkdir()
    (out / "top.md").write_text("older")
    out.chmod(0o555)
    try:
        records = list(deckforge.convert_many([tree / "top.pptx"], to="md", out_dir=out, force=True))
    finally:
        out.chmod(0o755)
    assert (records[0]["status"], records[0]["error_class"]) == ("failed", "PermissionError")
    assert (out / "top.md").read_text() == "older"
    assert leftovers(out) == []


def test_a_failed_write_leaves_the_old_file_and_no_temporary(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    target = tmp_path / "deck.md"
    target.write_text("older")

    def refuse(source: str, destination: str) -> None:
        raise OSError(28, "No space left on device")

    monkeypatch.setattr(_convert.os, "replace", refuse)
    with pytest.raises(OSError):
        _convert.write_atomically(target, "newer")
    assert target.read_text() == "older"
    assert leftovers(tmp_path) == []


def test_two_inputs_that_would_write_one_output(tmp_path: Path) -> None:
    for folder in ("a", "b"):
        (tmp_path / folder).mkdir()
        (tmp_path / folder / "deck.pptx").write_bytes(build_deck(1))
    records = list(
        deckforge.convert_many([tmp_path / "a" / "deck.pptx", tmp_path / "b" / "deck.pptx"], out_dir=tmp_path / "out")
    )
    assert sorted(r["status"] for r in records) == ["converted", "failed"]
    assert [r["error"] for r in records if r["status"] == "failed"] == ["another input converts to the same output"]


def test_interrupt_stops_after_the_decks_in_flight(tmp_path: Path) -> None:
    root = tmp_path / "in"
    root.mkdir()
    data = build_deck(40)
    for index in range(400):
        (root / f"deck{index:03}.pptx").write_bytes(data)
    out, report = tmp_path / "out", tmp_path / "report.jsonl"
    process = subprocess.Popen(
        [sys.executable, "-m", "deckforge", "convert", str(root), "--to", "pdf", "-o", str(out), "--jobs", "2",
         "--report", str(report)],
        stderr=subprocess.PIPE,
        text=True,
        # A suite started in the background inherits an ignored interrupt,
        # which Python would then keep ignoring.
        preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL),
    )
    deadline = time.monotonic() + 60
    while (not report.exists() or not report.read_text()) and time.monotonic() < deadline:
        time.sleep(0.05)
    process.send_signal(signal.SIGINT)
    _stdout, stderr = process.communicate(timeout=120)
    assert process.returncode == 130, stderr
    assert "interrupted: " in stderr

    lines = read_report(report)
    written = sorted(out.glob("*.pdf"))
    assert 0 < len(lines) < 400
    assert sorted(Path(line["output"]) for line in lines if line["status"] == "converted") == written
    assert all(path.read_bytes().rstrip().endswith(b"%%EOF") for path in written)
    assert leftovers(out) == []


def test_convert_bytes_travels_to_worker_processes(sample_pptx: Path) -> None:
    data = sample_pptx.read_bytes()
    assert pickle.loads(pickle.dumps(deckforge.convert_bytes)) is deckforge.convert_bytes
    context = multiprocessing.get_context("spawn")  # nothing inherited: the function goes by name
    with concurrent.futures.ProcessPoolExecutor(max_workers=2, mp_context=context) as pool:
        markdown = pool.submit(deckforge.convert_bytes, data, to="md")
        pdf = pool.submit(deckforge.convert_bytes, data, to="pdf")
        broken = pool.submit(deckforge.convert_bytes, b"not a deck")
        assert markdown.result() == deckforge.open_bytes(data).to_markdown()
        assert pdf.result() == deckforge.open_bytes(data)._pdf_with_degradations()[0]
        with pytest.raises(deckforge.PptZipError, match="Not a zip archive"):
            broken.result()


def test_convert_record_carries_failures_as_data(sample_pptx: Path) -> None:
    good = deckforge.convert_record(sample_pptx, to="pdf")
    assert (good["status"], good["input"], good["slides"]) == ("converted", str(sample_pptx), 8)
    pdf, degradations = deckforge.open(sample_pptx)._pdf_with_degradations()
    assert good["content"] == pdf
    # One kind per degradation kind met, as the warnings would say them.
    assert good["degradations"] == [kind for kind, _message in degradations]
    assert "font_substituted" in good["degradations"]
    bad = deckforge.convert_record(b"PK\x05\x06", name="bad.pptx")
    assert (bad["status"], bad["input"], bad["error_class"], bad["content"]) == (
        "failed",
        "bad.pptx",
        "PptZipError",
        None,
    )
    with pytest.raises(ValueError, match="unknown output format 'docx'"):
        deckforge.convert_record(b"", to="docx")
