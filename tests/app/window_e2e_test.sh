#!/usr/bin/env bash
# The window end to end, as a user drives it, with a history of three runs beside the program: the rows
# read newest first; the X of a row deletes that run from the window and from history.json; the
# Single-Core button starts a run (RUNNING... and the Cancel button within a second, tiles filling the
# preview); Cancel ends it and nothing new is recorded. Then the stability test, made to last seconds
# (PYRELITE_TEST_STABILITY_SECONDS): its mark in the header, tiles in the preview, the green PASS
# verdict at its end, nothing recorded; and once more, cancelled, which ends it without a PASS.
# Controls are found on screenshots by their colours, never from coordinates written into the test.
#
# Usage: window_e2e_test.sh PYRELITE WM_CLOSE_HELPER [no-timing]
# "no-timing" is for sanitizer builds, whose instrumented frames are too slow to time: there the run must
# still show, only not within the second asked of the program users run.
# Exits 77 (skipped) when Xvfb or the X tools are missing; scripts/install-deps.sh installs them.
set -uo pipefail

program=$1
wm_close=$2
timing=${3:-timing}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/gui-xvfb.sh
source "$here/../../scripts/gui-xvfb.sh"

title=$gui_window_title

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
cp "$program" "$work/pyrelite"
cd "$work" || exit 1

# Three runs of this version (others' rows are dimmed), oldest first: two single-core, then a multi-core
# one. Newest first, the type column must read MC (orange), SC (teal), SC (teal).
version=$("$work/pyrelite" --version | awk '{print $2}')
cat > history.json <<JSON
{
  "runs": [
    {"cpu": "Test CPU", "date": "2026-01-01T10:00:00", "resolution_h": 1080, "resolution_w": 1920,
     "samples": 128, "score": 111, "threads": 1, "time_seconds": 1081.1, "type": "single", "version": "$version"},
    {"cpu": "Test CPU", "date": "2026-01-02T10:00:00", "resolution_h": 1080, "resolution_w": 1920,
     "samples": 128, "score": 222, "threads": 1, "time_seconds": 540.5, "type": "single", "version": "$version"},
    {"cpu": "Test CPU", "date": "2026-01-03T10:00:00", "resolution_h": 1080, "resolution_w": 1920,
     "samples": 128, "score": 333, "threads": 8, "time_seconds": 360.4, "type": "multi", "version": "$version"}
  ]
}
JSON

gui_start_xvfb "$work" || exit 1
# Long enough for both workers to check tiles: a few seconds in the build users run, many more in a
# sanitizer build, whose tiles take ten times as long.
stability_seconds=8
[ "$timing" = timing ] || stability_seconds=20
PYRELITE_TEST_STABILITY_SECONDS=$stability_seconds "$work/pyrelite" >stdout.txt 2>stderr.txt &
app_pid=$!
window=$(gui_wait_window "$title" 30) || { fail "no window"; cat stderr.txt >&2; exit 1; }

# Screenshots are taken with the pointer parked over the empty bottom of the centre column, so that no
# control shows its hover colour.
shot() {
  xdotool mousemove --window "$window" 700 880
  sleep 0.3
  gui_screenshot "$window" "$1"
}
for i in $(seq 60); do
  shot idle.png
  [ "$(gui_pixel idle.png 4 4)" = "13 13 13" ] && break
  sleep 0.5
done

