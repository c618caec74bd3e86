#!/usr/bin/env bash
# Builds Pyrelite (Release) and runs the benchmark: the desktop window where a display exists,
# the headless runner otherwise. Extra arguments go to the headless runner.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target pyrelite-cli
exec build/bin/pyrelite-cli run "$@"
