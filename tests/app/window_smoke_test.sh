#!/usr/bin/env bash
# The desktop window under a virtual X display: start it, check the window (title, class, size,
# place, icon), its colours on a screenshot, close it as a window manager does and expect exit
# status 0; then close it during a run, which asks first and, answered "Close", must end the run
# without recording it; and check that without a display or without OpenGL 3.3 it exits with
# status 69 (its own, on which scripts/run.sh falls back to the headless runner) and one line saying
# which.
#
# Usage: window_smoke_test.sh PYRELITE WM_CLOSE_HELPER [SCREENSHOT_DIR]
# Exits 77 (skipped) when Xvfb or the X tools are missing; scripts/install-deps.sh installs them.
set -uo pipefail

program=$1
wm_close=$2
screenshot_dir=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/gui-xvfb.sh
source "$here/../../scripts/gui-xvfb.sh"

title=$gui_window_title
check_eq() {  # what actual expected
  if [ "$2" = "$3" ]; then echo "ok: $1 = $2"; else fail "$1 is '$2', expected '$3'"; fi
}

missing=$(gui_tools_missing)
if [ -n "$missing" ]; then
  echo "SKIPPED: not installed: $missing (scripts/install-deps.sh installs them)"
  exit 77
fi

work=$(mktemp -d)
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  gui_stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# A private copy of the program: its history file goes beside it, and imgui.ini into the current
# directory, both in the scratch directory.
cp "$program" "$work/pyrelite"
cd "$work" || exit 1

# Waits up to $1 seconds for the program to end and sets exit_status (124 when it did not end).
# Not to be called in a subshell, which cannot wait for the program.
wait_for_exit() {
  local i
  for i in $(seq $(($1 * 10))); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null
    exit_status=124
  else
    wait "$app_pid"
    exit_status=$?
  fi
  app_pid=
}

# Screenshots until the first frame is on screen (the window's corner shows the background).
wait_for_first_frame() {
  local i
  for i in $(seq 60); do
    gui_screenshot "$1" "$2"
    [ "$(gui_pixel "$2" 4 4)" = "13 13 13" ] && return 0
    sleep 0.5
  done
  return 1
}

echo "== --help, --version and other arguments, without opening a window"
env -u DISPLAY "$work/pyrelite" --help >stdout.txt 2>stderr.txt
check_eq "exit status of --help" "$?" 0
grep -q '^Usage: pyrelite' stdout.txt && grep -q 'pyrelite-cli' stdout.txt || fail "--help says: $(cat stdout.txt)"
env -u DISPLAY "$work/pyrelite" --version >stdout.txt 2>stderr.txt
check_eq "exit status of --version" "$?" 0
grep -q '^pyrelite [0-9][0-9.]*$' stdout.txt || fail "--version says: $(cat stdout.txt)"
env -u DISPLAY "$work/pyrelite" --bench >stdout.txt 2>stderr.txt
check_eq "exit status of an unknown argument" "$?" 2
grep -q "unknown argument '--bench'" stderr.txt || fail "an unknown argument: $(cat stderr.txt)"

echo "== without a display"
env -u DISPLAY "$work/pyrelite" >stdout.txt 2>stderr.txt
check_eq "exit status without a display" "$?" 69
check_eq "lines on stderr" "$(wc -l <stderr.txt)" 1
grep -q '^pyrelite: no display' stderr.txt || fail "stderr says: $(cat stderr.txt)"
grep -q 'pyrelite-cli runs the benchmark without a window' stderr.txt || fail "no headless way named: $(cat stderr.txt)"

gui_start_xvfb "$work" || exit 1
echo "display $DISPLAY"

echo "== without OpenGL 3.3"
MESA_GL_VERSION_OVERRIDE=3.2 "$work/pyrelite" >stdout.txt 2>stderr.txt
check_eq "exit status without OpenGL 3.3" "$?" 69
check_eq "lines on stderr" "$(wc -l <stderr.txt)" 1
grep -q '^pyrelite: no OpenGL 3.3 core context' stderr.txt || fail "stderr says: $(cat stderr.txt)"