# The delete buttons are dark red (0.4, 0.1, 0.1): the first of every fourth column of the right
# third that crosses them, then their rows down it, top first.
delete_rows() {
  local x
  x=$(gui_pixels "$1" 1100 40 491 460 | awk '
    function near(a, c) { return a - c <= 3 && c - a <= 3 }
    $1 % 4 == 0 && near($3, 102) && near($4, 25) && near($5, 25) && (first == "" || $1 < first) { first = $1 }
    END { if (first != "") print first + 1100 }')
  [ -n "$x" ] || return 0
  echo "$x"
  gui_colour_runs "$1" "$x" 40 500 102 25 25
}
# The colour of the type column's text on row Y: teal (SC) or orange (MC), searched in the right
# column left of the scores.
type_on_row() {
  local y=$2 teal orange
  teal=$(gui_count_colour "$1" 1100 $((y - 6)) 200 12 0 212 170 40)
  orange=$(gui_count_colour "$1" 1100 $((y - 6)) 200 12 255 107 53 40)
  if [ "$teal" -gt "$orange" ]; then echo SC; elif [ "$orange" -gt 0 ]; then echo MC; else echo none; fi
}

mapfile -t found < <(delete_rows idle.png)
if [ "${#found[@]}" -ne 4 ]; then
  fail "expected 3 delete buttons, found $((${#found[@]} - 1))"
  exit 1
fi
x_column=${found[0]}
rows=("${found[@]:1}")
order="$(type_on_row idle.png "${rows[0]}") $(type_on_row idle.png "${rows[1]}") $(type_on_row idle.png "${rows[2]}")"
[ "$order" = "MC SC SC" ] && ok "rows newest first ($order)" || fail "row types read '$order', expected 'MC SC SC'"

# Delete the middle row, the run numbered 2 (score 222).
gui_click "$window" "$x_column" "${rows[1]}"
sleep 1
shot after-delete.png
mapfile -t found < <(delete_rows after-delete.png)
[ "${#found[@]}" -eq 3 ] && ok "two rows left" || fail "$((${#found[@]} - 1)) rows after the delete"
if grep -q '"score": 222' history.json; then fail "history.json still holds the deleted run"; else ok "the run is gone from history.json"; fi
grep -q '"score": 111' history.json && grep -q '"score": 333' history.json && ok "the other two runs stay" ||
  fail "history.json lost a run it should keep: $(cat history.json)"

# Starts a single-core run and takes screenshots in a row until one shows RUNNING...; what counts is
# when that screenshot was taken. Sets running_mark and taken_ms.
start_run_and_time_it() {
  local button_y clicked_at
  button_y=$(gui_start_button_row "$1" 1)
  [ -n "$button_y" ] || { fail "no Single-Core button"; exit 1; }
  gui_click "$window" 140 "$button_y"
  clicked_at=$(date +%s%N)
  running_mark=0
  while [ "$running_mark" -eq 0 ] && [ $(($(date +%s%N) - clicked_at)) -lt 5000000000 ]; do
    taken_ms=$((($(date +%s%N) - clicked_at) / 1000000))
    gui_screenshot "$window" running.png
    running_mark=$(gui_running_mark running.png)
  done
}

# Cancels the run in progress and waits until RUNNING... is gone. Returns 1 when it stays.
cancel_run() {
  local cancel_y i
  shot running.png
  cancel_y=$(gui_cancel_button_row running.png)
  [ -n "$cancel_y" ] && gui_click "$window" 140 "$cancel_y"
  for i in $(seq 120); do
    sleep 0.5
    shot cancelled.png
    [ "$(gui_running_mark cancelled.png)" -eq 0 ] && return 0
  done
  return 1
}

# The window draws the frame after a click at once, while a run paces its frames 1.5 s apart: a
# window that waited for its pace would miss the second every time. A loaded machine can make one
# screenshot late, so a late one is tried again, twice at most, after cancelling the run.
start_run_and_time_it after-delete.png
attempt=1
while [ "$timing" = timing ] && [ "$running_mark" -gt 0 ] && [ "$taken_ms" -gt 1000 ] && [ "$attempt" -lt 3 ]; do
  echo "note: RUNNING... first seen ${taken_ms} ms after the click; trying again" >&2
  cancel_run || break
  attempt=$((attempt + 1))
  start_run_and_time_it cancelled.png
done
if [ "$running_mark" -gt 0 ] && [ "$taken_ms" -le 1000 ]; then
  ok "RUNNING... within a second (on a screenshot taken ${taken_ms} ms after the click)"
elif [ "$running_mark" -gt 0 ] && [ "$timing" = no-timing ]; then
  ok "RUNNING... shown ${taken_ms} ms after the click (not timed in a sanitizer build)"
else
  fail "no RUNNING... within a second of the click in $attempt tries (last first seen: ${taken_ms} ms, mark $running_mark)"
fi
shot running.png
cancel_y=$(gui_cancel_button_row running.png)
[ -n "$cancel_y" ] && ok "Cancel button shown (row $cancel_y)" || fail "no Cancel button a second after the click"

# The preview fills with tiles: the sky of the top rows is light (above 200 in every channel).
filled=0
for i in $(seq 60); do
  shot running.png
  filled=$(gui_count_colour running.png 300 80 800 60 220 235 255 40)
  [ "$filled" -gt 500 ] && break
  sleep 1
done
[ "$filled" -gt 500 ] && ok "tiles appear in the preview ($filled light pixels)" || fail "the preview shows no tiles"

if [ -z "$cancel_y" ]; then
  fail "no Cancel button to end the run"
elif cancel_run; then
  ok "Cancel ended the run"
else
  fail "RUNNING... still shown after Cancel"
fi
runs=$(grep -c '"score"' history.json)
[ "$runs" -eq 2 ] && ok "nothing recorded for the cancelled run" || fail "history.json holds $runs runs after the cancel"

# The stability test: the header's mark while it runs, the preview filling, then the verdict.
stability_y=$(gui_stability_button_row cancelled.png)
if [ -z "$stability_y" ]; then
  fail "no Stability Test button"
else
  gui_click "$window" 140 "$stability_y"
  mark=0
  for i in $(seq 20); do
    sleep 0.5
    shot stability.png
    mark=$(gui_running_mark stability.png)
    [ "$mark" -gt 0 ] && break
  done
  [ "$mark" -gt 0 ] && ok "the header shows the stability test" || fail "no mark in the header after the click"
  # Its order spreads the tiles over the image: the sky's light pixels anywhere in the preview.
  filled=0
  for i in $(seq 20); do
    shot stability.png
    filled=$(gui_count_colour stability.png 300 80 800 440 220 235 255 40)
    [ "$filled" -gt 100 ] && break
    sleep 1
  done
  [ "$filled" -gt 100 ] && ok "checked tiles appear in the preview ($filled light pixels)" || fail "the preview shows no tiles"
  pass=0
  for i in $(seq $((2 * stability_seconds + 60))); do
    sleep 0.5
    shot stability-end.png
    pass=$(gui_pass_verdict stability-end.png)
    [ "$pass" -gt 20 ] && break
  done
  [ "$pass" -gt 20 ] && ok "the verdict PASS shown at the end ($pass green pixels)" || fail "no PASS verdict after the test"
  [ "$(gui_running_mark stability-end.png)" -eq 0 ] && ok "the mark is gone" || fail "the header still shows the test"
  runs=$(grep -c '"score"' history.json)
  [ "$runs" -eq 2 ] && ok "the stability test is not recorded" || fail "history.json holds $runs runs after the test"

  # Once more, cancelled: it ends without a verdict of PASS.
  gui_click "$window" 140 "$stability_y"
  sleep 2
  if cancel_run; then ok "Cancel ended the stability test"; else fail "the stability test went on after Cancel"; fi
  pass=$(gui_pass_verdict cancelled.png)
  [ "$pass" -eq 0 ] && ok "no PASS for a cancelled test" || fail "a cancelled test shows PASS ($pass green pixels)"
fi

"$wm_close" "$window" || fail "could not send WM_DELETE_WINDOW"
for i in $(seq 300); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then fail "the window did not close"; else wait "$app_pid" || fail "exit status $?"; fi
app_pid=

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all end-to-end checks passed"
