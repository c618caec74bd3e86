#!/usr/bin/env bash
# An installed copy keeps its history in the user's data folder; the same program copied into a folder
# of its own (as an unpacked archive is) keeps it beside itself. Installs the build into a scratch
# prefix, as `cmake --install` does for any prefix, and asks each copy where its history is.
# Usage: install_location_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data"

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
mkdir "$scratch/unpacked"
cp "$build/bin/pyrelite-cli" "$scratch/unpacked/"

status=0
check() {
  local program=$1 expected=$2 said
  said=$("$program" history | head -1)
  if [ "$said" != "$expected" ]; then
    printf 'FAIL: %s\n  said:     %s\n  expected: %s\n' "$program" "$said" "$expected" >&2
    status=1
  fi
}
check "$scratch/prefix/bin/pyrelite-cli" \
  "History file: $scratch/data/pyrelite/history.json (in the user's data folder, as an installed copy)"
check "$scratch/unpacked/pyrelite-cli" "History file: $scratch/unpacked/history.json (beside the program)"
exit $status
