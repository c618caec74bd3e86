# Helpers for driving the desktop window on a virtual X display: start Xvfb, wait for the window,
# read pixels from screenshots, click, close the window as a window manager would. Sourced by the
# window's smoke test, the screenshot script and the CPU-share measurement; not run by itself.
#
# Needs: Xvfb, xdotool, xwininfo, xprop (x11-utils), import and convert (imagemagick).

# The window's title, by which the scripts find it: it names the version without its patch number,
# which the top CMakeLists.txt sets.
gui_version=$(sed -n 's/^project(Pyrelite VERSION \([0-9]*\.[0-9]*\)\..*/\1/p' "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt")
gui_window_title="Pyrelite v$gui_version - CPU Benchmark"

# A test script's checks: a failure is said and counted in `failures`, and the script goes on to
# report every failure before it exits.
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
ok() { echo "ok: $*"; }

gui_tools_missing() {
  local tool missing=()
  for tool in Xvfb xdotool xwininfo xprop import convert; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  echo "${missing[*]}"
}

# Starts Xvfb on a free display; sets DISPLAY and GUI_XVFB_PID. The server keeps its state when its
# last client leaves (-noreset): a property set on the root window stays for the program started next.
# $1: a scratch directory for its log. $2: the screen's size (default 1920x1080).
gui_start_xvfb() {
  local dir=$1 size=${2:-1920x1080} i display
  # A file left by an earlier server would be read before the new one truncates it.
  rm -f "$dir/xvfb-display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$dir/xvfb-display" 2>"$dir/xvfb.log" &
  GUI_XVFB_PID=$!
  for i in $(seq 100); do
    display=$(head -n1 "$dir/xvfb-display" 2>/dev/null || true)
    if [ -n "$display" ]; then
      export DISPLAY=":$display"
      return 0
    fi
    kill -0 "$GUI_XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  return 1
}

# Tells programs started afterwards that the screen has $1 dots per inch, as a desktop's display
# settings do (the Xft.dpi resource; 96 is a scale of 1, 192 a scale of 2).
gui_set_dpi() {
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$1"
}

gui_stop_xvfb() {
  if [ -n "${GUI_XVFB_PID:-}" ]; then
    kill "$GUI_XVFB_PID" 2>/dev/null || true
    wait "$GUI_XVFB_PID" 2>/dev/null || true
    GUI_XVFB_PID=
  fi
}

# Prints the id of the visible window titled exactly $1, waiting up to $2 seconds for it.
gui_wait_window() {
  local title=$1 seconds=$2 id
  id=$(timeout "$seconds" xdotool search --sync --onlyvisible --name "^${title}\$" 2>/dev/null | head -n1) || true
  [ -n "$id" ] || return 1
  echo "$id"
}

# "X Y WIDTH HEIGHT" of window $1 on the screen.
gui_window_geometry() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2}
    END {print x, y, w, h}'
}

# Saves the window's area of the screen to $2 (PNG).
gui_screenshot() {
  local x y w h
  read -r x y w h < <(gui_window_geometry "$1")
  import -silent -window root -crop "${w}x${h}+${x}+${y}" +repage "$2"
}

# The pixels of the rectangle X Y WIDTH HEIGHT of image $1, one "x y r g b" line each, x and y from the
# rectangle's corner; the part of the rectangle outside the image has none. Read as raw bytes: the image
# is opaque and what lies outside is made transparent, then left out. (ImageMagick's text format would
# take seconds for a rectangle of a few hundred pixels square.)
gui_pixels() {
  convert "$1" -alpha off -alpha set -background none -extent "${4}x${5}+${2}+${3}" -depth 8 rgba:- |
    od -An -v -tu1 -w4 | awk -v w="$4" '$4 > 0 {print (NR - 1) % w, int((NR - 1) / w), $1, $2, $3}'
}

# "r g b" of pixel X Y of image $1.
gui_pixel() {
  gui_pixels "$1" "$2" "$3" 1 1 | awk '{print $3, $4, $5}'
}

# How many pixels of the rectangle X Y WIDTH HEIGHT of image $1 are within $9 of the colour R G B
# in every channel. Arguments: image x y width height r g b tolerance.
gui_count_colour() {
  gui_pixels "$1" "$2" "$3" "$4" "$5" | awk -v r="$6" -v g="$7" -v b="$8" -v t="$9" '
    function near(a, c) { return a - c <= t && c - a <= t }
    near($3, r) && near($4, g) && near($5, b) {n++}
    END {print n + 0}'
}

# The middle rows of the stretches of the colour R G B (within 3) down column X of image $1, between
# rows Y0 and Y1, top first, one a line. Finds buttons by their colour.
# Arguments: image x y0 y1 r g b.
gui_colour_runs() {
  gui_pixels "$1" "$2" "$3" 1 $(($4 - $3)) | awk -v r="$5" -v g="$6" -v b="$7" -v y0="$3" '
    function near(a, c) { return a - c <= 3 && c - a <= 3 }
    function flush() { if (start != "") print int((start + end) / 2) + y0; start = "" }
    near($3, r) && near($4, g) && near($5, b) { if (start == "") start = $2; end = $2; next }
    { flush() }
    END { flush() }'
}

# The start buttons of the benchmark panel are teal (0, 0.5, 0.4): the first down the left column
# starts a single-core run, the second a multi-core run. Prints the row of button $2 (1 or 2) in
# screenshot $1 of the window, or nothing.
gui_start_button_row() {
  gui_colour_runs "$1" 40 60 880 0 128 102 | sed -n "${2}p"
}

# How many pixels of RUNNING..., teal text at the right end of the header, screenshot $1 of the
# window shows: 0 while no run is in progress.
gui_running_mark() {
  gui_count_colour "$1" 1300 0 300 50 0 212 170 2
}

# The row of the Cancel button in screenshot $1 of the window during a run, or nothing: the theme's
# grey (0.15) button below the Run Both button, which is faded during a run (its orange at the
# disabled alpha of 0.6 over the column's background).
gui_cancel_button_row() {
  local run_both_y
  run_both_y=$(gui_colour_runs "$1" 40 60 880 100 46 23 | head -n1)
  [ -n "$run_both_y" ] && gui_colour_runs "$1" 40 "$run_both_y" 880 38 38 38 | head -n1
}

# The stability test's button is blue (0.25, 0.3, 0.6), below the benchmark's buttons; the chosen
# duration under it is the same blue. Prints the row of the button in screenshot $1, or nothing.
gui_stability_button_row() {
  gui_colour_runs "$1" 40 60 880 64 77 153 | head -n1
}

# How many pixels of the stability test's verdict PASS, green text (0.35, 0.85, 0.45) under the
# preview, screenshot $1 of the window shows.
gui_pass_verdict() {
  gui_count_colour "$1" 300 400 1000 500 89 217 115 2
}

# Clicks the left button at X Y of window $1.
gui_click() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}
