#!/usr/bin/env bash
# The Windows programs' arguments under Wine, as a user types them: file names with characters outside
# the ANSI code page ("✓"), which reach the programs intact only when the command line is read in
# UTF-16, and paths from the drive's root ("/tmp/.../runs.jsonl"), which are files, not options.
#
# Usage: wine_arguments_test.sh PYRELITE_CLI_EXE PYRELITE_EXE
# Expects WINEPREFIX to name a prepared prefix (scripts/test-windows.sh makes one). The programs run
# in a scratch folder, which Wine reaches on drive Z: (its root is the Linux root).
set -uo pipefail

cli=$(realpath "$1")
window=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/gui-xvfb.sh
source "$here/../../scripts/gui-xvfb.sh"  # ok and fail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
tiny=(run --width 64 --height 36 --samples 1 --no-history)

# An image named in characters of several code pages, written under exactly that name.
image="image ✓ é.png"
status=0
wine "$cli" "${tiny[@]}" --image "$image" >run.txt 2>&1 || status=$?
if [ "$status" -eq 0 ] && [ "$(head -c 4 "$image" 2>/dev/null | tail -c 3)" = PNG ]; then
  ok "run --image '$image' wrote that file"
else
  fail "run --image '$image' (status $status): $(tr -d '\r' <run.txt | tail -1); files: $(ls)"
fi
others=$(find . -name '*.png' ! -name "$image")
[ -z "$others" ] && ok "no image under another name" || fail "images under other names: $others"

# The image's checks before writing look at the file so named too: a folder is not replaced.
mkdir "dossier ✓"
status=0
wine "$cli" "${tiny[@]}" --image "dossier ✓" >folder.txt 2>&1 || status=$?
if [ "$status" -ne 0 ] && grep -q "dossier ✓: not a regular file" folder.txt; then
  ok "run --image 'dossier ✓' refused the folder"
else
  fail "run --image 'dossier ✓' (status $status): $(tr -d '\r' <folder.txt | tail -1)"
fi

# A file given from the drive's root, as Windows allows: "/tmp/..." on the current drive, Z:.
wine "$cli" "${tiny[@]}" --json 2>/dev/null | tr -d '\r' >runs.jsonl
status=0
wine "$cli" compare "$work/runs.jsonl" >compare.txt 2>&1 || status=$?
[ "$status" -eq 0 ] && grep -qF "runs.jsonl:1" compare.txt && ok "compare $work/runs.jsonl read the file" ||
  fail "compare $work/runs.jsonl (status $status): $(tr -d '\r' <compare.txt | head -1)"

# A results file named in characters of several code pages.
cp runs.jsonl "données ✓.jsonl"
status=0
wine "$cli" compare "données ✓.jsonl" >compare.txt 2>&1 || status=$?
[ "$status" -eq 0 ] && grep -qF "données ✓.jsonl:1" compare.txt && ok "compare 'données ✓.jsonl' read the file" ||
  fail "compare 'données ✓.jsonl' (status $status): $(tr -d '\r' <compare.txt | head -1)"

# The window takes no file, but names a wrong argument as it was typed. With its standard error
# redirected it writes there instead of showing a message box.
status=0
wine "$window" "é ✓" >window.txt 2>&1 || status=$?
if [ "$status" -eq 2 ] && grep -q "unknown argument 'é ✓'" window.txt; then
  ok "the window names the argument 'é ✓'"
else
  fail "the window with argument 'é ✓' (status $status): $(tr -d '\r' <window.txt | head -1)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the Windows programs' arguments failed" >&2
  exit 1
fi
echo "the Windows programs read their arguments intact"
