#!/usr/bin/env bash
# The ARM64 build, tested on this machine under user-mode emulation (qemu-aarch64): the cross-build
# and its package (scripts/build-arm64.sh), the kernel's golden tests and the unit tests that do not
# depend on the machine, the packaged runner's `info`, and a small image whose digest must equal the
# one this machine's own build computes. Emulation is 30 to 40 times slower than this machine, so
# only small work runs under it: the stress and scaling cases, which render dozens of the standard
# image's tiles that the golden tests check already, run natively only (SKIP_EMULATED in
# tests/CMakeLists.txt). Called by scripts/test.sh; runs on its own as well.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --arm64
. scripts/compiler-cache.sh
jobs=$(nproc)

scripts/build-arm64.sh
cmake --build build-arm64 -j "$jobs"  # the test programs, in the same statically linked build
ctest --test-dir build-arm64 --output-on-failure -j "$jobs"

version=$(sed -n 's/^project(Pyrelite VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
tar -C "$unpacked" -xzf "dist/pyrelite-$version-linux-arm64.tar.gz"
arm_cli="$unpacked/pyrelite-$version-linux-arm64/pyrelite-cli"

info=$(qemu-aarch64 "$arm_cli" info)
printf '%s\n' "$info"
for row in CPU Cores RAM OS; do
  grep -q "^$row " <<<"$info" || { echo "test-arm64.sh: no $row row in 'info'" >&2; exit 1; }
done
# Under the emulator the runner knows it runs translated on this x86-64 machine.
grep -q "^Emulated  *yes: an ARM64 program on an x86-64 processor$" <<<"$info" ||
  { echo "test-arm64.sh: 'info' under the emulator does not say it is emulated" >&2; exit 1; }

# This machine's digest of the same small image, from the Release build that scripts/test.sh made.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${compiler_launcher[@]}" >/dev/null
cmake --build build -j "$jobs" --target pyrelite-cli
small=(run --width 160 --height 90 --samples 8 --no-history --json)
digest_of() { sed -n 's/.*"sha256":"\([0-9a-f]*\)".*/\1/p'; }
native=$(build/bin/pyrelite-cli "${small[@]}" 2>/dev/null | digest_of)
emulated=$(qemu-aarch64 "$arm_cli" "${small[@]}" | digest_of)
echo "160 x 90, 8 samples: x86-64 $native, ARM64 $emulated"
if [ -z "$native" ] || [ "$native" != "$emulated" ]; then
  echo "test-arm64.sh: the ARM64 build computes a different image" >&2
  exit 1
fi

# One tile of the standard image under the emulator: verified against the reference like any run, but
# its time is the emulator's, so it says so and has no score; the native build says it is not emulated.
spot=(run --single --tiles 0 --no-history --json)
emulated_line=$(qemu-aarch64 "$arm_cli" "${spot[@]}" 2>"$unpacked/spot.err")
printf '%s\n' "$emulated_line"
for member in '"emulated":true' '"score":null' '"verified":true'; do
  grep -qF "$member" <<<"$emulated_line" ||
    { echo "test-arm64.sh: the emulated spot check lacks $member" >&2; exit 1; }
done
grep -qF "emulated on an x86-64 processor: the time measures the emulator, not this machine" "$unpacked/spot.err" ||
  { echo "test-arm64.sh: the emulated spot check does not say why it has no score" >&2; exit 1; }
# compare, on the native runner, sets that line apart as emulated and flags it.
compared=$(build/bin/pyrelite-cli compare - <<<"$emulated_line")
grep -qF "emulated: the time measures the emulator, not this machine" <<<"$compared" &&
  grep -qF "EMULATED" <<<"$compared" ||
  { printf '%s\n' "$compared" >&2; echo "test-arm64.sh: compare does not set the emulated run apart" >&2; exit 1; }
build/bin/pyrelite-cli "${small[@]}" 2>/dev/null | grep -qF '"emulated":false' ||
  { echo "test-arm64.sh: the native runner does not say it runs natively" >&2; exit 1; }
