"""A small writer of Windows metafiles, EMF and WMF, and the clip art the
objects corpus places on its slides with it.

Both writers take drawing calls in logical units (the picture is drawn in a
window `scale` times finer than its pixels, as Office's converters write
them), count records and objects and lay the headers out when the picture is
finished, so that the same calls always give the same bytes.

What they write:

* EMF: a header with bounds, frame and reference device, MM_ANISOTROPIC
  window and viewport, pens and brushes (solid, null, hatched), polygons,
  polylines and Béziers in 16-bit points, paths (move, line, Bézier,
  close, fill and stroke), ellipses, rectangles and rounded rectangles,
  fonts and text through EXTTEXTOUTW with advances, a 24-bit DIB through
  STRETCHDIBITS, SaveDC and RestoreDC;
* WMF: the placeable header, the metafile header, the same pens, brushes
  and fonts in an object table, polygons and polylines (Béziers flattened,
  as WMF has none), ellipses, rectangles, rounded rectangles, TEXTOUT and a
  DIB through STRETCHDIB.
"""

from __future__ import annotations

import math
import struct

DPI = 96
HUNDREDTHS_MM_PER_PIXEL = 2540 / DPI
# The reference device every picture claims: a 1920 x 1080 screen at 96 dpi.
DEVICE_PIXELS = (1920, 1080)
DEVICE_MICROMETRES = (508000, 285750)

TRANSPARENT = 1
ALTERNATE, WINDING = 1, 2
PS_SOLID, PS_DASH, PS_NULL = 0, 1, 5
BS_SOLID, BS_NULL, BS_HATCHED = 0, 1, 2
HS_BDIAGONAL, HS_CROSS = 3, 4
TA_CENTER_BASELINE = 6 | 24
TA_LEFT_BASELINE = 24
FW_NORMAL, FW_BOLD = 400, 700


def rgb(hex_colour: str) -> int:
    """A COLORREF (0x00BBGGRR) of six hex digits."""
    value = int(hex_colour, 16)
    return ((value & 0xFF) << 16) | (value & 0xFF00) | (value >> 16)


# Advances of a humanist sans (thousandths of an em), for the spacing arrays
# EXTTEXTOUTW carries: readers place each glyph by them, so a guess much too
# wide or narrow shows as gaps or overlaps.
_WIDTHS = dict(zip(
    " abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,:%",
    (226, 479, 525, 423, 525, 498, 305, 471, 525, 229, 239, 455, 229, 799, 525, 527, 525, 525, 349, 391, 335, 525,
     452, 715, 433, 453, 395, 579, 544, 533, 615, 488, 459, 631, 623, 252, 319, 520, 420, 855, 646, 662, 517, 673,
     543, 459, 487, 642, 567, 890, 519, 487, 468, 507, 507, 507, 507, 507, 507, 507, 507, 507, 507, 252, 250, 268,
     715)))


def _advance(char: str, height: int) -> int:
    """The advance of `char` in a font `height` units high."""
    return max(1, round(abs(height) * _WIDTHS.get(char, 500) / 1000))


def bezier_points(p0, p1, p2, p3, steps: int = 12) -> list[tuple[int, int]]:
    """The cubic from p0 to p3 flattened to `steps` segments (p0 left out)."""
    out = []
    for k in range(1, steps + 1):
        t = k / steps
        u = 1 - t
        out.append((round(u ** 3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t ** 3 * p3[0]),
                    round(u ** 3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t ** 3 * p3[1])))
    return out


def dib(width: int, height: int, pixel) -> bytes:
    """A BITMAPINFOHEADER and 24-bit bottom-up rows; `pixel(x, y)` gives
    (r, g, b) with y down."""
    stride = (width * 3 + 3) & ~3
    rows = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows += row + bytes(stride - len(row))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 3780, 3780, 0, 0)
    return header + bytes(rows)


