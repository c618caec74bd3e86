#!/usr/bin/env bash
# How long `compare` takes, and how much memory it holds, on large collections: N distinct runs as
# `run --json` lines (one file) and the same runs as a history file, read together so that every run
# is also found a second time. Reading, checking and finding duplicates all grow with the number of
# runs, not faster. Prints the median of 5 timings of each size, as elapsed time and as processor time
# (user + system; the elapsed time of a shared, busy machine says little).
#
#   perf/compare_perf.sh                    10,000 and 100,000 runs
#   perf/compare_perf.sh 250000             other sizes
#   BUILD_DIR=build-x perf/compare_perf.sh  (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
sizes=("$@")
[[ ${#sizes[@]} -gt 0 ]] || sizes=(10000 100000)
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j 2 --target pyrelite-cli >/dev/null
cli=$build_dir/bin/pyrelite-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in "${sizes[@]}"; do
  # Distinct runs whose figures add up: time 120000 / score, score from 100 up.
  python3 - "$n" "$work" <<'PY'
import json, sys
n, work = int(sys.argv[1]), sys.argv[2]
digest = "42acba2d6edb7c0d2996b0f7f0264fae5d89ef351e37dde19baadcedc9dac9d8"
runs = []
with open(f"{work}/runs.jsonl", "w") as lines:
    for i in range(n):
        score = 100 + i % 5000
        time = 120000 / score
        date = f"2025-{1 + i % 12:02d}-{1 + i % 28:02d}T{i // 3600 % 24:02d}:{i // 60 % 60:02d}:{i % 60:02d}"
        cpu = f"Processor {i}"
        lines.write(json.dumps({"version": "1.2.0", "type": "multi", "threads": 8, "time_seconds": time,
                                "score": score, "date": date, "sha256": digest, "verified": True, "custom": False,
                                "partial": False, "tiles_rendered": 2040,
                                "config": {"samples": 128, "max_depth": 50, "tile_size": 32, "threads": 8,
                                           "width": 1920, "height": 1080},
                                "system": {"cpu_name": cpu, "os_name": "Debian GNU/Linux 12 (bookworm)"}}) + "\n")
        runs.append({"cpu": cpu, "date": date, "resolution_h": 1080, "resolution_w": 1920, "samples": 128,
                     "score": score, "threads": 8, "time_seconds": time, "type": "multi", "version": "1.2.0"})
with open(f"{work}/history.json", "w") as history:
    json.dump({"runs": runs}, history, indent=2, sort_keys=True)
PY
  sizes_text=$(du -h "$work/runs.jsonl" "$work/history.json" | awk '{printf "%s %s  ", $1, $2}')
  times=()
  for _ in 1 2 3 4 5; do
    times+=("$( { /usr/bin/time -f "%e %U %S %M" "$cli" compare "$work/runs.jsonl" "$work/history.json" \
      >/dev/null; } 2>&1 | tail -1)")
  done
  read -r elapsed user system memory < <(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
  cpu=$(printf '%s\n' "${times[@]}" | awk '{print $2 + $3}' | sort -n | sed -n 3p)
  printf '%7d runs (%s): median %s s elapsed, %s s processor time; peak memory %s KB\n' "$n" \
    "${sizes_text//$work\//}" "$elapsed" "$cpu" "$memory"
done
