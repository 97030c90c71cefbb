#!/usr/bin/env bash
# Builds a fuzz target with AFL++ (GCC, assembler instrumentation) under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs it on the seed corpus.
#   bash pdf-core/fuzz/run-afl.sh open_document [SECONDS]
# Needs Debian's afl++. Findings land in
# build/fuzz/<target>/out; copy crashes into pdf-core/fuzz/regressions.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
TARGET="${1:?target: open_document, parse_object or decode_stream}"
SECONDS_TO_RUN="${2:-1800}"
WORK="$ROOT/build/fuzz/$TARGET"
mkdir -p "$WORK"

export AFL_USE_ASAN=1 AFL_USE_UBSAN=1
cmake -S "$ROOT" -B "$WORK/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=afl-g++ -DDECKFORGE_BUILD_MODULE=OFF -DDECKFORGE_BUILD_TOOLS=OFF >/dev/null
cmake --build "$WORK/build" --target pdf_core >/dev/null
afl-g++ -std=c++23 -O1 -g -fsanitize=address,undefined -fno-sanitize-recover=all \
    -I "$ROOT/pdf-core/include" -I "$ROOT/pdf-core/src" \
    "$ROOT/pdf-core/fuzz/${TARGET}_fuzzer.cpp" "$ROOT/pdf-core/fuzz/file_driver.cpp" \
    "$WORK/build/pdf-core/libpdf_core.a" -lz -o "$WORK/fuzzer"

SEEDS="$ROOT/pdf-core/fuzz/corpus/$TARGET"
AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 \
    timeout --preserve-status "$SECONDS_TO_RUN" afl-fuzz -i "$SEEDS" -o "$WORK/out" -m none -t 2000 -- "$WORK/fuzzer" @@ || true
grep -E "execs_done|saved_crashes|saved_hangs" "$WORK/out/default/fuzzer_stats" || true
