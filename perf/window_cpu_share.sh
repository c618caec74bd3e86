#!/usr/bin/env bash
# How much processor time the desktop window takes, idle and during a multi-core benchmark run.
#
# Runs the window under Xvfb. Idle: with nobody touching it, the window and the X server together
# may take at most 0.5 % of one processor over 20 seconds. Then it starts a multi-core run with a
# click and reads the CPU time of every thread from /proc while it runs. Everything that is not a
# benchmark worker (pyrelite-w*) counts against the window: the interface thread, the GL driver's
# threads (llvmpipe renders on the CPU here) and the X server. The target is at most 1 % of the
# machine's CPU time (wall time x logical processors). In the full mode the run completes, and its
# score is compared with a run of the headless runner straight after, which must agree within
# noise. Other programs running at the same time take processor time from either run: how much they
# took is printed for both, since on a shared machine that, not the window, is then what separates
# the two scores.
#
# Usage: perf/window_cpu_share.sh [--quick SECONDS | --stability SECONDS] [BUILD_DIR]
#   BUILD_DIR       a build holding bin/pyrelite and bin/pyrelite-cli (default: build)
#   --quick N       measure N seconds of the run, then close the window (no score comparison)
#   --stability N   the same for N seconds of the stability test (of 10 minutes) instead of a run;
#                   its workers (pyrelite-ws*) count as the benchmark's do
# Exit status: 0 when both shares are within their targets, 1 when one is not, 2 on a setup problem.
# Run it on an otherwise quiet machine: a full multi-core run takes minutes, twice.
set -uo pipefail

quick=
stability=
if [ "${1:-}" = "--quick" ]; then
  quick=$2
  shift 2
elif [ "${1:-}" = "--stability" ]; then
  quick=$2
  stability=yes
  shift 2
fi
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
case "$build" in /*) ;; *) build="$root/$build" ;; esac
# shellcheck source=../scripts/gui-xvfb.sh
source "$root/scripts/gui-xvfb.sh"

program="$build/bin/pyrelite"
runner="$build/bin/pyrelite-cli"
wm_close="$build/tests/app/pyrelite-wm-close"
target_percent=1
idle_target_percent=0.5
idle_seconds=20
title=$gui_window_title

missing=$(gui_tools_missing)
[ -z "$missing" ] || { echo "not installed: $missing (scripts/install-deps.sh)" >&2; exit 2; }
[ -x "$program" ] || { echo "no $program: build the target pyrelite first" >&2; exit 2; }
[ -n "$quick" ] || [ -x "$runner" ] || { echo "no $runner: build the target pyrelite-cli first" >&2; exit 2; }

work=$(mktemp -d)
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  gui_stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
# A private copy, so that the run is recorded in a history file of its own.
cp "$program" "$work/pyrelite"
cd "$work" || exit 2

hz=$(getconf CLK_TCK)
cpus=$(nproc)

# CPU time in clock ticks (user + system) from a /proc stat file; the command name may hold spaces.
ticks_of() { sed 's/^.*) //' "$1" 2>/dev/null | awk '{print $12 + $13}'; }

# Busy time of the whole machine in clock ticks, every processor and every program.
machine_busy() { awk '/^cpu / {print $2 + $3 + $4 + $7 + $8 + $9}' /proc/stat; }

# CPU seconds of this script's finished children from the output of the bash builtin `times` in file
# $1 (its second line). `times` itself must run in this shell, not in a subshell, which starts
# without children of its own.
children_seconds() {
  sed -n 2p "$1" | awk '{
    t = 0
    for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); t += p[1] * 60 + p[2] }
    print t }'
}

# One sample: "now <seconds>", "process <ticks>" (all threads, ended ones included), "xserver <ticks>",
# then "thread <tid> <name> <ticks>" for each live thread.
sample() {
  local task
  echo "now $(awk '{print $1}' /proc/uptime)"
  echo "machine $(machine_busy)"
  echo "process $(ticks_of "/proc/$app_pid/stat")"
  echo "xserver $(ticks_of "/proc/$GUI_XVFB_PID/stat")"
  for task in /proc/"$app_pid"/task/*; do
    echo "thread ${task##*/} $(cat "$task/comm" 2>/dev/null | tr ' ' '_') $(ticks_of "$task/stat")"
  done
}

