#!/usr/bin/env bash
# Checks the README's Ansible recipe of "Benchmarking many machines" for real: its commands, read from
# the README itself, run against an inventory of three machines that are all this one (Ansible's local
# connection), then `compare` reads the lines they fetched. Three changes make that possible here, and
# only these: the built runner stands for the installed `pyrelite-cli`; a small custom image (64 x 36, 2
# samples, depth 4) stands for the benchmark, so that the check takes seconds; and as the three machines
# share this machine's /tmp, each writes under a folder of its own named after it. The machines run one at
# a time (ANSIBLE_FORKS=1), as the README advises for machines that share hardware.
# Usage: scripts/fleet-recipe.sh [BUILD_DIR]     (default: build; needs Debian's ansible-core)
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "fleet-recipe.sh: $*" >&2
  exit 1
}

build=${1:-build}
[ -x "$build/bin/pyrelite-cli" ] || fail "no runner at $build/bin/pyrelite-cli: build it first"
cli=$(realpath "$build/bin/pyrelite-cli")
command -v ansible >/dev/null || fail "ansible is missing: scripts/install-deps.sh installs it"

# The README's block of Ansible commands, as a user would copy it.
recipe=$(awk '/^With an Ansible ad-hoc command/ { found = 1 }
              found && /^```sh$/ { inside = 1; next }
              inside && /^```$/ { exit }
              inside { print }' README.md)
[ "$(grep -c '^ansible ' <<<"$recipe")" -ge 2 ] || fail "the README's Ansible commands were not found"
grep -q '^pyrelite-cli compare ' <<<"$recipe" || fail "the README's Ansible recipe has no compare command"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
machines=(node01 node02 node03)
{
  echo "[fleet]"
  printf '%s\n' "${machines[@]}"
} >"$work/inventory"
cat >>"$work/inventory" <<EOF

[fleet:vars]
ansible_connection=local
ansible_python_interpreter=$(command -v python3)
EOF
for machine in "${machines[@]}"; do mkdir -p "$work/machines/$machine/tmp"; done

# The changes named above, and nothing else.
small_run='run --both --json --width 64 --height 36 --samples 2 --depth 4'
grep -q 'run --both --json' <<<"$recipe" || fail "the README's run command changed: update this script"
commands=$(sed -e "s|pyrelite-cli run --both --json|$cli $small_run|" \
               -e "/^ansible /s|/tmp/pyrelite.jsonl|$work/machines/{{ inventory_hostname }}/tmp/pyrelite.jsonl|g" \
               -e "/^pyrelite-cli compare /s|/tmp/pyrelite.jsonl|$work/machines/*/tmp/pyrelite.jsonl|g" \
               -e "s|^pyrelite-cli compare |$cli compare |" <<<"$recipe")

echo "== The README's commands, as run here:"
printf '%s\n' "$commands"
started=$SECONDS
(
  cd "$work"
  export ANSIBLE_INVENTORY="$work/inventory" ANSIBLE_HOME="$work/ansible" ANSIBLE_LOCAL_TEMP="$work/ansible/tmp" \
    ANSIBLE_REMOTE_TEMP="$work/ansible/remote" \
    ANSIBLE_INVENTORY_UNPARSED_FAILED=1 ANSIBLE_FORKS=1 ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_DEPRECATION_WARNINGS=0
  bash -euo pipefail -c "$commands"
) || fail "the README's recipe failed"

# Each machine's two runs arrived, and compare read them all.
for machine in "${machines[@]}"; do
  fetched=$(find "$work/results/$machine" -name pyrelite.jsonl)
  [ -n "$fetched" ] || fail "nothing was fetched from $machine"
  [ "$(grep -c '"type":' "$fetched")" -eq 2 ] || fail "$machine's file does not hold its two runs: $fetched"
done
csv="$work/fleet.csv"
[ -s "$csv" ] || fail "compare wrote no fleet.csv"
rows=$(grep -c ',a custom configuration,' "$csv" || true)
[ "$rows" -eq 6 ] || fail "fleet.csv lists $rows runs, not the 6 of three machines: $(cat "$csv")"
echo "== compare of what the three machines produced:"
"$cli" compare "$work"/results/*/"$work"/machines/*/tmp/pyrelite.jsonl
echo "== The README's Ansible recipe works: 3 machines, 6 runs, in $((SECONDS - started)) s"
