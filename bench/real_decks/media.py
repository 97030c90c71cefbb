"""Pictures of 0.5-4 MB: JPEG "photos" (smooth gradients under sensor-like
noise, which JPEG cannot squeeze much) and PNG "screenshots" (flat panels,
rows of glyph-like specks and an embedded photo).  Each is made once per run
and shared by the decks that show it."""

from __future__ import annotations

import io
from functools import cache

# key: (format, width, height); the key's number is the size in MB it lands near.
PICTURES = {
    "photo-0.6": ("jpeg", 1280, 960),
    "photo-1.2": ("jpeg", 1840, 1380),
    "photo-2": ("jpeg", 2400, 1800),
    "photo-3": ("jpeg", 2880, 2160),
    "photo-4": ("jpeg", 3360, 2520),
    "shot-0.6": ("png", 1600, 1000),
    "shot-1": ("png", 2048, 1280),
    "shot-1.5": ("png", 2732, 1536),
    "shot-3.4": ("png", 3840, 2400),
}

CONTENT_TYPES = {"jpeg": "image/jpeg", "png": "image/png"}


@cache
def picture(key: str) -> tuple[str, bytes]:
    """The picture's format ("jpeg" or "png") and its encoded bytes."""
    kind, width, height = PICTURES[key]
    seed = sorted(PICTURES).index(key)
    pixels = _photo(seed, width, height) if kind == "jpeg" else _screenshot(seed, width, height)
    return kind, _encode(pixels, kind)


def thumbnail_jpeg(seed: int) -> bytes:
    """The small preview PowerPoint keeps in docProps."""
    return _encode(_photo(seed, 256, 144), "jpeg")


def _photo(seed: int, width: int, height: int):
    import numpy as np

    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:height, 0:width].astype(np.float32)
    channels = [
        128 + 100 * np.sin(x / width * 3 + seed),
        128 + 90 * np.cos(y / height * 2.5 + seed * 0.7),
        128 + 80 * np.sin((x + y) / (width + height) * 5),
    ]
    image = np.stack(channels, axis=-1) + rng.standard_normal((height, width, 3), dtype=np.float32) * 18
    return np.clip(image, 0, 255).astype(np.uint8)


def _screenshot(seed: int, width: int, height: int):
    import numpy as np

    rng = np.random.default_rng(seed)
    image = np.full((height, width, 3), 245, np.uint8)
    image[:60] = (40, 60, 90)                 # title bar
    image[60:, :260] = (230, 232, 236)        # side bar
    for top in range(90, height - 20, 22):    # lines of "text"
        left = 280 + int(rng.integers(0, 40))
        right = min(width - 20, left + int(rng.integers(200, width - 300)))
        ink = rng.random((12, right - left)) < 0.35
        image[top:top + 12, left:right][ink] = (30, 30, 30)
    panel_h, panel_w = height // 3, width // 3
    image[height - panel_h - 40:height - 40, width - panel_w - 40:width - 40] = \
        _photo(seed, panel_w, panel_h)
    return image


def _encode(pixels, kind: str) -> bytes:
    from PIL import Image

    out = io.BytesIO()
    if kind == "jpeg":
        Image.fromarray(pixels).save(out, "JPEG", quality=90)
    else:
        Image.fromarray(pixels).save(out, "PNG", compress_level=6)
    return out.getvalue()
