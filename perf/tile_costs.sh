#!/usr/bin/env bash
# Remakes the table of relative tile costs behind the time-left estimate (src/bench/standard_tile_costs.inc):
# every tile of the standard image rendered once at full quality, counting the rays it traces. The
# counts are exact, so any machine, busy or not, makes the same table; it takes as long as a
# multi-core run of the benchmark.
#
#   perf/tile_costs.sh            remake the table (then rebuild and commit it)
#   perf/tile_costs.sh --check    compare rays with callgrind's instruction counts on three tiles (sky,
#                                 centre, ground; needs valgrind, a few minutes): the instructions a ray
#                                 costs should barely differ between them, or rays are no measure of cost
#   BUILD_DIR=build-x perf/tile_costs.sh   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j 2 --target tile_costs >/dev/null
tool="$build_dir/perf/tile_costs"

if [[ "${1:-}" != "--check" ]]; then
  "$tool" --output src/bench/standard_tile_costs.inc
  echo "wrote src/bench/standard_tile_costs.inc"
  exit 0
fi

command -v valgrind >/dev/null || { echo "tile_costs.sh --check needs valgrind" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf '%6s %10s %16s %14s\n' tile rays instructions "per ray"
for tile in 0 990 1990; do
  read -r _ rays _ < <("$tool" --threads 1 --tiles "$tile")
  valgrind --tool=callgrind --callgrind-out-file="$scratch/out" --toggle-collect='pyrelite::render_tile*' \
    "$tool" --threads 1 --tiles "$tile" >/dev/null 2>"$scratch/log"
  instructions=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$scratch/log")
  awk -v t="$tile" -v r="$rays" -v i="$instructions" 'BEGIN { printf "%6s %10s %16s %14.0f\n", t, r, i, i / r }'
done
