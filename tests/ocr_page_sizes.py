"""Pages of text in many sizes, each meeting the OCR engine with a detection
input size of its own, for the tests and the benchmark of its plan caches."""

from __future__ import annotations

from PIL import Image, ImageDraw, ImageFont

import ocr_fixtures


def page(number: int) -> ocr_fixtures.TextImage:
    """Two lines on a page 300 pixels high and 14 wider for each number: the
    detection input is 736 high and grows by more than its 32-pixel step, so
    no two of the first 30 pages share a size."""
    lines = (f"Invoice number {1000 + number}", "Total due in thirty days")
    image = Image.new("RGB", (400 + 14 * number, 300), "white")
    draw = ImageDraw.Draw(image)
    font = ImageFont.truetype(str(ocr_fixtures.LATIN_FONT), 28)
    for row, text in enumerate(lines):
        draw.text((20, 20 + 60 * row), text, fill="black", font=font)
    return ocr_fixtures.TextImage(f"page-{number}", ocr_fixtures._png(image), lines)


def pages(count: int) -> list[ocr_fixtures.TextImage]:
    return [page(number) for number in range(count)]
