#!/usr/bin/env bash
# Installs the Debian packages that Pyrelite builds, tests and runs with. Safe to run again: it only
# calls apt-get when something is missing.
# Usage: scripts/install-deps.sh [--windows] [--arm64]
#   --windows: also the MinGW-w64 cross compiler and Wine; --arm64: also the ARM64 cross compiler and
#   its emulator
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev libstb-dev
  libsystemd-dev dbus python3-dbusmock
  libimgui-dev libglfw3-dev libfontconfig-dev libgl-dev libvulkan-dev fonts-dejavu-core
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick libgl1-mesa-dri
)
for extra in "$@"; do
  case "$extra" in
    # The -posix compiler: the win32 thread model has no std::thread. GoogleTest is built from its
    # Debian sources for Windows; zip packs the programs.
    --windows) packages+=(g++-mingw-w64-x86-64-posix wine wine64 googletest zip) ;;
    # GoogleTest is built from its Debian sources for ARM64 too.
    --arm64) packages+=(g++-aarch64-linux-gnu qemu-user googletest) ;;
    *) echo "install-deps.sh: unknown option '$extra' (--windows, --arm64)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
echo "Installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
