#!/usr/bin/env bash
# Installs the Debian packages that Pyrelite builds, tests and runs with. Safe to run again: it only
# calls apt-get when something is missing.
# Usage: scripts/install-deps.sh [--run-only] [--windows] [--arm64] [--deb-src-entry]
#   --run-only: only what building the programs and running them needs (scripts/run.sh), not the
#     test tool chain (GoogleTest, Google Benchmark, clang, Xvfb, Chromium, Node.js, Ansible, ...);
#   --windows: also the MinGW-w64 cross compiler, Wine and a deb-src entry for Dear ImGui's sources;
#   --arm64: also the ARM64 cross compiler and its emulator;
#   --deb-src-entry: print the deb-src entry that --windows adds where apt has none, and change nothing
set -euo pipefail

windows=0
print_entry=0
run_only=0
# Building the window and the runner, and running them (Mesa's drivers draw the window where the
# machine has no other OpenGL).
packages=(
  cmake g++ make pkg-config ccache
  nlohmann-json3-dev libcli11-dev libstb-dev libboost-dev
  libsystemd-dev dbus
  libimgui-dev libglfw3-dev libfontconfig-dev libgl-dev libvulkan-dev fonts-dejavu-core pci.ids libgl1-mesa-dri
)
# The tests and the measurements under perf/.
test_packages=(
  libgtest-dev libbenchmark-dev python3-dbusmock
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils imagemagick
  ansible-core
  chromium
)
for extra in "$@"; do
  [ "$extra" = --run-only ] && run_only=1
done
if [ "$run_only" = 0 ]; then
  packages+=("${test_packages[@]}")
  # The report's browser test runs on Node.js with npm (axe-core). Many machines have a Node.js of
  # their own (NodeSource's package carries npm and conflicts with Debian's): Debian's is installed
  # only where there is no npm at all.
  if ! command -v npm >/dev/null 2>&1; then packages+=(nodejs npm); fi
fi
for extra in "$@"; do
  case "$extra" in
    --run-only) ;;
    # The -posix compiler: the win32 thread model has no std::thread. GoogleTest is built from its
    # Debian sources for Windows; zip packs the programs; dpkg-dev unpacks Dear ImGui's source
    # package (see below).
    --windows) packages+=(g++-mingw-w64-x86-64-posix wine wine64 googletest zip dpkg-dev); windows=1 ;;
    # GoogleTest is built from its Debian sources for ARM64 too.
    --arm64) packages+=(g++-aarch64-linux-gnu qemu-user googletest) ;;
    --deb-src-entry) print_entry=1 ;;
    *) echo "install-deps.sh: unknown option '$extra' (--run-only, --windows, --arm64, --deb-src-entry)" >&2; exit 2 ;;
  esac
done

# Tests point this at a folder of fixture files in place of the machine's /etc.
etc=${PYRELITE_TEST_ETC:-/etc}

