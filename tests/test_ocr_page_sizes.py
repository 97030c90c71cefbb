"""OCR of pages of many sizes: the engine keeps only the plans it used last,
and a page whose plans were dropped and built again reads exactly as it does
in a fresh process."""

from __future__ import annotations

import json
import subprocess
import sys
import textwrap
from pathlib import Path

import deckforge
import ocr_page_sizes


def as_json(lines: list[dict]) -> list[dict]:
    """The lines as they come back through JSON: the box tuple becomes a list,
    floats keep every bit."""
    return json.loads(json.dumps(lines))


def test_a_page_reads_the_same_after_ten_other_sizes(ocr_models, tmp_path):
    pages = ocr_page_sizes.pages(10)
    first = tmp_path / "first.png"
    first.write_bytes(pages[0].png)
    # A fresh interpreter, so that no plan of any size is cached yet.
    script = textwrap.dedent(
        f"""
        import json, deckforge
        from pathlib import Path
        print(json.dumps(deckforge.ocr_image(Path({str(first)!r}).read_bytes())))
        """
    )
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    fresh = json.loads(run.stdout)

    results = [deckforge.ocr_image(page.png) for page in pages]
    again = deckforge.ocr_image(pages[0].png)

    assert [[line["text"] for line in lines] for lines in results] == [list(page.lines) for page in pages]
    assert as_json(results[0]) == fresh
    assert as_json(again) == fresh
