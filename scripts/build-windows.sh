#!/usr/bin/env bash
# Cross-builds the Windows programs on Debian with MinGW-w64 (statically linked: no DLL beyond
# Windows' own) and packs dist/pyrelite-<version>-windows-x64.zip: the programs, the README and the
# licences of the libraries built into them.
# Usage: scripts/build-windows.sh [--tests]
#   --tests  also builds the test programs (scripts/test.sh runs them under Wine).
# Every program the build makes in bin/ goes into the zip, so a window target joins it by itself.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --windows
. scripts/compiler-cache.sh

build_dir=build-windows
with_tests=OFF
[ "${1:-}" = --tests ] && with_tests=ON

# Dear ImGui's Win32 and Direct3D 11 back ends exist only in Debian's source package `imgui`: the one
# of the Linux build's libimgui-dev, unpacked once into the build folder, never into the source tree.
imgui_version=$(dpkg-query -W -f='${source:Version}' libimgui-dev)
imgui_dir=$PWD/$build_dir/imgui-source/imgui
if [ "$(cat "$imgui_dir/.debian-version" 2>/dev/null)" != "$imgui_version" ]; then
  echo "Fetching Debian's imgui $imgui_version sources" >&2
  rm -rf "$build_dir/imgui-source"
  mkdir -p "$build_dir/imgui-source/download"
  (cd "$build_dir/imgui-source/download" && apt-get source -qq "imgui=$imgui_version" >/dev/null 2>&1) || {
    echo "build-windows.sh: 'apt-get source imgui=$imgui_version' failed; scripts/install-deps.sh --windows adds the deb-src entry it needs" >&2
    exit 1
  }
  mv "$build_dir"/imgui-source/download/imgui-*/ "$imgui_dir"
  rm -rf "$build_dir/imgui-source/download"
  echo "$imgui_version" > "$imgui_dir/.debian-version"
fi

cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DPYRELITE_BUILD_PERF=OFF -DPYRELITE_BUILD_TESTS="$with_tests" -DPYRELITE_BUILD_GUI=ON \
  -DPYRELITE_IMGUI_SOURCE_DIR="$imgui_dir" "${compiler_launcher[@]}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

version=$(sed -n 's/^project(Pyrelite VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=pyrelite-$version-windows-x64
stage=$build_dir/dist/$name
rm -rf "$build_dir/dist"
mkdir -p "$stage" dist
cp "$build_dir"/bin/*.exe README.md "$stage/"
x86_64-w64-mingw32-strip "$stage"/*.exe

# The licences of what is linked into the programs, from the Debian packages they were built from.
{
  echo "Pyrelite's Windows programs are statically linked with the libraries below. Their licences"
  echo "follow, as the Debian packages that supplied them state them."
  echo
  echo "- GCC runtime and libstdc++: GPL 3 with the GCC Runtime Library Exception"
  echo "- MinGW-w64 runtime and winpthreads: ZPL 2.1, MIT and public domain"
  echo "- nlohmann/json: MIT"
  echo "- CLI11: BSD 3-Clause"
  echo "- stb_image_write, stb_truetype, stb_rect_pack: MIT or public domain"
  echo "- Boost.Math (header-only): Boost Software License 1.0"
  echo "- Dear ImGui with its Win32 and Direct3D 11 back ends: MIT (Expat)"
  for package in gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev nlohmann-json3-dev libcli11-dev libstb-dev libboost1.74-dev; do
    printf '\n\n==== %s ====\n\n' "$package"
    cat "/usr/share/doc/$package/copyright"
  done
  printf '\n\n==== %s ====\n\n' "imgui (source package $imgui_version)"
  cat "$imgui_dir/debian/copyright"
} > "$stage/THIRD-PARTY-LICENSES.txt"

rm -f "dist/$name.zip"
(cd "$build_dir/dist" && zip -qr -X "../../dist/$name.zip" "$name")
echo "dist/$name.zip:" >&2
unzip -l "dist/$name.zip" >&2
