#!/usr/bin/env bash
# How good is the runner's estimate of the time left? Runs the benchmark (or a spot check of every Nth
# tile, which keeps the picture's mix of cheap and costly tiles), records nothing, and compares every
# progress line's elapsed + left with the real duration, from the first tenth of the run on. The naive
# estimate by tile count (elapsed x tiles / tiles done) is shown beside it for scale.
#
#   perf/estimate_check.sh                  every 4th tile of the standard image on every processor
#   perf/estimate_check.sh --every 1        the whole benchmark (a full multi-core run)
#   perf/estimate_check.sh --every 4 --threads 64
#   BUILD_DIR=build-x perf/estimate_check.sh   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
every=4
threads=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --every) every=$2; shift 2 ;;
    --threads) threads=(--threads "$2"); shift 2 ;;
    *) echo "usage: perf/estimate_check.sh [--every N] [--threads T]" >&2; exit 2 ;;
  esac
done
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j 2 --target pyrelite-cli >/dev/null

tiles=()
if [[ "$every" -gt 1 ]]; then tiles=(--tiles "$(seq -s, 0 "$every" 2039)"); fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
# Standard error is a file here, so the progress comes as a line every 5 s.
"$build_dir/bin/pyrelite-cli" run --no-history "${threads[@]}" "${tiles[@]}" >/dev/null 2>"$log"
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"

awk '
  function seconds(text,    n, parts, i, total) {
    n = split(text, parts, " "); total = 0
    for (i = 1; i < n; i += 2) total += parts[i] * (parts[i + 1] == "h" ? 3600 : parts[i + 1] == "min" ? 60 : 1)
    return total
  }
  / tiles / && /elapsed/ {
    split($1, counts, "/"); done = counts[1]; total = counts[2]
    rest = $0; sub(/.*elapsed /, "", rest)
    left = -1
    if (index(rest, "left ~")) { left = seconds(substr(rest, index(rest, "left ~") + 6)); sub(/ *left ~.*/, "", rest) }
    elapsed = seconds(rest)
    k++; d[k] = done; e[k] = elapsed; l[k] = left; n = total
  }
  END {
    real = e[k]
    printf "%d tiles in %.1f s\n", n, real
    printf "%9s %9s %12s %12s\n", "done", "elapsed", "by cost", "by count"
    worst = 0; worst_count = 0
    for (i = 1; i < k; i++) {
      if (d[i] < 0.1 * n || l[i] < 0) continue
      by_cost = (e[i] + l[i]) / real - 1; by_count = e[i] * n / d[i] / real - 1
      printf "%8.1f%% %8.1fs %+11.1f%% %+11.1f%%\n", 100 * d[i] / n, e[i], 100 * by_cost, 100 * by_count
      if (by_cost < 0) by_cost = -by_cost; if (by_cost > worst) worst = by_cost
      if (by_count < 0) by_count = -by_count; if (by_count > worst_count) worst_count = by_count
    }
    printf "worst error after the first tenth: by cost %.1f %%, by tile count %.1f %%\n", 100 * worst, 100 * worst_count
  }' "$log"
