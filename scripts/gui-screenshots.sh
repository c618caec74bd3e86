#!/usr/bin/env bash
# Screenshots of the desktop window under Xvfb, with an empty history: idle at 96 DPI on a 1920 x 1080
# screen (docs/window.png, shown in the README) and on a 1366 x 768 one, idle at 192 DPI on 1366 x 768, 1920 x 1080 and 3840 x 2160
# screens (the last two in docs/, shown in the README; the first beside the running one), a few
# seconds into a multi-core run at 96 DPI, and the stability test at 96 DPI on 1920 x 1080 and
# 1366 x 768 screens, running and with its verdict (made to last 30 seconds, a tenth of that a point
# of its chart).
# Usage: scripts/gui-screenshots.sh [BUILD_DIR] [OUT_DIR]
#   BUILD_DIR   a build holding bin/pyrelite (default: build)
#   OUT_DIR     where the screenshots that are not in docs/ go (default: BUILD_DIR)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
out=${2:-$build}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# shellcheck source=gui-xvfb.sh
source "$root/scripts/gui-xvfb.sh"

missing=$(gui_tools_missing)
[ -z "$missing" ] || { echo "not installed: $missing (scripts/install-deps.sh)" >&2; exit 1; }
title=$gui_window_title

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

# Starts the window on a fresh screen of size $1 at $2 DPI and waits until it is drawn; sets `window`.
open_window() {
  gui_start_xvfb "$work" "$1"
  gui_set_dpi "$2"
  rm -f history.json
  PYRELITE_TEST_STABILITY_SECONDS=${stability_seconds:-} "$work/pyrelite" 2>stderr.txt &
  app_pid=$!
  window=$(gui_wait_window "$title" 30)
  for i in $(seq 60); do
    gui_screenshot "$window" frame.png
    [ "$(gui_pixel frame.png 4 4)" = "13 13 13" ] && break
    sleep 0.5
  done
  xdotool mousemove 0 0
  sleep 1  # a few more frames, so that nothing is caught half laid out
}

close_window() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
  gui_stop_xvfb
}

# $1 screen size, $2 DPI, $3 where the screenshot goes.
idle_screenshot() {
  open_window "$1" "$2"
  gui_screenshot "$window" "$3"
  echo "idle at $2 DPI on $1: $3"
  close_window
}

idle_screenshot 1920x1080 96 "$root/docs/window.png"
idle_screenshot 1366x768 96 "$out/window-1366x768.png"
idle_screenshot 1366x768 192 "$out/window-1366x768-192dpi.png"
idle_screenshot 1920x1080 192 "$root/docs/window-1920x1080-192dpi.png"
idle_screenshot 3840x2160 192 "$root/docs/window-3840x2160-192dpi.png"

open_window 1920x1080 96
gui_screenshot "$window" idle.png
row=$(gui_start_button_row idle.png 2)
gui_click "$window" 140 "$row"
sleep 1
xdotool mousemove 0 0
sleep 12
gui_screenshot "$window" "$out/window-running.png"
echo "running: $out/window-running.png"
close_window

# $1 screen size; the screenshots go to OUT_DIR/window-stability-SIZE-running.png and -verdict.png.
stability_screenshots() {
  stability_seconds=30
  open_window "$1" 96
  gui_screenshot "$window" idle.png
  row=$(gui_stability_button_row idle.png)
  # A click the window missed (a busy machine) is made again: the button fades once the test runs.
  for i in 1 2 3; do
    gui_click "$window" 140 "$row"
    xdotool mousemove 0 0
    sleep 2
    gui_screenshot "$window" frame.png
    [ -z "$(gui_stability_button_row frame.png)" ] && break
  done
  sleep 13
  gui_screenshot "$window" "$out/window-stability-$1-running.png"
  echo "stability test running on $1: $out/window-stability-$1-running.png"
  for i in $(seq 120); do
    sleep 0.5
    gui_screenshot "$window" frame.png
    [ "$(gui_pass_verdict frame.png)" -gt 20 ] && break
  done
  gui_screenshot "$window" "$out/window-stability-$1-verdict.png"
  echo "stability test verdict on $1: $out/window-stability-$1-verdict.png"
  close_window
  stability_seconds=
}
stability_screenshots 1920x1080
stability_screenshots 1366x768