workers_alive() { grep -q '^pyrelite-w' /proc/"$app_pid"/task/*/comm 2>/dev/null; }

gui_start_xvfb "$work" || exit 2
"$work/pyrelite" >stdout.txt 2>stderr.txt &
app_pid=$!
window=$(gui_wait_window "$title" 30) || { echo "the window did not appear" >&2; cat stderr.txt >&2; exit 2; }
for i in $(seq 60); do
  gui_screenshot "$window" idle.png
  [ "$(gui_pixel idle.png 4 4)" = "13 13 13" ] && break
  sleep 0.5
done
row=$(gui_start_button_row idle.png 2)
[ -n "$row" ] || { echo "no Multi-Core button found" >&2; exit 2; }

# Idle: the pointer away from the window, a moment for the last frames, then nothing but waiting.
xdotool mousemove 0 0
sleep 2
idle_before="$(awk '{print $1}' /proc/uptime) $(ticks_of "/proc/$app_pid/stat") $(ticks_of "/proc/$GUI_XVFB_PID/stat")"
sleep "$idle_seconds"
idle_after="$(awk '{print $1}' /proc/uptime) $(ticks_of "/proc/$app_pid/stat") $(ticks_of "/proc/$GUI_XVFB_PID/stat")"
idle_share=$(echo "$idle_before $idle_after" | awk -v hz="$hz" '{
  wall = $4 - $1; app = ($5 - $2) / hz; x = ($6 - $3) / hz
  printf "idle for %.1f s: window %.2f CPU-s, X server %.2f CPU-s\n", wall, app, x
  printf "idle share: %.2f %% of one processor\n", 100 * (app + x) / wall }')
echo "$idle_share"
idle_share=$(echo "$idle_share" | awk '/^idle share/ {print $3}')

if [ -n "$stability" ]; then
  row=$(gui_stability_button_row idle.png)
  [ -n "$row" ] || { echo "no Stability Test button found" >&2; exit 2; }
fi
gui_click "$window" 140 "$row"
for i in $(seq 100); do workers_alive && break; sleep 0.1; done
workers_alive || { echo "the run did not start" >&2; exit 2; }
# The pointer leaves the window (the click is taken by then): nothing moves over it while measuring.
xdotool mousemove 0 0
sleep 5  # past the start: the scene is built, the pool is up, the first frames are drawn
sample >first.txt
start=$(awk '/^now/ {print $2}' first.txt)
if [ -n "$quick" ]; then
  sleep "$quick"
  workers_alive && sample >last.txt
else
  # Keep the last sample taken while the workers still existed: they are joined when the run ends.
  while workers_alive; do
    sample >next.txt
    workers_alive && mv next.txt last.txt
    sleep 2
  done
fi
[ -s last.txt ] || { echo "the run ended before a second sample" >&2; exit 2; }

report=$(awk -v hz="$hz" -v cpus="$cpus" '
  FNR == 1 { file++ }
  $1 == "now" { now[file] = $2 }
  $1 == "machine" { machine[file] = $2 }
  $1 == "process" { process[file] = $2 }
  $1 == "xserver" { xserver[file] = $2 }
  $1 == "thread" { ticks[file, $2] = $4; name[$2] = $3 }
  END {
    wall = now[2] - now[1]
    for (key in ticks) {
      split(key, part, SUBSEP)
      if (part[1] != 2 || !((1, part[2]) in ticks)) continue
      used = ticks[2, part[2]] - ticks[1, part[2]]
      if (name[part[2]] ~ /^pyrelite-w/) workers += used; else per_name[name[part[2]]] += used
    }
    other = process[2] - process[1] - workers
    x = xserver[2] - xserver[1]
    printf "measured %.1f s of the run on %d logical processors (%.0f CPU-seconds)\n", wall, cpus, wall * cpus
    printf "  workers          %8.2f CPU-s\n", workers / hz
    for (n in per_name) printf "  %-16s %8.2f CPU-s\n", n, per_name[n] / hz
    printf "  (threads that ended) %4.2f CPU-s\n", (other - sum_names()) / hz
    printf "  X server         %8.2f CPU-s\n", x / hz
    others = machine[2] - machine[1] - (process[2] - process[1]) - x
    printf "  other programs   %8.2f CPU-s (%.1f %% of the machine)\n", others / hz, 100 * others / hz / (wall * cpus)
    share = 100 * (other + x) / hz / (wall * cpus)
    printf "window share: %.2f %% of the machine\n", share
  }
  function sum_names(   n, s) { for (n in per_name) s += per_name[n]; return s }' first.txt last.txt)
echo "$report"
share=$(echo "$report" | awk '/^window share/ {print $3}')

window_score=
if [ -z "$quick" ]; then
  for i in $(seq 100); do [ -s history.json ] && break; sleep 0.1; done
  window_score=$(grep -o '"score": *[0-9]*' history.json 2>/dev/null | grep -o '[0-9]*$' | tail -n1)
fi
# Closed as the user would; without the test helper (tests not built), stopped by a signal.
"$wm_close" "$window" 2>/dev/null || kill "$app_pid"
wait "$app_pid"
app_pid=

if [ -z "$quick" ]; then
  echo "the window's multi-core score: ${window_score:-none}"
  gui_stop_xvfb
  busy_before=$(machine_busy)
  times >times-before.txt
  wall_before=$(awk '{print $1}' /proc/uptime)
  "$runner" run --multi --json --no-history >runner.json 2>/dev/null
  busy_after=$(machine_busy)
  times >times-after.txt
  wall_after=$(awk '{print $1}' /proc/uptime)
  cpu_before=$(children_seconds times-before.txt)
  cpu_after=$(children_seconds times-after.txt)
  runner_score=$(grep -o '"score": *[0-9]*' runner.json | grep -o '[0-9]*$')
  echo "the runner's multi-core score: ${runner_score:-none}"
  awk -v b0="$busy_before" -v b1="$busy_after" -v c0="$cpu_before" -v c1="$cpu_after" -v w0="$wall_before" \
    -v w1="$wall_after" -v hz="$hz" -v cpus="$cpus" 'BEGIN {
      others = (b1 - b0) / hz - (c1 - c0)
      printf "  other programs during the runner'"'"'s run: %.2f CPU-s (%.1f %% of the machine)\n", others,
        100 * others / ((w1 - w0) * cpus) }'
  if [ -n "$window_score" ] && [ -n "$runner_score" ]; then
    awk -v w="$window_score" -v r="$runner_score" \
      'BEGIN { printf "difference: %+.1f %% of the runner'"'"'s score\n", 100 * (w - r) / r }'
  fi
fi

status=0
if awk -v s="$idle_share" -v t="$idle_target_percent" 'BEGIN { exit !(s <= t) }'; then
  echo "idle: within the target of $idle_target_percent % of one processor"
else
  echo "idle: above the target of $idle_target_percent % of one processor"
  status=1
fi
if awk -v s="$share" -v t="$target_percent" 'BEGIN { exit !(s <= t) }'; then
  echo "running: within the target of $target_percent % of the machine"
else
  echo "running: above the target of $target_percent % of the machine"
  status=1
fi
exit $status
