#!/usr/bin/env bash
# Installs the Debian packages that Pyrelite builds, tests and runs with. Safe to run again: it only
# calls apt-get when something is missing.
# Usage: scripts/install-deps.sh [--windows] [--arm64]
#   --windows: also the MinGW-w64 cross compiler, Wine and a deb-src entry for Dear ImGui's sources;
#   --arm64: also the ARM64 cross compiler and its emulator
set -euo pipefail

windows=0
packages=(
  cmake g++ make pkg-config
  libgtest-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev libstb-dev
  libsystemd-dev dbus python3-dbusmock
  libimgui-dev libglfw3-dev libfontconfig-dev libgl-dev libvulkan-dev fonts-dejavu-core pci.ids
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick libgl1-mesa-dri
)
for extra in "$@"; do
  case "$extra" in
    # The -posix compiler: the win32 thread model has no std::thread. GoogleTest is built from its
    # Debian sources for Windows; zip packs the programs; dpkg-dev unpacks Dear ImGui's source
    # package (see below).
    --windows) packages+=(g++-mingw-w64-x86-64-posix wine wine64 googletest zip dpkg-dev); windows=1 ;;
    # GoogleTest is built from its Debian sources for ARM64 too.
    --arm64) packages+=(g++-aarch64-linux-gnu qemu-user googletest) ;;
    *) echo "install-deps.sh: unknown option '$extra' (--windows, --arm64)" >&2; exit 2 ;;
  esac
done

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
updated=0

# Dear ImGui's Win32 and Direct3D 11 back ends are not in any binary package, only in the source
# package `imgui`, which scripts/build-windows.sh fetches with `apt-get source`. That needs a deb-src
# entry for the Debian archive; a machine without one gets it in a file of its own, so that the
# system's sources stay as they are.
if [ "$windows" = 1 ] && ! apt-cache showsrc imgui >/dev/null 2>&1; then
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [ -z "$codename" ]; then
    echo "install-deps.sh: cannot tell this Debian release's name from /etc/os-release" >&2
    exit 1
  fi
  echo "Adding Debian's source packages ($codename) to apt's sources: /etc/apt/sources.list.d/pyrelite-debian-src.sources" >&2
  printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' "Suites: $codename" 'Components: main' \
    'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' |
    "${sudo[@]}" tee /etc/apt/sources.list.d/pyrelite-debian-src.sources >/dev/null
  "${sudo[@]}" apt-get update -qq
  updated=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
[ "$updated" = 1 ] || "${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
