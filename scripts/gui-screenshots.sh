#!/usr/bin/env bash
# Screenshots of the desktop window under Xvfb: idle (docs/window.png, linked from the README) and
# a few seconds into a multi-core run.
# Usage: scripts/gui-screenshots.sh [BUILD_DIR] [RUNNING_PNG]
#   BUILD_DIR     a build holding bin/pyrelite (default: build)
#   RUNNING_PNG   where the screenshot during a run goes (default: BUILD_DIR/window-running.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
running_png=${2:-$build/window-running.png}
# shellcheck source=gui-xvfb.sh
source "$root/scripts/gui-xvfb.sh"

missing=$(gui_tools_missing)
[ -z "$missing" ] || { echo "not installed: $missing (scripts/install-deps.sh)" >&2; exit 1; }
title="Pyrelite v1.1 - CPU Benchmark"

work=$(mktemp -d)
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  gui_stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
# A private copy with an empty history, so that the pictures do not depend on earlier runs.
cp "$build/bin/pyrelite" "$work/pyrelite"
cd "$work"

gui_start_xvfb "$work"
"$work/pyrelite" 2>stderr.txt &
app_pid=$!
window=$(gui_wait_window "$title" 30)
for i in $(seq 60); do
  gui_screenshot "$window" idle.png
  [ "$(gui_pixel idle.png 4 4)" = "13 13 13" ] && break
  sleep 0.5
done
sleep 1  # a few more frames, so that nothing is caught half laid out
gui_screenshot "$window" idle.png
cp idle.png "$root/docs/window.png"
echo "idle: docs/window.png"

row=$(gui_start_button_row idle.png 2)
gui_click "$window" 140 "$row"
sleep 1
xdotool mousemove 0 0
sleep 12
gui_screenshot "$window" "$running_png"
echo "running: $running_png"
