"""Pictures for the shapes-and-paints corpus, made with NumPy and Pillow from
their key: landscape and portrait photos (JPEG) and the PNGs with alpha that
decks lay over coloured shapes: a product cut out with its soft shadow, a
glow, flat icons, a palette PNG with a transparent colour and a grey one
with alpha.  Keys: "landscape-N", "portrait-N", "product-N", "glow-N",
"icon-N", "palette-N", "grey-alpha-N"."""

from __future__ import annotations

import io
from functools import cache

KINDS = ("landscape", "portrait", "product", "glow", "icon", "palette", "grey-alpha")


def owns(key: str) -> bool:
    return key.rpartition("-")[0] in KINDS


@cache
def image(key: str) -> tuple[str, bytes]:
    """The picture's format ("jpeg" or "png") and its encoded bytes."""
    kind, _, number = key.rpartition("-")
    seed = int(number)
    if kind == "landscape":
        return "jpeg", _jpeg(_landscape(seed))
    if kind == "portrait":
        return "jpeg", _jpeg(_portrait(seed))
    if kind == "palette":
        return "png", _palette_png(seed)
    make = {"product": _product, "glow": _glow, "icon": _icon, "grey-alpha": _grey_alpha}[kind]
    return "png", _png(make(seed))


def size(key: str) -> tuple[int, int]:
    """Width and height in pixels."""
    return {"landscape": (960, 640), "portrait": (600, 600), "product": (640, 480), "glow": (400, 400),
            "icon": (256, 256), "palette": (320, 200), "grey-alpha": (300, 300)}[key.rpartition("-")[0]]


def _grid(width: int, height: int):
    import numpy as np

    y, x = np.mgrid[0:height, 0:width].astype(np.float32)
    return x / width, y / height


def _landscape(seed: int):
    """Sky, a low sun, three ranges of hills and grain."""
    import numpy as np

    rng = np.random.default_rng(3000 + seed)
    width, height = size("landscape-0")
    x, y = _grid(width, height)
    top, bottom = rng.integers(60, 140, 3), rng.integers(170, 250, 3)
    image = top * (1 - y[..., None]) + bottom * y[..., None]
    sun_x, sun_y = rng.uniform(0.2, 0.8), rng.uniform(0.15, 0.35)
    glow = np.exp(-((x - sun_x) ** 2 + ((y - sun_y) * 0.66) ** 2) / 0.004)
    image += glow[..., None] * np.array([120, 100, 60])
    for layer in range(3):
        phase, amplitude = rng.uniform(0, 6), 0.04 + 0.03 * layer
        ridge = 0.45 + 0.15 * layer + amplitude * np.sin(x * (4 + 3 * layer) + phase) + 0.02 * np.sin(x * 23 + phase)
        colour = np.array([40 + 30 * layer, 70 + 25 * layer, 40 + 10 * layer]) * rng.uniform(0.7, 1.1)
        image = np.where((y > ridge)[..., None], colour * (1.1 - 0.3 * (y - ridge))[..., None], image)
    image += rng.standard_normal(image.shape) * 6
    return np.clip(image, 0, 255).astype(np.uint8)


def _portrait(seed: int):
    """A head and shoulders before a soft studio backdrop."""
    import numpy as np

    rng = np.random.default_rng(4000 + seed)
    width, height = size("portrait-0")
    x, y = _grid(width, height)
    backdrop = rng.integers(90, 200, 3)
    image = backdrop * (1.15 - 0.5 * np.hypot(x - 0.5, y - 0.4))[..., None]
    skin = np.array([225, 180, 150]) * rng.uniform(0.55, 1.0)
    shirt = rng.integers(20, 160, 3)
    shoulders = ((x - 0.5) / 0.42) ** 2 + ((y - 1.05) / 0.38) ** 2 < 1
    neck = (abs(x - 0.5) < 0.07) & (y > 0.5) & (y < 0.75)
    head = ((x - 0.5) / 0.17) ** 2 + ((y - 0.42) / 0.22) ** 2 < 1
    hair = (((x - 0.5) / 0.19) ** 2 + ((y - 0.36) / 0.2) ** 2 < 1) & (y < 0.36)
    light = (1.1 - 0.6 * np.abs(x - 0.45))[..., None]
    image = np.where(shoulders[..., None], shirt * light, image)
    image = np.where((neck | head)[..., None], skin * light, image)
    image = np.where(hair[..., None], rng.integers(20, 90, 3) * light, image)
    image += rng.standard_normal(image.shape) * 4
    return np.clip(image, 0, 255).astype(np.uint8)


def _soft(mask, passes: int = 3):
    """A box blur of a 0-1 mask, for anti-aliased and feathered edges."""
    import numpy as np

    mask = mask.astype(np.float32)
    for _ in range(passes):
        padded = np.pad(mask, 2, mode="edge")
        mask = sum(padded[dy:dy + mask.shape[0], dx:dx + mask.shape[1]] for dy in range(5) for dx in range(5)) / 25
    return mask


def _rgba(rgb, alpha):
    import numpy as np

    out = np.zeros(alpha.shape + (4,), np.uint8)
    out[..., :3] = np.clip(rgb, 0, 255)
    out[..., 3] = np.clip(alpha * 255, 0, 255)
    return out


