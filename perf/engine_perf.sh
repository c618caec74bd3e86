#!/usr/bin/env bash
# Builds and runs the engine's performance check: what the engine adds to the design's own work,
# against a bare harness rendering the same shared scene with plain threads, for 1 worker and for
# every logical processor, in alternating pairs measured in the same run. The machine should be
# otherwise idle; the program marks the pairs that other programs disturbed.
# Usage: perf/engine_perf.sh [engine_perf options, e.g. --pairs 9 --samples 8]
#        BUILD_DIR=build-x perf/engine_perf.sh   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j 2 --target engine_perf >/dev/null
exec "$build_dir/perf/engine_perf" "$@"
