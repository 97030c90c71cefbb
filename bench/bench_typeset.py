"""The page builder's fixed and per-character costs, measured by its own
tools (release build):

- facebench: one export's font set-up (the system's fonts from fontconfig's
  cache, the compiled-in faces, the resolver), best of N, and how it splits;
- layoutbench: about 1 MB of mixed Latin and CJK text laid out into
  slide-sized frames with the system's fonts: characters per second and
  peak memory.

Neither has a peer doing the same job; the figures are reported as they
are (the set-up's target is at most 5 ms with a warm fontconfig cache).
"""

from __future__ import annotations

import json
import subprocess
import sys

from native_tools import build_tools


def main() -> int:
    tools = build_tools("facebench", "layoutbench")
    setup = json.loads(subprocess.run([str(tools["facebench"])], check=True, capture_output=True, text=True).stdout)
    layout = json.loads(subprocess.run([str(tools["layoutbench"])], check=True, capture_output=True, text=True).stdout)
    print(f"font set-up: {setup['setup_ms']:.3f} ms over {setup['faces']} faces "
          f"(system {setup['system_enumeration_ms']:.3f} ms, compiled-in {setup['compiled_in_faces_ms']:.3f} ms, "
          f"resolver {setup['resolver_ms']:.3f} ms; best of {setup['runs']})")
    print(f"layout: {layout['characters']:,} characters in {layout['frames']} frames, {layout['seconds'] * 1e3:.1f} ms, "
          f"{layout['characters_per_second'] / 1e6:.2f} M characters/s, peak RSS {layout['peak_rss_kb'] / 1024:.1f} MiB")
    print(json.dumps({"setup": setup, "layout": layout}, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
