#!/usr/bin/env bash
# How a change moved the benchmark's time: two builds of pyrelite-cli render the same spread of standard
# tiles (every 50th, as verify does, unless --tiles names others) on the same number of workers, in
# alternating pairs, and the median of the pairs' ratios is printed. Use it when a change may alter the
# work a score measures. The machine should be otherwise idle; each pair runs its two sides back to
# back, the first side alternating, so that a drift of the machine's speed touches both alike. On a
# machine that other jobs share, --cpus pins both sides to processors kept free of them (taskset).
# Usage: perf/compare_builds.sh OLD_CLI NEW_CLI [--pairs N] [--threads N] [--tiles LIST] [--cpus LIST]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: perf/compare_builds.sh OLD_CLI NEW_CLI [--pairs N] [--threads N] [--tiles LIST] [--cpus LIST]" >&2
  exit 2
fi
old=$(realpath "$1") new=$(realpath "$2")
shift 2
pairs=7 threads=$(nproc) tiles=$(seq -s, 0 50 2039) tiles_text="every 50th standard tile (41)" cpus=""
while [ $# -gt 0 ]; do
  case "$1" in
    --pairs) pairs=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --tiles) tiles=$2 tiles_text="standard tiles $2"; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    *) echo "compare_builds.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
pin=()
[ -z "$cpus" ] || pin=(taskset -c "$cpus")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The timed interval of one run, from its JSON line (the process's own start-up is not part of it).
time_of() {
  (cd "$scratch" && "${pin[@]}" "$1" run --threads "$threads" --tiles "$tiles" --json --no-history 2>/dev/null) |
    python3 -c 'import json,sys; print(json.loads(sys.stdin.readline())["time_seconds"])'
}

echo "$tiles_text, $threads worker$([ "$threads" = 1 ] || echo s)${cpus:+ on processors $cpus}, $pairs alternating pairs; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "pair    old s    new s   new/old"
ratios=()
for ((p = 1; p <= pairs; p++)); do
  if ((p % 2)); then a=$(time_of "$old"); b=$(time_of "$new"); else b=$(time_of "$new"); a=$(time_of "$old"); fi
  ratio=$(python3 -c "print(f'{$b / $a:.4f}')")
  ratios+=("$ratio")
  printf '%4d  %7.2f  %7.2f   %s\n' "$p" "$a" "$b" "$ratio"
done
printf '%s\n' "${ratios[@]}" | python3 -c '
import statistics, sys
r = [float(x) for x in sys.stdin]
m = statistics.median(r)
print(f"median new/old {m:.4f} ({(m - 1) * 100:+.1f} % time; a score moves by the inverse, {(1 / m - 1) * 100:+.1f} %); pairs ranged {min(r):.3f} to {max(r):.3f}")'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
