#!/usr/bin/env bash
# Builds and runs the stability test's cost check: what the loop spends per tile beyond rendering it,
# against the tile's render time, both measured in this run. Run it on an otherwise idle machine.
# Usage: perf/stress_perf.sh [--pairs P] [--tiles K] [--tile T]
#        BUILD_DIR=build-x perf/stress_perf.sh   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j 2 --target stress_perf >/dev/null
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build_dir/perf/stress_perf" "$@"
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
