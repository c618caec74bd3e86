#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UBSan) in build-fuzz and runs each for
# its share of a bounded time: the reader of history.json and the reader of the results files that
# `compare` takes, side by side when the machine has a processor for each (a fuzzer uses one).
# Exits non-zero on any crash, leak or sanitizer report; the input that caused it is left in
# build-fuzz/fuzz-artifacts/.
# Usage: scripts/fuzz.sh [seconds]     (default 60, split evenly between the targets)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]] || ((seconds < 2)); then
  echo "usage: scripts/fuzz.sh [seconds]" >&2
  exit 2
fi

. scripts/compiler-cache.sh
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DPYRELITE_BUILD_FUZZERS=ON -DPYRELITE_SANITIZE=address,undefined \
  -DPYRELITE_BUILD_TESTS=OFF -DPYRELITE_BUILD_PERF=OFF -DPYRELITE_BUILD_GUI=OFF "${compiler_launcher[@]}" >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target history_load_fuzzer result_files_fuzzer

# New inputs go to a working corpus in the build directory; the seeds in the repository stay as they are.
artifacts=build-fuzz/fuzz-artifacts
mkdir -p "$artifacts"
fuzz() {
  local target=$1 seeds=$2 dict=$3
  local corpus=build-fuzz/fuzz-corpus/$seeds
  mkdir -p "$corpus"
  echo "== $target, $((seconds / 2)) s"
  ASAN_OPTIONS="detect_leaks=1" UBSAN_OPTIONS="print_stacktrace=1" \
    "build-fuzz/fuzz/$target" "$corpus" "fuzz/corpus/$seeds" \
    -dict="$dict" -max_total_time="$((seconds / 2))" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1
}
if (($(nproc) < 2)); then
  fuzz history_load_fuzzer history fuzz/history.dict
  fuzz result_files_fuzzer result_files fuzz/result_files.dict
  exit 0
fi
# Each fuzzer's output goes to a log of its own, printed when both are done, so that the two do not
# interleave.
fuzz history_load_fuzzer history fuzz/history.dict >build-fuzz/history_load_fuzzer.log 2>&1 &
history_pid=$!
fuzz result_files_fuzzer result_files fuzz/result_files.dict >build-fuzz/result_files_fuzzer.log 2>&1 &
results_pid=$!
status=0
wait "$history_pid" || status=1
wait "$results_pid" || status=1
cat build-fuzz/history_load_fuzzer.log build-fuzz/result_files_fuzzer.log
if ((status != 0)); then
  echo "fuzz.sh: a fuzzer found a fault; its input is in $artifacts/" >&2
fi
exit "$status"
