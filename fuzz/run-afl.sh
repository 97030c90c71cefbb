#!/usr/bin/env bash
# Builds one fuzz target with AFL++ (GCC, assembler instrumentation) under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs it on its seeds.
#   bash fuzz/run-afl.sh LIBRARY TARGET [SECONDS]
#   bash fuzz/run-afl.sh pdf-core open_document 1800
# LIBRARY/fuzz/TARGET_fuzzer.cpp is the target and LIBRARY/fuzz/corpus/TARGET
# its seeds. Needs Debian's afl++. Only our code is instrumented: the system
# image codecs run uninstrumented. Findings land in build/fuzz/TARGET/out;
# copy crashes into LIBRARY/fuzz/regressions.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LIBRARY="${1:?library: pdf-core, pdf-image or ppt-core}"
TARGET="${2:?target, e.g. open_document}"
SECONDS_TO_RUN="${3:-1800}"
WORK="$ROOT/build/fuzz/$TARGET"
mkdir -p "$WORK"
LIB_TARGET="${LIBRARY//-/_}"

export AFL_USE_ASAN=1 AFL_USE_UBSAN=1
# Configuring needs the OCR engine's headers from the `openvino` package: use
# the project's virtual environment (scripts/setup.sh) when there is one.
PYTHON_FOR_CMAKE="$ROOT/.venv/bin/python"
[ -x "$PYTHON_FOR_CMAKE" ] || PYTHON_FOR_CMAKE="$(command -v "${PYTHON:-python3}")"
cmake -S "$ROOT" -B "$WORK/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython_EXECUTABLE="$PYTHON_FOR_CMAKE" \
    -DCMAKE_CXX_COMPILER=afl-g++ -DDECKFORGE_BUILD_MODULE=OFF -DDECKFORGE_BUILD_TOOLS=OFF >/dev/null
cmake --build "$WORK/build" --target "$LIB_TARGET" >/dev/null
EXTRA_INCLUDES=() EXTRA_LIBS=()
if [ "$LIBRARY" = pdf-typeset ]; then
    # The page builder's fuzzers also link the libraries it builds on.
    EXTRA_INCLUDES=(-I "$ROOT/pdf-core/include" -I "$ROOT/pdf-image/include" -I "$ROOT/pdf-edit/include"
        $(pkg-config --cflags freetype2))
    EXTRA_LIBS=("$WORK/build/pdf-edit/libpdf_edit.a" "$WORK/build/pdf-image/libpdf_image.a"
        "$WORK/build/pdf-core/libpdf_core.a" $(pkg-config --libs fontconfig freetype2 libutf8proc))
fi
afl-g++ -std=c++23 -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=all \
    -I "$ROOT/$LIBRARY/include" -I "$ROOT/$LIBRARY/src" "${EXTRA_INCLUDES[@]}" \
    "$ROOT/$LIBRARY/fuzz/${TARGET}_fuzzer.cpp" "$ROOT/fuzz/file_driver.cpp" \
    "$WORK/build/$LIBRARY/lib${LIB_TARGET}.a" "${EXTRA_LIBS[@]}" \
    $(pkg-config --libs libzip libdeflate zlib libpng libjpeg libgif libtiff-4 libwebp libwebpdemux) \
    -o "$WORK/fuzzer"

AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 \
    timeout --preserve-status "$SECONDS_TO_RUN" afl-fuzz -i "$ROOT/$LIBRARY/fuzz/corpus/$TARGET" -o "$WORK/out" \
    -m none -t 2000 -- "$WORK/fuzzer" @@ || true
grep -E "execs_done|saved_crashes|saved_hangs" "$WORK/out/default/fuzzer_stats" || true
