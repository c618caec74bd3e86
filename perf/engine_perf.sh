#!/usr/bin/env bash
# Builds and runs the engine's performance check: what the engine adds to the design's own work,
# against a bare harness rendering the same shared scene with plain threads, for 1 worker and for
# every logical processor, in alternating pairs measured in the same run. The machine should be
# otherwise idle; the program marks the pairs that other programs disturbed.
#
# With --instructions, counts instead the instructions each side executes under callgrind (valgrind):
# the same figure on a busy or a quiet machine, for the machines whose speed swings too much for wall
# time to show 1 %. The scene's construction, which both sides share, is counted alone and taken off.
# Callgrind runs the threads one at a time, so this figure shows the engine's own work, not contention.
# Usage: perf/engine_perf.sh [engine_perf options, e.g. --pairs 9 --samples 8]
#        perf/engine_perf.sh --instructions [--width W --height H --samples S ...]
#        BUILD_DIR=build-x perf/engine_perf.sh   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build_dir" -j 2 --target engine_perf >/dev/null
program=$build_dir/perf/engine_perf
if [ "${1:-}" != "--instructions" ]; then
  exec "$program" "$@"
fi
shift
command -v valgrind >/dev/null || { echo "engine_perf.sh: --instructions needs valgrind" >&2; exit 2; }
[ $# -gt 0 ] || set -- --width 320 --height 180 --samples 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Instructions of one side, whole process.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$scratch/out" "$program" "$@" >"$scratch/side" 2>/dev/null
  sed -n 's/^totals: //p' "$scratch/out"
}

echo "instructions under callgrind; engine_perf $*"
scene=$(instructions "$@" --side scene)
printf 'building the scene alone: %d\n' "$scene"
printf '%8s %16s %16s %10s   %s\n' workers bare engine overhead images
status=0
for workers in 1 "$(nproc)"; do
  bare=$(instructions "$@" --workers "$workers" --side bare)
  bare_image=$(cut -d' ' -f4 "$scratch/side")
  engine=$(instructions "$@" --workers "$workers" --side engine)
  engine_image=$(cut -d' ' -f4 "$scratch/side")
  same=identical
  if [ -z "$bare_image" ] || [ "$bare_image" != "$engine_image" ]; then same=DIFFERENT; status=1; fi
  overhead=$(python3 -c "print(f'{100 * ($engine - $bare) / ($bare - $scene):+.3f} %')")
  printf '%8d %16d %16d %10s   %s\n' "$workers" "$bare" "$engine" "$overhead" "$same"
done
echo "(aim: under +1 %; the overhead is the engine's extra instructions over the bare harness's rendering)"
exit $status