# Dear ImGui's Win32 and Direct3D 11 back ends are not in any binary package, only in the source
# package `imgui`, which scripts/build-windows.sh fetches with `apt-get source`. That needs a deb-src
# entry for the Debian archive. It is made from the entry that already serves this release's main
# component (its address and its keyring), so that a machine that reaches Debian through a local
# mirror or a proxy fetches the sources the same way. Prints the entry in apt's deb822 form, or says
# in one line why it cannot and fails.
debian_src_entry() {
  local codename
  codename=$( (. "$etc/os-release" && echo "${VERSION_CODENAME:-}") 2>/dev/null || true)
  if [ -z "$codename" ]; then
    echo "install-deps.sh: cannot tell this Debian release's name from $etc/os-release" >&2
    return 1
  fi
  local files=() file
  for file in "$etc/apt/sources.list" "$etc"/apt/sources.list.d/*.list "$etc"/apt/sources.list.d/*.sources; do
    if [ -f "$file" ]; then files+=("$file"); fi
  done
  local entry=""
  if [ ${#files[@]} -gt 0 ]; then
    entry=$(LC_ALL=C awk -v codename="$codename" -f <(cat <<'AWK'
# Reads apt's sources in both forms: one-line entries ("deb [signed-by=K] URI SUITE COMPONENT...")
# in *.list files, and deb822 stanzas ("Types:", "URIs:", ...; blank lines between stanzas, "#"
# comments, continuation lines that begin with a blank) in *.sources files. An entry qualifies when
# it is enabled, of type deb or deb-src, lists this release's suite itself (not -updates or
# -security) and the main component. The first one signed by Debian's archive keyring, or by apt's
# trusted keys (no Signed-By), wins; failing that, the first one with a keyring of its own (a mirror
# re-signed locally). Prints "URI", then "Signed-By: ..." lines as apt wrote them, if any.
function has_word(list, word,    n, i, words) {
  n = split(list, words, /[ \t]+/)
  for (i = 1; i <= n; ++i) if (words[i] == word) return 1
  return 0
}
function first_word(text,    words) {
  split(text, words, /[ \t]+/)
  return words[1]
}
function trim(text) {
  sub(/^[ \t]+/, "", text)
  sub(/[ \t]+$/, "", text)
  return text
}
function consider(types, uri, suites, components, signed_by, enabled) {
  if (tolower(enabled) == "no") return
  if (!has_word(types, "deb") && !has_word(types, "deb-src")) return
  if (uri == "" || !has_word(suites, codename) || !has_word(components, "main")) return
  if (signed_by == "" || signed_by ~ /^\/[^ \t\n]*debian-archive-keyring[^ \t\n]*$/) {
    if (debian_uri == "") { debian_uri = uri; debian_key = signed_by }
  } else if (other_uri == "") {
    other_uri = uri; other_key = signed_by
  }
}
function end_stanza() {
  if (in_stanza) consider(field["types"], first_word(field["uris"]), field["suites"], field["components"],
                          field["signed-by"], field["enabled"])
  delete field
  in_stanza = 0
  last_key = ""
}
FNR == 1 { end_stanza() }
{ sub(/\r$/, "") }
FILENAME ~ /\.sources$/ {
  if ($0 ~ /^#/) next
  if ($0 ~ /^[ \t]*$/) { end_stanza(); next }
  if ($0 ~ /^[ \t]/) {  # a continuation of the last field (an inline key)
    if (last_key != "") field[last_key] = field[last_key] "\n" $0
    next
  }
  colon = index($0, ":")
  if (colon == 0) next
  last_key = tolower(trim(substr($0, 1, colon - 1)))
  field[last_key] = trim(substr($0, colon + 1))
  in_stanza = 1
  next
}
{
  line = $0
  sub(/#.*/, "", line)
  line = trim(line)
  if (line == "") next
  type = first_word(line)
  rest = trim(substr(line, length(type) + 1))
  signed_by = ""
  if (substr(rest, 1, 1) == "[") {
    close_at = index(rest, "]")
    if (close_at == 0) next
    n = split(substr(rest, 2, close_at - 2), options, /[ \t]+/)
    for (i = 1; i <= n; ++i) {
      if (tolower(substr(options[i], 1, 10)) == "signed-by=") signed_by = substr(options[i], 11)
    }
    rest = trim(substr(rest, close_at + 1))
  }
  count = split(rest, words, /[ \t]+/)
  if (count < 3) next
  components = ""
  for (i = 3; i <= count; ++i) components = components " " words[i]
  consider(type, words[1], words[2], components, signed_by, "")
}
END {
  end_stanza()
  if (debian_uri != "") { uri = debian_uri; key = debian_key } else { uri = other_uri; key = other_key }
  if (uri == "") exit
  print "Types: deb-src"
  print "URIs: " uri
  print "Suites: " codename
  print "Components: main"
  if (key ~ /^\n/) print "Signed-By:" key  # an inline key starts on the next line
  else if (key != "") print "Signed-By: " key
}
AWK
) "${files[@]}")
  fi
  if [ -z "$entry" ]; then
    echo "install-deps.sh: no apt source in $etc/apt serves Debian's $codename main component, so there is no address to fetch Dear ImGui's sources from; add one, or a deb-src entry for it, and run this again" >&2
    return 1
  fi
  printf '%s\n' "$entry"
}

if [ "$print_entry" = 1 ]; then
  debian_src_entry || exit 1
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
updated=0

# A machine without a deb-src entry for Debian gets one in a file of its own, so that the system's
# sources stay as they are.
if [ "$windows" = 1 ] && ! apt-cache showsrc imgui >/dev/null 2>&1; then
  entry=$(debian_src_entry) || exit 1
  target="$etc/apt/sources.list.d/pyrelite-debian-src.sources"
  echo "Adding Debian's source packages to apt's sources: $target" >&2
  printf '%s\n' "$entry" | "${sudo[@]}" tee "$target" >/dev/null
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
