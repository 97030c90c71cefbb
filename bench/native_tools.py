"""Builds the project's native command-line tools in release mode for the
benchmarks (build/bench-release), once per run."""

from __future__ import annotations

import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build" / "bench-release"

# Where each tool lands inside the build directory.
TOOL_PATHS = {
    "subsetfont": "pdf-edit/subsetfont",
    "facebench": "pdf-typeset/facebench",
    "layoutbench": "pdf-typeset/layoutbench",
    "pagebuild": "pdf-typeset/pagebuild",
    "exportprofile": "ppt-render/exportprofile",
}


def build_tools(*names: str) -> dict[str, Path]:
    subprocess.run(
        ["cmake", "-S", str(ROOT), "-B", str(BUILD), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
         "-DDECKFORGE_BUILD_MODULE=OFF", "-DDECKFORGE_BUILD_TOOLS=ON",
         # The OCR library finds its engine headers through the interpreter.
         f"-DPython_EXECUTABLE={sys.executable}"],
        check=True, stdout=subprocess.DEVNULL,
    )
    subprocess.run(["cmake", "--build", str(BUILD), "--target", *names], check=True, stdout=subprocess.DEVNULL)
    return {name: BUILD / TOOL_PATHS[name] for name in names}
