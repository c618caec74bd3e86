#!/usr/bin/env bash
# Builds Pyrelite and runs every test: the Release build (the one users run), the engine's tests under
# ThreadSanitizer, everything under AddressSanitizer and UBSan, the Windows build under Wine and the
# ARM64 build under emulation.
# Usage: scripts/test.sh            (from anywhere; installs missing Debian packages first)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
. scripts/compiler-cache.sh

jobs=$(nproc)
stage() { printf '\n== %s\n' "$*" >&2; }

stage "Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${compiler_launcher[@]}" >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

stage "Engine tests under ThreadSanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPYRELITE_SANITIZE=thread \
  -DPYRELITE_BUILD_PERF=OFF -DPYRELITE_BUILD_GUI=OFF "${compiler_launcher[@]}" >/dev/null
cmake --build build-tsan -j "$jobs" --target bench_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L bench

stage "All tests under AddressSanitizer and UBSan"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPYRELITE_SANITIZE=address,undefined \
  -DPYRELITE_BUILD_PERF=OFF "${compiler_launcher[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

stage "Windows: cross-build, tests and the runner under Wine"
scripts/build-windows.sh --tests
scripts/test-windows.sh

stage "ARM64: cross-build, then golden and unit tests and a small image under emulation"
scripts/test-arm64.sh

stage "Fuzzing the history file reader (60 s)"
scripts/fuzz.sh 60
