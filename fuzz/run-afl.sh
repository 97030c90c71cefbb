#!/usr/bin/env bash
# Builds one fuzz target with AFL++ (GCC, assembler instrumentation) under
# AddressSanitizer and UndefinedBehaviorSanitizer and runs it on its seeds.
#   bash fuzz/run-afl.sh LIBRARY TARGET [SECONDS]
#   bash fuzz/run-afl.sh pdf-core open_document 1800
# LIBRARY/fuzz/TARGET_fuzzer.cpp is the target and LIBRARY/fuzz/corpus/TARGET
# its seeds. Needs Debian's afl++. Only our code is instrumented: the system
# image codecs run uninstrumented. Findings land in build/fuzz/TARGET/out;
# copy crashes into LIBRARY/fuzz/regressions.
#
# Memory: an input that makes the target allocate without bound must count
# as a crash, not pass as a slow run. afl-fuzz's own limit (-m) is an
# address-space limit, which AddressSanitizer's terabytes of reserved shadow
# memory would hit at start-up, so the target runs with -m none and the limit
# is set in ASAN_OPTIONS instead: max_allocation_size_mb aborts any single
# allocation beyond it, and allocator_may_return_null=0 makes that an abort
# even where the caller would cope with a null (zlib), so AFL records it.
# hard_rss_limit_mb bounds the whole process when a finding is replayed by
# running the fuzzer on it directly; inside afl-fuzz's fork server its
# monitoring thread does not survive the fork, so there growth by many small
# allocations shows up as a hang (-t) rather than a crash. The limit is
# FUZZ_MEMORY_LIMIT_MB megabytes, 512 unless set: far above what the small
# limits each fuzz target passes to its library let any input use.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
LIBRARY="${1:?library: pdf-core, pdf-image, pdf-edit, pdf-typeset, ppt-core or ppt-render}"
TARGET="${2:?target, e.g. open_document}"
SECONDS_TO_RUN="${3:-1800}"
WORK="$ROOT/build/fuzz/$TARGET"
mkdir -p "$WORK"

export AFL_USE_ASAN=1 AFL_USE_UBSAN=1
MEMORY_LIMIT_MB="${FUZZ_MEMORY_LIMIT_MB:-512}"
# afl-fuzz insists on abort_on_error=1 and symbolize=0; the rest are its own
# defaults, except that failed allocations abort.
export ASAN_OPTIONS="abort_on_error=1:symbolize=0:detect_leaks=0:malloc_context_size=0:detect_odr_violation=0:\
allocator_may_return_null=0:max_allocation_size_mb=$MEMORY_LIMIT_MB:hard_rss_limit_mb=$MEMORY_LIMIT_MB:\
handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigfpe=0:handle_sigill=0"
# Configuring needs the OCR engine's headers from the `openvino` package: use
# the project's virtual environment (scripts/setup.sh) when there is one.
PYTHON_FOR_CMAKE="$ROOT/.venv/bin/python"
[ -x "$PYTHON_FOR_CMAKE" ] || PYTHON_FOR_CMAKE="$(command -v "${PYTHON:-python3}")"
# Every library's fuzz targets are CMake targets (DECKFORGE_BUILD_FUZZERS),
# linked with what their library needs.
cmake -S "$ROOT" -B "$WORK/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPython_EXECUTABLE="$PYTHON_FOR_CMAKE" \
    -DCMAKE_CXX_COMPILER=afl-g++ -DDECKFORGE_BUILD_MODULE=OFF -DDECKFORGE_BUILD_TOOLS=OFF \
    -DDECKFORGE_BUILD_FUZZERS=ON -DDECKFORGE_SANITIZE=ON >/dev/null
cmake --build "$WORK/build" --target "${TARGET}_fuzzer" >/dev/null
cp "$WORK/build/$LIBRARY/${TARGET}_fuzzer" "$WORK/fuzzer"

AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 \
    timeout --preserve-status "$SECONDS_TO_RUN" afl-fuzz -i "$ROOT/$LIBRARY/fuzz/corpus/$TARGET" -o "$WORK/out" \
    -m none -t 2000 -- "$WORK/fuzzer" @@ || true
grep -E "execs_done|saved_crashes|saved_hangs" "$WORK/out/default/fuzzer_stats" || true
