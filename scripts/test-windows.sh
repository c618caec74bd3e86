#!/usr/bin/env bash
# Runs the Windows build under Wine: the test programs, `pyrelite-cli.exe verify`, both programs'
# arguments (file names in any script, paths from the drive's root), a small image whose digest must
# equal the Linux build's, Ctrl-C during a run, and the window (under Xvfb). Expects
# scripts/build-windows.sh --tests to have run; builds the Linux runner in build/ when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cli=build-windows/bin/pyrelite-cli.exe
scratch=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$scratch"' EXIT
# The server stays up between programs; every start would pay for it again.
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true
wineserver -p
wineboot -i >/dev/null 2>&1

# The first program that needs Wine's desktop starts its process (explorer /desktop), which keeps that
# program's output open until it ends, half a minute after its last user: ctest waited that long
# before it called the program finished. A command prompt kept open through the tests (it reads
# commands until fd 3 closes) holds the desktop instead.
exec 3> >(wine cmd.exe >/dev/null 2>&1)
ctest --test-dir build-windows --output-on-failure -j "$(nproc)"
exec 3>&-

wine "$cli" verify
# File names outside the ANSI code page and paths from the drive's root, in both programs' arguments.
tests/cli/wine_arguments_test.sh "$cli" build-windows/bin/pyrelite.exe

# The same custom image from both builds, bit for bit.
if [ ! -x build/bin/pyrelite-cli ]; then
  . scripts/compiler-cache.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${compiler_launcher[@]}" >/dev/null
  cmake --build build -j "$(nproc)" --target pyrelite-cli
fi
digest() { sed -n 's/.*"sha256":"\([0-9a-f]*\)".*/\1/p' | head -1; }
image=(run --width 160 --height 90 --samples 8 --json --no-history)
linux_digest=$(build/bin/pyrelite-cli "${image[@]}" 2>/dev/null | digest)
windows_digest=$(wine "$cli" "${image[@]}" 2>/dev/null | tr -d '\r' | digest)
echo "160 x 90, 8 samples: Linux $linux_digest, Windows $windows_digest"
if [ -z "$linux_digest" ] || [ "$linux_digest" != "$windows_digest" ]; then
  echo "The Windows build renders a different image." >&2
  exit 1
fi

# Ctrl-C in the console (Wine turns SIGINT into it) cancels the run: status 130, nothing recorded.
cp "$cli" "$scratch/"
wine "$scratch/pyrelite-cli.exe" run --width 640 --height 360 --samples 64 >"$scratch/out" 2>&1 &
runner=$!
for _ in $(seq 100); do
  grep -q 'tiles' "$scratch/out" 2>/dev/null && break
  sleep 0.2
done
kill -INT "$runner"
status=0
wait "$runner" || status=$?
tr '\r' '\n' <"$scratch/out" | tail -2
if [ "$status" -ne 130 ] || ! grep -q 'nothing was recorded' "$scratch/out" || [ -e "$scratch/history.json" ]; then
  echo "Ctrl-C did not cancel the Windows runner cleanly (status $status)." >&2
  exit 1
fi
# The window: it opens, starts and cancels a run, and closes, under Wine on a virtual X display.
tests/app/wine_window_smoke_test.sh build-windows/bin/pyrelite.exe build-windows/tests/app/pyrelite-window-probe.exe

echo "Windows: all checks passed."
