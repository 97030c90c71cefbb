#!/usr/bin/env bash
# Installs everything, then runs every test: the C++ unit tests through
# ctest, the Python tests with pytest, then the commands README.md shows.
# SANITIZE=1 builds the C++ tests with AddressSanitizer and
# UndefinedBehaviorSanitizer.
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# LibreOffice Impress is the peer the PDF export is compared with.
install_system_packages libreoffice-impress
create_venv
install_deckforge "[test,ocr,ray,dask]"

BUILD="$ROOT/build/tests"
SANITIZE_FLAG=OFF
if [ "${SANITIZE:-0}" = "1" ]; then
    BUILD="$ROOT/build/tests-sanitize"
    SANITIZE_FLAG=ON
fi
"$VENV/bin/cmake" -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_MAKE_PROGRAM="$VENV/bin/ninja" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDECKFORGE_BUILD_TESTS=ON -DDECKFORGE_BUILD_MODULE=OFF \
    -DDECKFORGE_SANITIZE="$SANITIZE_FLAG" -DPython_EXECUTABLE="$VENV/bin/python"
"$VENV/bin/cmake" --build "$BUILD"
(cd "$BUILD" && "$VENV/bin/ctest" --output-on-failure)

cd "$ROOT"
DECKFORGE_PDFINSPECT="$BUILD/pdf-core/pdfinspect" DECKFORGE_SUBSETFONT="$BUILD/pdf-edit/subsetfont" \
    DECKFORGE_PAGEBUILD="$BUILD/pdf-typeset/pagebuild" \
    "$VENV/bin/python" -m pytest -q tests

bash "$ROOT/scripts/check-readme-commands.sh"
