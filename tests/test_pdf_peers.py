"""The PDF reader and writer checked against qpdf and pikepdf on files they
wrote: what qpdf opens we open, damaged copies open with repair, and every
full save we write passes `qpdf --check` with the same page count and
catalog as the original."""

from __future__ import annotations

import json
import os
import shutil
import subprocess
from pathlib import Path

import pytest

pikepdf = pytest.importorskip("pikepdf")

ROOT = Path(__file__).resolve().parent.parent
QPDF = shutil.which("qpdf")


def find_pdfinspect() -> Path | None:
    configured = os.environ.get("DECKFORGE_PDFINSPECT")
    candidates = [Path(configured)] if configured else []
    candidates += [ROOT / "build" / name / "pdf-core" / "pdfinspect" for name in ("tests", "dev", "tools")]
    return next((path for path in candidates if path.is_file()), None)


PDFINSPECT = find_pdfinspect()
pytestmark = pytest.mark.skipif(PDFINSPECT is None or QPDF is None, reason="needs pdfinspect and qpdf")


def inspect(path: Path, *args: str) -> tuple[int, dict]:
    result = subprocess.run([str(PDFINSPECT), str(path), *args], capture_output=True, text=True, timeout=120)
    return result.returncode, json.loads(result.stdout)


@pytest.fixture(scope="module")
def source_pdf(tmp_path_factory) -> Path:
    # Three pages with content streams, an info dictionary and an outline-free catalog.
    path = tmp_path_factory.mktemp("peers") / "source.pdf"
    pdf = pikepdf.new()
    for i in range(3):
        pdf.add_blank_page(page_size=(612, 792))
        pdf.pages[i].Contents = pdf.make_stream(f"BT /F1 12 Tf 72 700 Td (page {i}) Tj ET".encode() * 40)
    pdf.docinfo["/Title"] = "peer fixture"
    pdf.save(path, deterministic_id=True)
    return path


VARIANTS = {
    "qdf": ["--qdf", "--object-streams=disable"],
    "object-streams": ["--object-streams=generate"],
    "compressed-predictors": ["--object-streams=generate", "--compress-streams=y", "--recompress-flate"],
    "plain-table": ["--object-streams=disable", "--compress-streams=n"],
}


@pytest.fixture(scope="module", params=sorted(VARIANTS))
def qpdf_file(request, source_pdf, tmp_path_factory) -> Path:
    out = tmp_path_factory.mktemp("variants") / f"{request.param}.pdf"
    subprocess.run([QPDF, *VARIANTS[request.param], str(source_pdf), str(out)], check=True)
    return out


def catalog_summary(path: Path) -> tuple[int, list[str]]:
    with pikepdf.open(path) as pdf:
        return len(pdf.pages), sorted(str(key) for key in pdf.Root.keys())


def check_save_round_trip(original: Path, tmp_path: Path, *args: str, reference: Path | None = None) -> dict:
    # `reference` is the undamaged file to compare with, when `original` is a
    # damaged copy that qpdf itself may not open.
    saved = tmp_path / "saved.pdf"
    code, report = inspect(original, "--save", str(saved), *args)
    assert code == 0, report
    assert "bytes" in report["save"], report
    check = subprocess.run([QPDF, "--check", str(saved)], capture_output=True, text=True)
    assert check.returncode == 0, check.stdout + check.stderr
    assert catalog_summary(saved) == catalog_summary(reference or original)
    return report


def test_files_qpdf_writes_open_cleanly_and_save_valid(qpdf_file, tmp_path):
    code, report = inspect(qpdf_file, "--no-repair")
    assert code == 0, report
    assert report["failed_objects"] == {}
    assert report["pages"] == 3
    assert report["warnings"] == [] and report["repair_notes"] == []
    check_save_round_trip(qpdf_file, tmp_path, "--no-repair")


def damage_cut_tail(data: bytes) -> bytes:
    return data[: len(data) - 30]


def damage_bad_startxref(data: bytes) -> bytes:
    at = data.rfind(b"startxref")
    return data[:at] + b"startxref\n999999\n%%EOF\n"


def damage_shift_objects(data: bytes) -> bytes:
    header_end = data.index(b"\n") + 1
    return data[:header_end] + b"% inserted comment that moves every object\n" + data[header_end:]


@pytest.mark.parametrize("damage", [damage_cut_tail, damage_bad_startxref, damage_shift_objects],
                         ids=["cut-tail", "bad-startxref", "shifted-objects"])
def test_damaged_copies_open_with_repair(damage, qpdf_file, tmp_path):
    damaged = tmp_path / "damaged.pdf"
    damaged.write_bytes(damage(qpdf_file.read_bytes()))
    code, report = inspect(damaged, "--no-repair")
    assert code == 1 and report["opened"] is False
    assert report["error"]["code"] == "xref"
    report = check_save_round_trip(damaged, tmp_path, reference=qpdf_file)
    assert [w["code"] for w in report["warnings"]] == [1]
    kinds = [note["kind"] for note in report["repair_notes"]]
    assert kinds[0] == 0 and 2 in kinds and kinds[-1] == 1
    assert report["pages"] == 3


def test_one_broken_object_fails_alone(source_pdf, tmp_path):
    plain = tmp_path / "plain.pdf"
    subprocess.run([QPDF, "--qdf", "--object-streams=disable", str(source_pdf), str(plain)], check=True)
    data = plain.read_bytes()
    at = data.index(b"/Title")
    broken = tmp_path / "broken.pdf"
    broken.write_bytes(data[:at] + b"<<<<[[" + data[at + 6 :])
    code, report = inspect(broken, "--no-repair")
    assert code == 0, report
    assert report["pages"] == 3
    assert sum(report["failed_objects"].values()) >= 1


@pytest.mark.parametrize("content", [b"", b"%PDF-1\n", b"not a pdf at all" * 10], ids=["empty", "bad-version", "no-header"])
def test_files_that_cannot_open_exit_one(content, tmp_path):
    path = tmp_path / "bad.pdf"
    path.write_bytes(content)
    code, report = inspect(path)
    assert code == 1
    assert report["opened"] is False