echo "== the window"
"$work/pyrelite" >stdout.txt 2>stderr.txt &
app_pid=$!
if ! window=$(gui_wait_window "$title" 30); then
  fail "no window titled '$title' within 30 s"
  cat stderr.txt >&2
  exit 1
fi
check_eq "title" "$(xdotool getwindowname "$window")" "$title"
check_eq "class" "$(xprop -id "$window" WM_CLASS)" 'WM_CLASS(STRING) = "pyrelite", "PyreliteWindowClass"'
check_eq "place and size" "$(gui_window_geometry "$window")" "160 90 1600 900"
check_eq "icon sizes" "$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')" \
  "Icon (32 x 32) Icon (16 x 16) "

if wait_for_first_frame "$window" idle.png; then
  # The background grey (0.051) around the columns and the teal of the header word.
  check_eq "background at the top left" "$(gui_pixel idle.png 4 4)" "13 13 13"
  check_eq "background at the bottom right" "$(gui_pixel idle.png 1595 895)" "13 13 13"
  teal=$(gui_count_colour idle.png 0 0 400 50 0 212 170 2)
  [ "$teal" -ge 50 ] && echo "ok: $teal teal pixels in the header" || fail "only $teal teal pixels in the header"
  running_mark=$(gui_running_mark idle.png)
  check_eq "teal pixels where RUNNING... goes, while idle" "$running_mark" 0
  [ -n "$screenshot_dir" ] && cp idle.png "$screenshot_dir/window-idle.png"
else
  fail "the window never showed its background"
fi

"$wm_close" "$window" || fail "could not send WM_DELETE_WINDOW"
wait_for_exit 30
check_eq "exit status after closing the window" "$exit_status" 0
check_eq "stderr after a normal run" "$(cat stderr.txt)" ""
# The library writes its settings when its context is destroyed, during an orderly shutdown.
[ -f imgui.ini ] && echo "ok: imgui.ini written at shutdown" || fail "no imgui.ini after shutdown"

echo "== closing during a run"
"$work/pyrelite" >stdout.txt 2>stderr.txt &
app_pid=$!
window=$(gui_wait_window "$title" 30) || { fail "the window did not come back"; exit 1; }
if wait_for_first_frame "$window" before-run.png; then
  button_y=$(gui_start_button_row before-run.png 1)
  if [ -z "$button_y" ]; then
    fail "no Single-Core button found in the left column"
  else
    gui_click "$window" 140 "$button_y"
    started=
    for i in $(seq 40); do
      sleep 0.5
      gui_screenshot "$window" running.png
      if [ "$(gui_running_mark running.png)" -gt 0 ]; then started=yes; break; fi
    done
    if [ -n "$started" ]; then
      echo "ok: RUNNING... shown after the click"
      [ -n "$screenshot_dir" ] && cp running.png "$screenshot_dir/window-running.png"
    else
      fail "the run did not start (no RUNNING... in the header)"
    fi
  fi
fi
"$wm_close" "$window" || fail "could not send WM_DELETE_WINDOW"
# The run would be lost: the window asks first, over the run, which goes on meanwhile. Its "Close" is
# the dark red button (0.55, 0.12, 0.12) of the question in the middle of the window.
close_x=
close_y=
for i in $(seq 40); do
  sleep 0.5
  gui_screenshot "$window" question.png
  for x in $(seq 560 8 800); do
    close_y=$(gui_colour_runs question.png "$x" 300 600 140 31 31 | head -n1)
    if [ -n "$close_y" ]; then close_x=$x; break 2; fi
  done
done
if [ -n "$close_y" ]; then
  echo "ok: closing during a run asks first (Close at $close_x $close_y)"
  [ -n "$screenshot_dir" ] && cp question.png "$screenshot_dir/window-close-question.png"
  kill -0 "$app_pid" 2>/dev/null && echo "ok: the window stays while it asks" || fail "the window closed while asking"
  gui_click "$window" "$close_x" "$close_y"
else
  fail "no question with a Close button after closing the window during a run"
fi
# Only the tile being rendered finishes: a few seconds at most, more on a loaded machine.
wait_for_exit 120
check_eq "exit status after closing during a run" "$exit_status" 0
[ -e history.json ] && fail "a cancelled run was recorded: $(cat history.json)" || echo "ok: nothing recorded"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all window checks passed"
