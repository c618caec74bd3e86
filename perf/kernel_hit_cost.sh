#!/usr/bin/env bash
# What a change to the kernel did to the cost of one standard tile with one worker: the instructions
# each function executes (callgrind, exact, so the same figure on a busy machine), and the wall-time
# ratio of alternating pairs of the two builds (perf/compare_builds.sh). The base revision and the
# working tree are built alike, pyrelite-cli alone, in build-kernel-cost/ (kept, so that a second run
# only rebuilds what changed). Both runs must render the same bytes: the script stops if their digests
# differ.
#
#   perf/kernel_hit_cost.sh                          the previous build against the working tree: the last
#                                                    commit if the tree has changes, else the one before it
#   perf/kernel_hit_cost.sh --base REV               another base revision
#   perf/kernel_hit_cost.sh --old CLI --new CLI      two builds already made
#   other options: --tile N (1980), --pairs N (15), --cpus LIST (10-14: processors that the machine's
#   other jobs leave alone), --jobs N (2 compile jobs)
#
# Identical runs of one tile swing by a quarter on a shared virtual machine: read the wall ratio as the
# median of many pairs, and the instructions as the measure of a change of a few per cent.
set -euo pipefail
cd "$(dirname "$0")/.."
base="" old="" new="" tile=1980 pairs=15 cpus=10-14 jobs=2
while [ $# -gt 0 ]; do
  case "$1" in
    --base) base=$2; shift 2 ;;
    --old) old=$2; shift 2 ;;
    --new) new=$2; shift 2 ;;
    --tile) tile=$2; shift 2 ;;
    --pairs) pairs=$2; shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    *) echo "kernel_hit_cost.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
if [[ -n "$old" && -z "$new" || -z "$old" && -n "$new" ]]; then
  echo "kernel_hit_cost.sh: --old and --new go together" >&2
  exit 2
fi
command -v valgrind >/dev/null || { echo "kernel_hit_cost.sh needs valgrind" >&2; exit 2; }

# pyrelite-cli of the tree in $1, built in $2: the kernel's files compile as in every build, and the
# tests, benchmarks and window, which the figures do not need, are left out.
build_cli() {
  # shellcheck source=../scripts/compiler-cache.sh
  source scripts/compiler-cache.sh
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DPYRELITE_BUILD_TESTS=OFF -DPYRELITE_BUILD_PERF=OFF \
    -DPYRELITE_BUILD_GUI=OFF "${compiler_launcher[@]}" >/dev/null
  cmake --build "$2" -j "$jobs" --target pyrelite-cli >/dev/null
}

if [ -z "$old" ]; then
  if [ -z "$base" ]; then
    if git diff --quiet HEAD --; then base=HEAD~1; else base=HEAD; fi
  fi
  sha=$(git rev-parse --verify "$base^{commit}")
  root=build-kernel-cost/base-$sha
  if [ ! -x "$root/build/bin/pyrelite-cli" ]; then
    rm -rf "$root"
    mkdir -p "$root/src"
    git archive "$sha" | tar -x -C "$root/src"
  fi
  echo "building $(git log -1 --format='%h %s' "$sha" | cut -c1-90) and the working tree" >&2
  build_cli "$root/src" "$root/build"
  build_cli . build-kernel-cost/tree
  old=$root/build/bin/pyrelite-cli new=build-kernel-cost/tree/bin/pyrelite-cli
fi
old=$(realpath "$old") new=$(realpath "$new")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Callgrind's whole-program profile of the tile, one line a function: "instructions<TAB>name".
profile() {
  (cd "$scratch" && taskset -c "$cpus" valgrind --tool=callgrind --callgrind-out-file="$scratch/$2.cg" \
    "$1" run --tiles "$tile" --threads 1 --json --no-history >"$scratch/$2.json" 2>/dev/null)
  callgrind_annotate --threshold=100 "$scratch/$2.cg" 2>/dev/null |
    sed -n 's/^ *\([0-9,]*\) ([ 0-9.]*%)  \(.*\)$/\1\t\2/p' | tr -d , >"$scratch/$2.ir"
}
profile "$old" old
profile "$new" new

echo "standard tile $tile, 1 worker, instructions under callgrind (whole program)"
python3 - "$scratch" <<'PY'
import json, re, sys
scratch = sys.argv[1]

def load(side):
    counts = {}
    for line in open(f"{scratch}/{side}.ir"):
        count, name = line.rstrip("\n").split("\t", 1)
        # "???:pyrelite::Sphere::hit(pyrelite::Ray const&, ...) const [/path/pyrelite-cli]": the name alone
        name = re.sub(r" \[[^]]*\]$", "", name)
        name = re.sub(r"^[^:]*:(?!:)", "", name, count=1)
        name = re.sub(r"\(.*", "", name)
        counts[name] = counts.get(name, 0) + int(count)
    return counts

old, new = load("old"), load("new")
digests = [json.loads(open(f"{scratch}/{side}.json").readline())["sha256"] for side in ("old", "new")]
total_old, total_new = old.pop("PROGRAM TOTALS"), new.pop("PROGRAM TOTALS")
# The functions that take at least 0.1 % of either side, the larger first.
names = sorted({n for n, c in old.items() if c * 1000 >= total_old} | {n for n, c in new.items() if c * 1000 >= total_new},
               key=lambda n: -max(old.get(n, 0), new.get(n, 0)))
print(f"{'function':<44} {'old':>15} {'new':>15}  change")
def row(name, a, b):
    change = f"{(b - a) / a * 100:+6.1f} %" if a else "   new"
    print(f"{name[:44]:<44} {a:>15,} {b:>15,}  {change}")
for n in names:
    row(n, old.get(n, 0), new.get(n, 0))
row("all (program totals)", total_old, total_new)
print(f"image sha256: old {digests[0][:16]}..., new {digests[1][:16]}...: {'same' if digests[0] == digests[1] else 'DIFFERENT'}")
if digests[0] != digests[1]:
    sys.exit(1)
PY
echo
perf/compare_builds.sh "$old" "$new" --pairs "$pairs" --threads 1 --tiles "$tile" --cpus "$cpus"
