#!/usr/bin/env bash
# Cross-builds the headless runner for 64-bit ARM Linux with Debian's cross compiler and packs
# dist/pyrelite-<version>-linux-arm64.tar.gz: pyrelite-cli, linked statically so that it runs on any
# ARM64 Linux whatever its C library, the README and the licences of the libraries linked into it.
# Usage: scripts/build-arm64.sh     (from anywhere; installs missing Debian packages first)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --arm64
. scripts/compiler-cache.sh

build=build-arm64
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=Release \
  -DPYRELITE_STATIC=ON -DPYRELITE_BUILD_GUI=OFF -DPYRELITE_BUILD_PERF=OFF "${compiler_launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target pyrelite-cli

version=$(sed -n 's/^project(Pyrelite VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="pyrelite-$version-linux-arm64"
stage="$build/package/$name"
rm -rf "$build/package"
mkdir -p "$stage" dist
aarch64-linux-gnu-strip -o "$stage/pyrelite-cli" "$build/bin/pyrelite-cli"
cp README.md "$stage/"

# The licences of what is linked into the program, from the Debian packages that supplied it.
{
  echo "Pyrelite's ARM64 runner is statically linked with the libraries below. Their licences follow,"
  echo "as the Debian packages that supplied them state them. The program's source, from which it can be"
  echo "rebuilt and relinked, is Pyrelite's repository."
  echo
  echo "- GNU C library: LGPL 2.1 or later"
  echo "- GCC runtime and libstdc++: GPL 3 with the GCC Runtime Library Exception"
  echo "- nlohmann/json: MIT"
  echo "- CLI11: BSD 3-Clause"
  echo "- stb_image_write: MIT or public domain"
  echo "- Boost.Math (header-only): Boost Software License 1.0"
  for package in libc6-arm64-cross libstdc++6-arm64-cross nlohmann-json3-dev libcli11-dev libstb-dev libboost1.74-dev; do
    printf '\n\n==== %s ====\n\n' "$package"
    cat "/usr/share/doc/$package/copyright"
  done
} > "$stage/THIRD-PARTY-LICENSES.txt"

# What is shipped must be an ARM64 program that needs no loader or library of the machine.
headers=$(aarch64-linux-gnu-readelf --file-header --program-headers "$stage/pyrelite-cli")
if ! grep -q 'Machine:.*AArch64' <<<"$headers" || grep -q 'INTERP' <<<"$headers"; then
  echo "build-arm64.sh: $build/bin/pyrelite-cli is not a static ARM64 executable" >&2
  exit 1
fi
if command -v qemu-aarch64 >/dev/null; then
  qemu-aarch64 "$stage/pyrelite-cli" --version >/dev/null
fi

tar -C "$build/package" --sort=name --owner=0 --group=0 --numeric-owner -czf "dist/$name.tar.gz" "$name"
echo "dist/$name.tar.gz"
