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


@cache
def logo_png(seed: int) -> bytes:
    """A company logo as templates carry it: a coloured mark and a word-mark
    of bars on a transparent ground, 480 x 160 pixels."""
    import numpy as np

    rng = np.random.default_rng(1000 + seed)
    height, width = 160, 480
    y, x = np.mgrid[0:height, 0:width]
    image = np.zeros((height, width, 4), np.uint8)
    colour = rng.integers(30, 200, 3)
    mark = (x - 80) ** 2 + (y - 80) ** 2 < 62 ** 2
    shade = (0.75 + 0.25 * (x + y) / (width + height))[..., None]  # the mark's sheen
    image[..., :3] = np.clip(colour * shade, 0, 255)
    image[mark, 3] = 255
    hole = ((x - 80) ** 2 + (y - 80) ** 2 < 30 ** 2) & (x > 80)
    image[hole, 3] = 0
    image[~mark, :3] = 0
    left = 170
    while left < width - 20:                  # the word-mark's letters
        w = int(rng.integers(14, 34))
        top = int(rng.integers(40, 70))
        image[top:120, left:left + w, :3] = (60, 60, 70)
        image[top:120, left:left + w, 3] = 255
        left += w + int(rng.integers(6, 12))
    return _encode(image, "png")


@cache
def texture_jpeg(seed: int, size: int = 256) -> bytes:
    """A light paper or linen texture that tiles: woven stripes under fine noise."""
    import numpy as np

    rng = np.random.default_rng(2000 + seed)
    y, x = np.mgrid[0:size, 0:size].astype(np.float32)
    period = size / int(rng.integers(8, 24))  # whole periods per tile, so that it tiles seamlessly
    weave = 8 * np.sin(x * 2 * np.pi / period) * np.sin(y * 2 * np.pi / period)
    tint = rng.integers(215, 245, 3).astype(np.float32)
    image = tint + weave[..., None] + rng.standard_normal((size, size, 1), dtype=np.float32) * 6
    # A stated resolution fixes the tile's size on the slide (256 pixels at 96 dpi: 2.67 inches).
    return _encode(np.clip(image, 0, 255).astype(np.uint8), "jpeg", dpi=(96, 96))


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


def _encode(pixels, kind: str, **extra) -> bytes:
    from PIL import Image

    out = io.BytesIO()
    if kind == "jpeg":
        Image.fromarray(pixels).save(out, "JPEG", quality=90, **extra)
    else:
        Image.fromarray(pixels).save(out, "PNG", compress_level=6)
    return out.getvalue()
