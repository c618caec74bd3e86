#!/usr/bin/env bash
# The Windows window under Wine on a virtual X display, as a user tries it: it appears with its title,
# its window class and its client size of 1600 x 900 (the screen is 1920 x 1080 at 96 DPI) and draws
# the interface; a click on Single-Core shows RUNNING...; Cancel ends the run and nothing is recorded;
# the close command ends the program with status 0. Controls are found on screenshots by their
# colours, as in the Linux window's end-to-end test.
#
# Usage: wine_window_smoke_test.sh PYRELITE_EXE WINDOW_PROBE_EXE [SCREENSHOT_DIR]
# Expects WINEPREFIX to name a prepared prefix (scripts/test-windows.sh makes one). The screenshots
# are kept in SCREENSHOT_DIR when it is given.
set -uo pipefail

program=$(realpath "$1")
probe=$(realpath "$2")
keep=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/gui-xvfb.sh
source "$here/../../scripts/gui-xvfb.sh"

title=$gui_window_title
class=PyreliteWindowClass

missing=$(gui_tools_missing)
if [ -n "$missing" ]; then
  echo "FAIL: not installed: $missing (scripts/install-deps.sh installs them)" >&2
  exit 1
fi

work=$(mktemp -d)
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  gui_stop_xvfb
  [ -n "$keep" ] && mkdir -p "$keep" && cp "$work"/*.png "$keep"/ 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$program" "$work/pyrelite.exe"
cd "$work" || exit 1

gui_start_xvfb "$work" || exit 1
# Wine's desktop takes the screen's size from the display its server started with (1024 x 768
# without one): a server already running is stopped, so that the next one starts on this display.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
started=$(date +%s)
wine "$work/pyrelite.exe" >stdout.txt 2>stderr.txt &
app_pid=$!
window=$(gui_wait_window "$title" 60) || {
  fail "no window titled '$title'"
  cat stderr.txt >&2
  exit 1
}
size=$(wine "$probe" find "$class" "$title" 2>&1 | tr -d '\r')
[ "$size" = 1600x900 ] && ok "window of class $class, client area $size" ||
  fail "no window of class $class and 1600 x 900 pixels: '$size'"

# Wine's clicks are lost when too short for the library's Win32 back end: the button is held.
click() {
  xdotool mousemove --window "$window" "$1" "$2" sleep 0.3 mousedown 1 sleep 0.3 mouseup 1
}
# The back end reads the pointer only while its window is the foreground window, and with no window
# manager only a click makes it so: a first click on the empty bottom of the centre column.
click 700 880
sleep 1
# Screenshots are taken with the pointer over the empty bottom of the centre column, off every control.
shot() {
  xdotool mousemove --window "$window" 700 880
  sleep 0.3
  gui_screenshot "$window" "$1"
}
# The interface is drawn once the window's corner has the window background's grey.
drawn=
for i in $(seq 60); do
  shot idle.png
  [ "$(gui_pixel idle.png 4 4)" = "13 13 13" ] && drawn=yes && break
  sleep 0.5
done
[ -n "$drawn" ] && ok "interface drawn $(($(date +%s) - started)) s after the start" || fail "the interface is not drawn"

button_y=$(gui_start_button_row idle.png 1)
[ -n "$button_y" ] || { fail "no Single-Core button"; exit 1; }
# Under Wine without a window manager a click can still be lost while the window becomes the foreground one, so a click that shows nothing within
# a few seconds is tried again (twice at most; during a run the button is disabled).
running_mark=0
for attempt in 1 2 3; do
  click 140 "$button_y"
  for i in $(seq 10); do
    shot running.png
    running_mark=$(gui_running_mark running.png)
    [ "$running_mark" -gt 0 ] && break 2
    sleep 0.5
  done
done
[ "$running_mark" -gt 0 ] && ok "RUNNING... shown after click $attempt on Single-Core" ||
  fail "no RUNNING... after three clicks on Single-Core"

cancel_y=$(gui_cancel_button_row running.png)
if [ -n "$cancel_y" ]; then
  stopped=
  for attempt in 1 2 3; do
    click 140 "$cancel_y"
    for i in $(seq 10); do
      sleep 0.5
      shot cancelled.png
      if [ "$(gui_running_mark cancelled.png)" -eq 0 ]; then stopped=yes; break 2; fi
    done
  done
  [ -n "$stopped" ] && ok "Cancel ended the run" || fail "RUNNING... still shown after three clicks on Cancel"
else
  fail "no Cancel button during the run"
fi
[ ! -e history.json ] && ok "nothing recorded for the cancelled run" || fail "history.json written: $(cat history.json)"

wine "$probe" close "$class" "$title" || fail "could not send the close command"
for i in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "the window did not close"
else
  status=0
  wait "$app_pid" || status=$?
  [ "$status" -eq 0 ] && ok "closed with status 0" || fail "exit status $status after the close command"
fi
app_pid=

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the Windows window failed" >&2
  exit 1
fi
echo "the Windows window passed its smoke test in $(($(date +%s) - started)) s"
