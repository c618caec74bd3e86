#!/usr/bin/env bash
# Builds and runs the engine's performance check: its overhead over the bare kernel and its scaling
# against separate processes, both sides measured in the same run. The machine should be otherwise
# idle; the program prints the load average before and after so that a disturbed run shows.
# Usage: perf/engine_perf.sh [engine_perf options, e.g. --rounds 5 --samples 16]
#        BUILD_DIR=build-x perf/engine_perf.sh   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j 2 --target engine_perf >/dev/null
exec "$build_dir/perf/engine_perf" "$@"
