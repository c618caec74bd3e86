#!/usr/bin/env bash
# Builds Pyrelite and runs every test: the Release build (the one users run; the window's and the
# runner's tests again on one processor), the report page in a browser, the engine's tests under
# ThreadSanitizer, everything under AddressSanitizer and UBSan, the Windows build under Wine and the
# ARM64 build under emulation. Every build goes through the compiler cache (scripts/compiler-cache.sh);
# at the end a table gives each stage's time and how many of its compilations the cache answered.
# Usage: scripts/test.sh            (from anywhere; installs missing Debian packages first)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
started=$SECONDS
stage_name=""
stage_times=()

# Ends the stage under way: its wall time and the compilations the cache answered go into the table.
end_stage() {
  [ -n "$stage_name" ] || return 0
  local line hits misses
  line=$(printf '%6d s  %s' $((SECONDS - stage_started)) "$stage_name")
  if [ -n "$stage_hits" ] && read -r hits misses < <(compiler_cache_counts); then
    hits=$((hits - stage_hits)) misses=$((misses - stage_misses))
    [ $((hits + misses)) -eq 0 ] || line+=" (compiler cache hits: $hits of $((hits + misses)) compilations)"
  fi
  stage_times+=("$line${1:-}")
  stage_name=""
}
stage() {
  end_stage
  stage_name=$1 stage_started=$SECONDS
  read -r stage_hits stage_misses < <(compiler_cache_counts) || stage_hits=""
  printf '\n== %s\n' "$1" >&2
}
report_times() {
  local status=$?
  [ "$status" -eq 0 ] || end_stage "  FAILED"
  end_stage
  printf '\n== Times\n' >&2
  printf '%s\n' "${stage_times[@]}" >&2
  printf '%6d s  in all\n' $((SECONDS - started)) >&2
  if [ "${compiler_launcher[0]:-}" = -DCMAKE_CXX_COMPILER_LAUNCHER=ccache ]; then
    printf '\n== The compiler cache %s, over every run since its counts were zeroed\n' "$CCACHE_DIR" >&2
    ccache --show-stats >&2 || true
  fi
}
compiler_cache_counts() { :; }  # until scripts/compiler-cache.sh is read
trap report_times EXIT

# Every package of every stage at once: one apt-get update and one install on a new machine.
stage "Debian packages"
scripts/install-deps.sh --windows --arm64
. scripts/compiler-cache.sh

stage "Release build and tests"
# The tests and benchmarks on, whatever scripts/run.sh left in the build's cache.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPYRELITE_BUILD_TESTS=ON -DPYRELITE_BUILD_PERF=ON \
  "${compiler_launcher[@]}" >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# A process may be held to fewer processors than the machine has (taskset, a container's cpuset), and
# the window and the runner then run one worker per processor they may use: their tests once more,
# held to one processor, the first this script may use (on a single processor the stage above was
# that run). Two at a time, so that one waiting for a child process or a run leaves the processor to
# the other: about a minute and a half.
if [ "$jobs" -gt 1 ]; then
  stage "Window and runner tests again, held to one processor (taskset)"
  first_processor=$(taskset -pc $$ | sed 's/.*: //; s/[-,].*//')
  taskset -c "$first_processor" ctest --test-dir build --output-on-failure --no-tests=error -j 2 -L '^(ui|cli)$'
fi

# About 25 s: Ansible's start-up, three tiny runs and their fetching.
stage "The README's Ansible recipe, against three names for this machine"
scripts/fleet-recipe.sh build

stage "The report page in headless Chromium, checked by axe-core"
tests/report/browser_test.sh build/bin/pyrelite-cli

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

stage "Fuzzing the history and results file readers (60 s)"
scripts/fuzz.sh 60
