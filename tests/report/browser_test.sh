#!/usr/bin/env bash
# The report page in a real browser: makes a report from the fixture set in tests/data/report (a fleet
# with a VM, a throttled machine and a hostile host name, a history, a --repeat series compared as set A
# with the runs after a change as set B, a stress test with a wrong tile, a scaling sweep) and loads it in headless Chromium with browser_check.mjs, which
# fails on any console error or network request, on a chart that did not render and on any axe-core
# violation. axe-core comes from npm at the version package-lock.json pins, installed beside this
# script (node_modules is not committed).
# Usage: tests/report/browser_test.sh PYRELITE_CLI [SCREENSHOT.png]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=$(realpath "$1")
screenshot=${2:+$(realpath -m "$2")}
data="$here/../data/report"

(cd "$here" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$data" && "$cli" report --a repeat.jsonl --b after.jsonl -- fleet.jsonl history.json stress.jsonl scaling.jsonl \
  -o "$work/report.html")
node "$here/browser_check.mjs" "$work/report.html" ${screenshot:+--screenshot "$screenshot"}
