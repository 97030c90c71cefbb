"""Times the font subsetter against fontTools' subsetter on a typical slide's
glyphs: Liberation Sans (~40 Latin glyphs), Noto Sans CJK SC (~180 CJK and
Latin characters) and Noto Sans Math (~30 symbols).

Both keep glyph ids (fontTools with retain_gids) and drop the layout and
vertical tables. Ours is timed inside the subsetfont tool (--bench: parse,
subset and write from bytes in memory); fontTools on the same bytes in
memory, from opening to saving. Prints the best of N for each, the ratio,
and both subset sizes, raw and deflated at level 6 (as the PDF stores them).
"""

from __future__ import annotations

import argparse
import io
import json
import subprocess
import sys
import time
import zlib
from pathlib import Path

from fontTools import subset as ft_subset
from fontTools.ttLib import TTFont

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests"))
from subset_texts import FONTS, glyph_use, tool_arguments  # noqa: E402

from native_tools import build_tools  # noqa: E402

DROPPED = ["GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "VORG", "vhea", "vmtx", "kern"]


def fonttools_subset(data: bytes, face: int, gids: list[int]) -> bytes:
    options = ft_subset.Options()
    options.retain_gids = True
    options.font_number = face
    options.notdef_outline = True
    options.layout_features = []
    options.drop_tables += DROPPED
    font = TTFont(io.BytesIO(data), fontNumber=face, lazy=True)
    subsetter = ft_subset.Subsetter(options)
    subsetter.populate(gids=gids)
    subsetter.subset(font)
    out = io.BytesIO()
    font.save(out)
    return out.getvalue()


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--tool", type=Path, help="a built subsetfont (default: build one in release mode)")
    args = parser.parse_args()
    tool = args.tool or build_tools("subsetfont")["subsetfont"]

    results = {}
    for name, (path, face, text) in FONTS.items():
        if not Path(path).is_file():
            print(f"{name}: {path} is not installed, skipped")
            continue
        data = Path(path).read_bytes()
        use = glyph_use(TTFont(path, fontNumber=face, lazy=True), text)
        target = ROOT / "build" / f"bench-subset-{name}.font"
        run = subprocess.run(
            [str(tool), path, str(face), str(target), *tool_arguments(use), "--bench", str(args.repeat)],
            check=True, capture_output=True, text=True,
        )
        ours = json.loads(run.stdout)
        times = []
        peer = b""
        for _ in range(args.repeat):
            start = time.perf_counter()
            peer = fonttools_subset(data, face, sorted(use))
            times.append(time.perf_counter() - start)
        peer_seconds = min(times)
        ours_bytes = target.read_bytes()
        results[name] = {
            "glyphs": len(use),
            "ours_seconds": ours["subset_seconds"],
            "fonttools_seconds": peer_seconds,
            "speedup": peer_seconds / ours["subset_seconds"],
            "ours_bytes": ours["size"],
            "fonttools_bytes": len(peer),
            "size_ratio": ours["size"] / len(peer),
            "ours_deflated": len(zlib.compress(ours_bytes, 6)),
            "fonttools_deflated": len(zlib.compress(peer, 6)),
        }
        results[name]["deflated_ratio"] = results[name]["ours_deflated"] / results[name]["fonttools_deflated"]
        r = results[name]
        print(f"{name:18} {r['glyphs']:4} glyphs  ours {r['ours_seconds'] * 1e3:9.3f} ms  "
              f"fontTools {r['fonttools_seconds'] * 1e3:9.1f} ms  speedup {r['speedup']:8.1f}x  "
              f"size ours {r['ours_bytes']:8} B  fontTools {r['fonttools_bytes']:8} B  ratio {r['size_ratio']:.3f}  "
              f"deflated ratio {r['deflated_ratio']:.3f}")
    print(json.dumps(results, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