class Emf:
    """An enhanced metafile of `width` x `height` pixels, drawn in logical
    units `scale` times finer."""

    def __init__(self, width: int, height: int, scale: int = 8):
        self.width, self.height, self.scale = width, height, scale
        self.records: list[bytes] = []
        self.handles = 1          # handle 0 is the metafile itself
        self.free: list[int] = []
        self._record(17, struct.pack("<I", 8))                            # SETMAPMODE MM_ANISOTROPIC
        self._record(9, struct.pack("<ii", width * scale, height * scale))  # SETWINDOWEXTEX
        self._record(10, struct.pack("<ii", 0, 0))                        # SETWINDOWORGEX
        self._record(11, struct.pack("<ii", width, height))               # SETVIEWPORTEXTEX
        self._record(12, struct.pack("<ii", 0, 0))                        # SETVIEWPORTORGEX
        self._record(18, struct.pack("<I", TRANSPARENT))                  # SETBKMODE

    def _record(self, kind: int, body: bytes) -> None:
        body += bytes(-len(body) % 4)
        self.records.append(struct.pack("<II", kind, 8 + len(body)) + body)

    def _bounds(self, points) -> bytes:
        xs = [x // self.scale for x, _ in points]
        ys = [y // self.scale for _, y in points]
        return struct.pack("<iiii", min(xs), min(ys), max(xs), max(ys))

    def _handle(self) -> int:
        if self.free:
            return self.free.pop()
        self.handles += 1
        return self.handles - 1

    # --- objects ---------------------------------------------------------------------------

    def pen(self, colour: str, width: int = 1, style: int = PS_SOLID) -> int:
        handle = self._handle()
        self._record(38, struct.pack("<IIiiI", handle, style, width * self.scale, 0, rgb(colour)))
        return handle

    def brush(self, colour: str = "000000", style: int = BS_SOLID, hatch: int = 0) -> int:
        handle = self._handle()
        self._record(39, struct.pack("<IIII", handle, style, rgb(colour), hatch))
        return handle

    def font(self, height: int, face: str = "Arial", weight: int = FW_NORMAL, italic: bool = False,
             escapement: int = 0) -> int:
        """A LOGFONTW; `height` in pixels (negative: the em, not the cell)."""
        handle = self._handle()
        name = face.encode("utf-16-le")[:62].ljust(64, b"\0")
        logfont = struct.pack("<iiiiiBBBBBBBB", -height * self.scale, 0, escapement, escapement, weight, int(italic),
                              0, 0, 1, 0, 0, 4, 0) + name
        self._record(82, struct.pack("<I", handle) + logfont)
        return handle

    def select(self, handle: int) -> None:
        self._record(37, struct.pack("<I", handle))

    def select_stock(self, index: int) -> None:
        """NULL_BRUSH 5, WHITE_BRUSH 0, NULL_PEN 8, BLACK_PEN 7."""
        self._record(37, struct.pack("<I", 0x80000000 | index))

    def delete(self, handle: int) -> None:
        self._record(40, struct.pack("<I", handle))
        self.free.append(handle)

    def use(self, pen: tuple | None, brush: str | None, hatch: int | None = None) -> list[int]:
        """Creates and selects a pen (colour, width) and a solid brush (or a
        hatched one with `hatch`), or the stock null ones; returns the
        handles to delete."""
        made = []
        if pen is None:
            self.select_stock(8)
        else:
            made.append(self.pen(*pen))
            self.select(made[-1])
        if brush is None:
            self.select_stock(5)
        else:
            made.append(self.brush(brush, BS_SOLID if hatch is None else BS_HATCHED, hatch or 0))
            self.select(made[-1])
        return made

    def done_with(self, handles: list[int]) -> None:
        self.select_stock(7)
        self.select_stock(0)
        for handle in handles:
            self.delete(handle)

    # --- state ----------------------------------------------------------------------------

    def save(self) -> None:
        self._record(33, b"")

    def restore(self) -> None:
        self._record(34, struct.pack("<i", -1))

    def fill_mode(self, mode: int) -> None:
        self._record(19, struct.pack("<I", mode))

    def text_colour(self, colour: str) -> None:
        self._record(24, struct.pack("<I", rgb(colour)))

    def text_align(self, mode: int) -> None:
        self._record(22, struct.pack("<I", mode))

    # --- drawing (logical units) -----------------------------------------------------------

    def _points16(self, kind: int, points) -> None:
        body = self._bounds(points) + struct.pack("<I", len(points))
        body += b"".join(struct.pack("<hh", x, y) for x, y in points)
        self._record(kind, body)

    def polygon(self, points) -> None:
        self._points16(86, points)

    def polyline(self, points) -> None:
        self._points16(87, points)

    def beziers(self, points) -> None:
        """A start point then three points per cubic."""
        self._points16(85, points)

    def ellipse(self, left: int, top: int, right: int, bottom: int) -> None:
        self._record(42, struct.pack("<iiii", left, top, right, bottom))

    def rectangle(self, left: int, top: int, right: int, bottom: int) -> None:
        self._record(43, struct.pack("<iiii", left, top, right, bottom))

    def round_rect(self, left: int, top: int, right: int, bottom: int, corner: int) -> None:
        self._record(44, struct.pack("<iiiiii", left, top, right, bottom, corner, corner))

    def path(self, figures, stroke: bool = True) -> None:
        """Figures of ("M", x, y), ("L", x, y), ("C", x1, y1, x2, y2, x, y)
        and ("Z",) steps, filled (and stroked) as one path."""
        self._record(59, b"")  # BEGINPATH
        points = []
        for step in figures:
            if step[0] == "M":
                self._record(27, struct.pack("<ii", *step[1:]))
            elif step[0] == "L":
                self._record(54, struct.pack("<ii", *step[1:]))
            elif step[0] == "C":
                pairs = [(step[1], step[2]), (step[3], step[4]), (step[5], step[6])]
                self._points16(88, pairs)
            else:
                self._record(61, b"")  # CLOSEFIGURE
            points += [(step[i], step[i + 1]) for i in range(1, len(step) - 1, 2)]
        self._record(60, b"")  # ENDPATH
        self._record(63 if stroke else 62, self._bounds(points or [(0, 0)]))

    def text(self, x: int, y: int, text: str, height: int) -> None:
        """EXTTEXTOUTW at (x, y) with advances for a font `height` pixels
        high (logical units follow from the window)."""
        chars = text.encode("utf-16-le")
        count = len(chars) // 2
        advances = [_advance(c, height * self.scale) for c in text]
        width = sum(advances)
        left, right = x - width // 2, x + width // 2
        bounds = struct.pack("<iiii", left // self.scale, (y - height * self.scale) // self.scale,
                             right // self.scale, y // self.scale)
        string_at = 8 + 16 + 12 + 40
        dx_at = string_at + len(chars) + (-len(chars) % 4)
        body = bounds + struct.pack("<Iff", 1, 0.0, 0.0)
        body += struct.pack("<iiIII", x, y, count, string_at, 0) + struct.pack("<iiii", 0, 0, -1, -1)
        body += struct.pack("<I", dx_at) + chars + bytes(-len(chars) % 4)
        body += b"".join(struct.pack("<I", a) for a in advances)
        self._record(84, body)

    def bitmap(self, left: int, top: int, width: int, height: int, pixels: bytes, source: tuple[int, int]) -> None:
        """STRETCHDIBITS of a dib() of `source` pixels into the box."""
        info, bits = pixels[:40], pixels[40:]
        fixed = 8 + 16 + 24 + 16 + 8 + 8
        body = struct.pack("<iiii", left // self.scale, top // self.scale, (left + width) // self.scale,
                           (top + height) // self.scale)
        body += struct.pack("<iiiiii", left, top, 0, 0, source[0], source[1])
        body += struct.pack("<IIII", fixed, len(info), fixed + len(info), len(bits))
        body += struct.pack("<IIii", 0, 0x00CC0020, width, height) + info + bits
        self._record(81, body)

    def finish(self) -> bytes:
        records = self.records + [struct.pack("<IIIII", 14, 20, 0, 16, 20)]  # EOF
        size = 108 + sum(len(r) for r in records)
        bounds = struct.pack("<iiii", 0, 0, self.width - 1, self.height - 1)
        frame = struct.pack("<iiii", 0, 0, round(self.width * HUNDREDTHS_MM_PER_PIXEL),
                            round(self.height * HUNDREDTHS_MM_PER_PIXEL))
        header = (bounds + frame + struct.pack("<IIIIHHIII", 0x464D4520, 0x10000, size, len(records) + 1,
                                               self.handles, 0, 0, 0, 0)
                  + struct.pack("<ii", *DEVICE_PIXELS)
                  + struct.pack("<ii", DEVICE_MICROMETRES[0] // 1000, round(DEVICE_MICROMETRES[1] / 1000))
                  + struct.pack("<III", 0, 0, 0) + struct.pack("<ii", *DEVICE_MICROMETRES))
        return struct.pack("<II", 1, 108) + header + b"".join(records)


class Wmf:
    """A placeable Windows metafile of `width` x `height` pixels, drawn in
    logical units `scale` times finer (at 96 x `scale` units an inch)."""

    def __init__(self, width: int, height: int, scale: int = 8):
        self.width, self.height, self.scale = width, height, scale
        self.records: list[bytes] = []
        self.slots: list[bool] = []  # the object table: taken or free
        self._record(0x0103, struct.pack("<h", 8))                                 # SETMAPMODE MM_ANISOTROPIC
        self._record(0x020B, struct.pack("<hh", 0, 0))                             # SETWINDOWORG (y, x)
        self._record(0x020C, struct.pack("<hh", height * scale, width * scale))    # SETWINDOWEXT (y, x)
        self._record(0x0102, struct.pack("<h", TRANSPARENT))                       # SETBKMODE

    def _record(self, function: int, params: bytes) -> None:
        params += bytes(len(params) % 2)
        self.records.append(struct.pack("<IH", 3 + len(params) // 2, function) + params)

    def _slot(self) -> int:
        for index, taken in enumerate(self.slots):
            if not taken:
                self.slots[index] = True
                return index
        self.slots.append(True)
        return len(self.slots) - 1

    def pen(self, colour: str, width: int = 1, style: int = PS_SOLID) -> int:
        self._record(0x02FA, struct.pack("<HhhI", style, width * self.scale, 0, rgb(colour)))
        return self._slot()

    def brush(self, colour: str = "000000", style: int = BS_SOLID, hatch: int = 0) -> int:
        self._record(0x02FC, struct.pack("<HIH", style, rgb(colour), hatch))
        return self._slot()

    def font(self, height: int, face: str = "Arial", weight: int = FW_NORMAL, italic: bool = False) -> int:
        name = face.encode("latin-1")[:31] + b"\0"
        self._record(0x02FB, struct.pack("<hhhhhBBBBBBBB", -height * self.scale, 0, 0, 0, weight, int(italic), 0, 0,
                                         0, 0, 0, 4, 0) + name)
        return self._slot()

    def select(self, index: int) -> None:
        self._record(0x012D, struct.pack("<H", index))

    def delete(self, index: int) -> None:
        self._record(0x01F0, struct.pack("<H", index))
        self.slots[index] = False

    def use(self, pen: tuple | None, brush: str | None, hatch: int | None = None) -> list[int]:
        made = [self.pen(*pen) if pen else self.pen("000000", 0, PS_NULL),
                self.brush(brush, BS_SOLID if hatch is None else BS_HATCHED, hatch or 0) if brush
                else self.brush(style=BS_NULL)]
        for index in made:
            self.select(index)
        return made

    def done_with(self, handles: list[int]) -> None:
        for index in handles:
            self.delete(index)

    def fill_mode(self, mode: int) -> None:
        self._record(0x0106, struct.pack("<h", mode))

    def text_colour(self, colour: str) -> None:
        self._record(0x0209, struct.pack("<I", rgb(colour)))

    def text_align(self, mode: int) -> None:
        self._record(0x012E, struct.pack("<H", mode))

    def save(self) -> None:
        self._record(0x001E, b"")

    def restore(self) -> None:
        self._record(0x0127, struct.pack("<h", -1))

    def polygon(self, points) -> None:
        self._record(0x0324, struct.pack("<h", len(points)) + b"".join(struct.pack("<hh", x, y) for x, y in points))

    def polyline(self, points) -> None:
        self._record(0x0325, struct.pack("<h", len(points)) + b"".join(struct.pack("<hh", x, y) for x, y in points))

    def beziers(self, points) -> None:
        """Flattened: WMF has no curves."""
        flat = [points[0]]
        for at in range(1, len(points) - 2, 3):
            flat += bezier_points(flat[-1], points[at], points[at + 1], points[at + 2])
        self.polyline(flat)

    def ellipse(self, left: int, top: int, right: int, bottom: int) -> None:
        self._record(0x0418, struct.pack("<hhhh", bottom, right, top, left))

    def rectangle(self, left: int, top: int, right: int, bottom: int) -> None:
        self._record(0x041B, struct.pack("<hhhh", bottom, right, top, left))

    def round_rect(self, left: int, top: int, right: int, bottom: int, corner: int) -> None:
        self._record(0x061C, struct.pack("<hhhhhh", corner, corner, bottom, right, top, left))

    def path(self, figures, stroke: bool = True) -> None:
        """A closed figure as one polygon, Béziers flattened."""
        points: list[tuple[int, int]] = []
        for step in figures:
            if step[0] in "ML":
                points.append((step[1], step[2]))
            elif step[0] == "C":
                points += bezier_points(points[-1], step[1:3], step[3:5], step[5:7])
        self.polygon(points)

    def text(self, x: int, y: int, text: str, height: int) -> None:
        data = text.encode("cp1252", "replace")
        self._record(0x0521, struct.pack("<h", len(data)) + data + bytes(len(data) % 2) + struct.pack("<hh", y, x))

    def bitmap(self, left: int, top: int, width: int, height: int, pixels: bytes, source: tuple[int, int]) -> None:
        self._record(0x0F43, struct.pack("<IHhhhhhhhh", 0x00CC0020, 0, source[1], source[0], 0, 0, height, width,
                                         top, left) + pixels)

    def finish(self) -> bytes:
        records = self.records + [struct.pack("<IH", 3, 0)]  # EOF
        body = b"".join(records)
        words = (18 + len(body)) // 2
        header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, len(self.slots),
                             max(len(r) for r in records) // 2, 0)
        placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, self.width * self.scale,
                                self.height * self.scale, DPI * self.scale, 0)
        checksum = 0
        for (word,) in struct.iter_unpack("<H", placeable):
            checksum ^= word
        return placeable + struct.pack("<H", checksum) + header + body


# --- clip art -------------------------------------------------------------------------------

def _star(cx: int, cy: int, outer: int, inner: int, points: int = 5, turn: float = -90) -> list[tuple[int, int]]:
    out = []
    for k in range(points * 2):
        radius = outer if k % 2 == 0 else inner
        angle = math.radians(turn + k * 180 / points)
        out.append((round(cx + radius * math.cos(angle)), round(cy + radius * math.sin(angle))))
    return out


def _gradient_tile(width: int, height: int, top: str, bottom: str):
    a, b = int(top, 16), int(bottom, 16)
    ca = ((a >> 16) & 255, (a >> 8) & 255, a & 255)
    cb = ((b >> 16) & 255, (b >> 8) & 255, b & 255)

    def pixel(x: int, y: int):
        t = y / max(1, height - 1)
        shade = 0.9 + 0.1 * ((x // 4 + y // 4) % 2)
        return tuple(min(255, round((ca[i] * (1 - t) + cb[i] * t) * shade)) for i in range(3))

    return dib(width, height, pixel)


def draw_landscape(m, palette: tuple[str, ...]) -> None:
    """Hills under a sun in a framed sky: polygons, Béziers, an ellipse."""
    s, w, h = m.scale, m.width, m.height
    made = m.use(("404040", 2), palette[0])
    m.round_rect(2 * s, 2 * s, (w - 2) * s, (h - 2) * s, 24 * s)
    m.done_with(made)
    made = m.use(("C07000", 1), "FFC000")
    m.ellipse(int(w * 0.66) * s, int(h * 0.12) * s, int(w * 0.84) * s, int(h * 0.12 + w * 0.18) * s)
    m.done_with(made)
    for k, colour in enumerate(palette[1:3]):
        base = int(h * (0.55 + 0.12 * k))
        made = m.use(("2F4F2F", 1), colour)
        m.path([("M", 2 * s, (h - 2) * s), ("L", 2 * s, base * s),
                ("C", int(w * 0.25) * s, (base - 60 + 20 * k) * s, int(w * 0.5) * s, (base + 40) * s,
                 (w - 2) * s, (base - 30) * s),
                ("L", (w - 2) * s, (h - 2) * s), ("Z",)])
        m.done_with(made)
    made = m.use(("202020", 1), None)
    m.beziers([(int(w * 0.2) * s, int(h * 0.25) * s), (int(w * 0.24) * s, int(h * 0.2) * s),
               (int(w * 0.28) * s, int(h * 0.2) * s), (int(w * 0.3) * s, int(h * 0.25) * s),
               (int(w * 0.32) * s, int(h * 0.2) * s), (int(w * 0.36) * s, int(h * 0.2) * s),
               (int(w * 0.4) * s, int(h * 0.25) * s)])
    m.done_with(made)


def draw_logo(m, name: str, palette: tuple[str, ...]) -> None:
    """A badge: a star in a ring beside the company's name, with a small
    raster swatch as such logos often carry."""
    s, w, h = m.scale, m.width, m.height
    r = h // 2 - 6
    made = m.use((palette[0], 4), "FFFFFF")
    m.ellipse(6 * s, 6 * s, (6 + 2 * r) * s, (6 + 2 * r) * s)
    m.done_with(made)
    m.fill_mode(WINDING)
    made = m.use((palette[0], 1), palette[1])
    m.polygon([(x * s, y * s) for x, y in _star(6 + r, 6 + r, int(r * 0.8), int(r * 0.35))])
    m.done_with(made)
    made = m.use(None, palette[2], HS_BDIAGONAL)
    m.rectangle((2 * r + 20) * s, (h - 18) * s, (w - 8) * s, (h - 8) * s)
    m.done_with(made)
    m.bitmap((w - 40) * s, 6 * s, 32 * s, 24 * s, _gradient_tile(16, 12, palette[1], palette[0]), (16, 12))
    font = m.font(int(h * 0.32), "Arial", FW_BOLD)
    m.select(font)
    m.text_colour(palette[0])
    m.text_align(TA_LEFT_BASELINE)
    m.text((2 * r + 20) * s, int(h * 0.62) * s, name, int(h * 0.32))
    m.delete(font)


def draw_icons(m, palette: tuple[str, ...]) -> None:
    """A row of office icons: a document with a folded corner, a gear-like
    cog (a polygon), a speech bubble and a check mark."""
    s, w, h = m.scale, m.width, m.height
    cell = w // 4
    size = min(cell, h) - 16
    top = (h - size) // 2
    for k in range(4):
        left = k * cell + (cell - size) // 2
        made = m.use(("303030", 2), palette[k % len(palette)])
        if k == 0:
            fold = size // 4
            m.polygon([(left * s, top * s), ((left + size - fold) * s, top * s), ((left + size) * s, (top + fold) * s),
                       ((left + size) * s, (top + size) * s), (left * s, (top + size) * s)])
            m.polyline([((left + size - fold) * s, top * s), ((left + size - fold) * s, (top + fold) * s),
                        ((left + size) * s, (top + fold) * s)])
        elif k == 1:
            cx, cy = left + size // 2, top + size // 2
            teeth = []
            for t in range(32):
                radius = size // 2 if (t // 2) % 2 == 0 else size * 0.38
                angle = math.radians(t * 360 / 32)
                teeth.append((round((cx + radius * math.cos(angle)) * s), round((cy + radius * math.sin(angle)) * s)))
            m.polygon(teeth)
            m.done_with(made)
            made = m.use(("303030", 2), "FFFFFF")
            m.ellipse((cx - size // 6) * s, (cy - size // 6) * s, (cx + size // 6) * s, (cy + size // 6) * s)
        elif k == 2:
            m.path([("M", left * s, (top + size // 3) * s),
                    ("C", left * s, top * s, (left + size) * s, top * s, (left + size) * s, (top + size // 3) * s),
                    ("C", (left + size) * s, (top + 2 * size // 3) * s, (left + size // 2) * s,
                     (top + 2 * size // 3) * s, (left + size // 3) * s, (top + 2 * size // 3) * s),
                    ("L", (left + size // 8) * s, (top + size) * s),
                    ("L", (left + size // 5) * s, (top + 5 * size // 8) * s),
                    ("C", left * s, (top + size // 2) * s, left * s, (top + size // 2) * s, left * s,
                     (top + size // 3) * s), ("Z",)])
        else:
            m.ellipse(left * s, top * s, (left + size) * s, (top + size) * s)
            m.done_with(made)
            made = m.use(("FFFFFF", 6), None)
            m.polyline([((left + size // 4) * s, (top + size // 2) * s), ((left + 4 * size // 9) * s,
                                                                          (top + 2 * size // 3) * s),
                        ((left + 3 * size // 4) * s, (top + size // 3) * s)])
        m.done_with(made)


def draw_sheet_preview(m, rows: list[tuple[str, ...]], values: list[float], palette: tuple[str, ...]) -> None:
    """What Office writes as an embedded worksheet's preview: a grid of
    cells with their text, and a small column chart beside it."""
    s, w, h = m.scale, m.width, m.height
    columns = len(rows[0])
    grid_w = int(w * 0.58)
    row_h = (h - 4) // len(rows)
    col_w = grid_w // columns
    made = m.use(("C0C0C0", 1), "FFFFFF")
    m.rectangle(0, 0, (w - 1) * s, (h - 1) * s)
    m.done_with(made)
    made = m.use(("D0D0D0", 1), "DDEBF7")
    m.rectangle(2 * s, 2 * s, (2 + grid_w) * s, (2 + row_h) * s)
    m.done_with(made)
    pen = m.pen("D0D0D0", 1)
    m.select(pen)
    for r in range(len(rows) + 1):
        m.polyline([(2 * s, (2 + r * row_h) * s), ((2 + grid_w) * s, (2 + r * row_h) * s)])
    for c in range(columns + 1):
        m.polyline([((2 + c * col_w) * s, 2 * s), ((2 + c * col_w) * s, (2 + len(rows) * row_h) * s)])
    m.delete(pen)
    text_h = max(8, min(row_h * 6 // 10, col_w * 3 // 10))  # "Region" fits its cell
    font = m.font(text_h, "Calibri")
    m.select(font)
    m.text_colour("000000")
    m.text_align(TA_CENTER_BASELINE)
    for r, row in enumerate(rows):
        for c, cell in enumerate(row):
            m.text((2 + c * col_w + col_w // 2) * s, (2 + r * row_h + row_h * 3 // 4) * s, cell, text_h)
    m.delete(font)
    left, bottom, top = grid_w + 16, h - 12, 12
    made = m.use(("808080", 1), None)
    m.polyline([(left * s, top * s), (left * s, bottom * s), ((w - 8) * s, bottom * s)])
    m.done_with(made)
    span = max(values) or 1
    bar = (w - 8 - left) // (2 * len(values) + 1)
    for k, value in enumerate(values):
        x = left + bar * (2 * k + 1)
        made = m.use(None, palette[k % len(palette)])
        m.rectangle(x * s, round(bottom - (bottom - top) * value / span) * s, (x + bar) * s, bottom * s)
        m.done_with(made)


def clip_art(kind: str, fmt: str, seed: int) -> bytes:
    """A picture of `kind` ("landscape", "logo", "icons", "sheet") as "emf" or "wmf"."""
    palettes = (("DDEBF7", "70AD47", "548235", "4472C4"), ("FCE4D6", "A9D18E", "6A8F2E", "C55A11"),
                ("EDEDED", "8FAADC", "2F5597", "BF9000"))
    palette = palettes[seed % len(palettes)]
    size = {"landscape": (320, 200), "logo": (360, 96), "icons": (400, 110), "sheet": (400, 180)}[kind]
    m = Emf(*size) if fmt == "emf" else Wmf(*size)
    if kind == "landscape":
        draw_landscape(m, palette)
    elif kind == "logo":
        draw_logo(m, ("Northwind", "Contoso", "Fabrikam")[seed % 3], palette[3:] + palette[1:3])
    elif kind == "icons":
        draw_icons(m, palette[1:])
    else:
        draw_sheet_preview(m, [("Region", "Q1", "Q2", "Q3"), ("North", "120", "135", "150"),
                               ("South", "90", "110", "104"), ("East", "75", "80", "96")],
                           [150, 104, 96, 128], ("4472C4", "ED7D31", "A5A5A5", "FFC000"))
    return m.finish()


def size_of(kind: str) -> tuple[int, int]:
    """The picture's size in pixels at 96 dpi."""
    return {"landscape": (320, 200), "logo": (360, 96), "icons": (400, 110), "sheet": (400, 180)}[kind]


def many_records(count: int, width: int = 800, height: int = 600) -> bytes:
    """An EMF of about `count` records: a dense scatter of small filled
    polygons under few pens and brushes, as a plotted measurement exported
    from an engineering tool looks."""
    m = Emf(width, height, scale=4)
    s = m.scale
    pens = [m.pen(colour, 1) for colour in ("1F3A5F", "2E75B6", "C55A11", "548235")]
    brushes = [m.brush(colour) for colour in ("DCE6F0", "F8CBAD", "C5E0B4", "FFE699")]
    state = 12345
    drawn = len(m.records) + 2  # with the header and the end
    k = 0
    while drawn + 3 <= count:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        x = state % (width - 8)
        y = (state >> 12) % (height - 8)
        m.select(pens[k % 4])
        m.select(brushes[(k >> 2) % 4])
        m.polygon([(x * s, y * s), ((x + 6) * s, (y + 2) * s), ((x + 3) * s, (y + 7) * s)])
        drawn += 3
        k += 1
    return m.finish()
