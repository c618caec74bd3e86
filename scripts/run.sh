#!/usr/bin/env bash
# Builds Pyrelite (Release) and runs the benchmark: the desktop window where an X display exists, the
# headless runner otherwise (or when the window cannot open, e.g. without OpenGL 3.3). Arguments go to
# the headless runner (`pyrelite-cli run`): scripts/run.sh --single, scripts/run.sh --both, ...
set -euo pipefail

if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'EOF'
Usage: scripts/run.sh [RUN OPTIONS]

Installs the Debian packages Pyrelite needs (only those missing, with sudo unless root), builds it
(Release, in build/) and runs the benchmark:
  - without arguments and with an X display ($DISPLAY set): the desktop window, build/bin/pyrelite;
    if the window cannot open (no OpenGL 3.3, for example), the headless runner instead;
  - with arguments, or without a display: the headless runner, build/bin/pyrelite-cli run, which
    takes the arguments: scripts/run.sh --single, scripts/run.sh --both, scripts/run.sh --threads 8.
    Without arguments it runs the multi-core benchmark.

A single-core run takes about 20 minutes on a 2 GHz server core; a multi-core run about that divided
by the number of cores. Check first that this machine computes the right image (about 15 seconds):
build/bin/pyrelite-cli verify. The runner's own options: build/bin/pyrelite-cli run --help.
EOF
  exit 0
fi

cd "$(dirname "$0")/.."
scripts/install-deps.sh --run-only
. scripts/compiler-cache.sh
# Without the tests and the benchmarks under perf/, whose libraries only the test command installs.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPYRELITE_BUILD_TESTS=OFF -DPYRELITE_BUILD_PERF=OFF \
  "${compiler_launcher[@]}" >/dev/null
if [ -n "${DISPLAY:-}" ] && [ $# -eq 0 ]; then
  cmake --build build -j "$(nproc)" --target pyrelite pyrelite-cli
  # Only a window that could not open (its own status, 69) falls back to the runner: one closed by a
  # signal, or one whose history could not be saved, has said what happened and is not run again.
  status=0
  build/bin/pyrelite || status=$?
  [ "$status" -eq 69 ] || exit "$status"
  echo "The window could not open; running the headless benchmark instead." >&2
else
  cmake --build build -j "$(nproc)" --target pyrelite-cli
fi
exec build/bin/pyrelite-cli run "$@"
