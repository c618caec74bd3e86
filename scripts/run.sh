#!/usr/bin/env bash
# Builds Pyrelite (Release) and runs the benchmark: the desktop window where an X display exists, the
# headless runner otherwise (or when the window cannot open, e.g. without OpenGL 3.3). Arguments go to
# the headless runner (`pyrelite-cli run`): scripts/run.sh --single, scripts/run.sh --both, ...
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ -n "${DISPLAY:-}" ] && [ $# -eq 0 ]; then
  cmake --build build -j "$(nproc)" --target pyrelite pyrelite-cli
  if build/bin/pyrelite; then exit 0; fi
  echo "The window could not open; running the headless benchmark instead." >&2
else
  cmake --build build -j "$(nproc)" --target pyrelite-cli
fi
exec build/bin/pyrelite-cli run "$@"