def _product(seed: int):
    """A rounded product body with a sheen, cut out, over its own soft
    shadow: alpha from 0 to 255 with every value between."""
    import numpy as np

    rng = np.random.default_rng(5000 + seed)
    width, height = size("product-0")
    x, y = _grid(width, height)
    body = (np.abs(x - 0.5) < 0.3) & (np.abs(y - 0.42) < 0.28)
    corners = ((np.abs(x - 0.5) - 0.22).clip(0) ** 2 + (np.abs(y - 0.42) - 0.2).clip(0) ** 2) < 0.08 ** 2
    body = _soft(body & corners, 1)
    shadow = _soft(((x - 0.52) / 0.34) ** 2 + ((y - 0.8) / 0.07) ** 2 < 1, 6) * 0.55
    colour = rng.integers(40, 220, 3)
    sheen = (0.7 + 0.5 * (1 - y) - 0.3 * np.abs(x - 0.4))[..., None]
    rgb = np.where((body > 0)[..., None], colour * sheen, 0)
    alpha = body + shadow * (1 - body)
    return _rgba(rgb, alpha)


def _glow(seed: int):
    """A coloured radial glow fading to nothing."""
    import numpy as np

    rng = np.random.default_rng(6000 + seed)
    width, height = size("glow-0")
    x, y = _grid(width, height)
    alpha = np.clip(1 - np.hypot(x - 0.5, y - 0.5) / 0.5, 0, 1) ** 1.6
    colour = np.array([255, 255, 255]) * 0.3 + rng.integers(0, 255, 3) * 0.7
    return _rgba(np.broadcast_to(colour, alpha.shape + (3,)), alpha)


def _icon(seed: int):
    """A flat icon: a disc with a tick, a bar chart, a pin or a gear-like
    ring, anti-aliased, on a transparent ground."""
    import numpy as np

    width, height = size("icon-0")
    x, y = _grid(width, height)
    variant = seed % 4
    disc = np.hypot(x - 0.5, y - 0.5) < 0.46
    if variant == 0:
        tick = (np.abs((y - 0.62) + (x - 0.42)) < 0.06) & (x > 0.26) & (x < 0.45) | \
               (np.abs((y - 0.62) - (x - 0.42) * 1.6) < 0.07) & (x > 0.4) & (x < 0.74)
        mask, inner = disc, tick
    elif variant == 1:
        bars = np.zeros_like(disc)
        for i, top in enumerate((0.55, 0.35, 0.2)):
            bars |= (np.abs(x - (0.3 + 0.2 * i)) < 0.07) & (y > top) & (y < 0.8)
        mask, inner = bars | (np.abs(y - 0.82) < 0.02) & (np.abs(x - 0.5) < 0.35), np.zeros_like(disc)
    elif variant == 2:
        head = np.hypot(x - 0.5, y - 0.38) < 0.26
        point = (y > 0.38) & (np.abs(x - 0.5) < (0.95 - y) * 0.45)
        mask, inner = head | point, np.hypot(x - 0.5, y - 0.38) < 0.1
    else:
        angle = np.arctan2(y - 0.5, x - 0.5)
        radius = 0.4 + 0.06 * np.sign(np.sin(angle * 8))
        mask, inner = np.hypot(x - 0.5, y - 0.5) < radius, np.hypot(x - 0.5, y - 0.5) < 0.16
    alpha = _soft(mask & ~inner, 1)
    colour = np.array(((46, 125, 50), (21, 101, 192), (198, 40, 40), (84, 84, 84))[variant])
    return _rgba(np.broadcast_to(colour, alpha.shape + (3,)), alpha)


def _grey_alpha(seed: int):
    """A grey-and-alpha PNG: a watermark seal whose ink fades outwards."""
    import numpy as np

    width, height = size("grey-alpha-0")
    x, y = _grid(width, height)
    r = np.hypot(x - 0.5, y - 0.5)
    ring = (np.abs(r - 0.4) < 0.04) | (np.abs(r - 0.3) < 0.015) | (r < 0.12)
    alpha = _soft(ring, 1) * np.clip(1.2 - r, 0, 1)
    grey = np.full(alpha.shape, 40 + 30 * (seed % 3), np.uint8)
    return np.stack([grey, (alpha * 255).astype(np.uint8)], axis=-1)


def _palette_png(seed: int) -> bytes:
    """An indexed-colour PNG with one fully transparent palette entry, as
    older logos and clip art are saved: a badge on no ground."""
    import numpy as np
    from PIL import Image

    width, height = size("palette-0")
    x, y = _grid(width, height)
    index = np.zeros((height, width), np.uint8)                     # 0: transparent
    badge = ((x - 0.5) / 0.46) ** 2 + ((y - 0.5) / 0.4) ** 2 < 1
    index[badge] = 1
    index[badge & (np.abs(y - 0.5) < 0.12)] = 2
    index[badge & (np.abs(y - 0.5) < 0.12) & ((x * 20).astype(int) % 3 == 0)] = 3
    picture = Image.fromarray(index, "P")
    colours = [(255, 0, 255), (30 + seed * 40 % 200, 90, 160), (250, 250, 250), (40, 40, 40)]
    picture.putpalette([value for colour in colours for value in colour])
    out = io.BytesIO()
    picture.save(out, "PNG", transparency=0)
    return out.getvalue()


def _png(pixels) -> bytes:
    from PIL import Image

    out = io.BytesIO()
    Image.fromarray(pixels).save(out, "PNG", compress_level=6)
    return out.getvalue()


def _jpeg(pixels) -> bytes:
    from PIL import Image

    out = io.BytesIO()
    Image.fromarray(pixels).save(out, "JPEG", quality=88, dpi=(150, 150))
    return out.getvalue()
