"""How the command line reports a failure: one line on standard error that
names the file concerned, then exit status 1."""

from __future__ import annotations

import pytest

from deckforge import cli
from pptx_builder import build_deck

NOT_A_ZIP = b"this is not a zip archive at all"


def _write(tmp_path, name: str, data: bytes) -> str:
    path = tmp_path / name
    path.write_bytes(data)
    return str(path)


# Each case: the arguments given a scratch folder, the file the error line
# must name, and the error text that follows the name.
@pytest.mark.parametrize(
    "argv_for, failed_file, message",
    [
        (lambda tmp: ["info", str(tmp / "talk.pptx")], "talk.pptx", "io error: "),
        (lambda tmp: ["text", _write(tmp, "broken.pptx", NOT_A_ZIP)], "broken.pptx", "zip error: "),
        (lambda tmp: ["markdown", _write(tmp, "broken.pptx", NOT_A_ZIP)], "broken.pptx", "zip error: "),
        (lambda tmp: ["pdf", _write(tmp, "broken.pptx", NOT_A_ZIP)], "broken.pptx", "zip error: "),
        (
            lambda tmp: ["text", _write(tmp, "talk.pptx", build_deck(1)), "-o", str(tmp / "no" / "talk.txt")],
            "no/talk.txt",
            "No such file or directory",
        ),
        (lambda tmp: ["ocr", str(tmp / "scan.png")], "scan.png", "No such file or directory"),
        (lambda tmp: ["ocr", _write(tmp, "scan.png", NOT_A_ZIP)], "scan.png", "ocr error: "),
    ],
    ids=[
        "info-missing-deck",
        "text-broken-deck",
        "markdown-broken-deck",
        "pdf-broken-deck",
        "text-missing-output-directory",
        "ocr-missing-image",
        "ocr-not-an-image",
    ],
)
def test_failure_is_one_line_naming_the_file(argv_for, failed_file, message, tmp_path, capsys):
    assert cli.main(argv_for(tmp_path)) == 1
    captured = capsys.readouterr()
    assert captured.out == ""
    assert captured.err.startswith(f"deckforge: {tmp_path / failed_file}: {message}")
    assert captured.err.count("\n") == 1
