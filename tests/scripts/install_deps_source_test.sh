#!/usr/bin/env bash
# The deb-src entry that install-deps.sh adds for Dear ImGui's sources takes its address and keyring
# from the machine's own apt sources. Each case is a small /etc (os-release and apt's sources) in a
# scratch folder, handed to the script in place of the machine's; the machine's apt is not touched.
# Usage: install_deps_source_test.sh path/to/install-deps.sh
set -euo pipefail
script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

status=0
case_number=0
etc=""

# new_case NAME: an empty /etc for a Debian 12 machine.
new_case() {
  case_number=$((case_number + 1))
  etc="$scratch/$case_number-$1"
  mkdir -p "$etc/apt/sources.list.d"
  printf '%s\n' 'PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"' 'VERSION_CODENAME=bookworm' >"$etc/os-release"
}

# expect_entry NAME EXPECTED: the script prints EXPECTED and succeeds.
expect_entry() {
  local name=$1 expected=$2 said
  if ! said=$(PYRELITE_TEST_ETC="$etc" "$script" --deb-src-entry 2>"$scratch/err"); then
    printf 'FAIL: %s: failed: %s\n' "$name" "$(cat "$scratch/err")" >&2
    status=1
  elif [ "$said" != "$expected" ]; then
    printf 'FAIL: %s\n--- said:\n%s\n--- expected:\n%s\n' "$name" "$said" "$expected" >&2
    status=1
  fi
}

# expect_refusal NAME PATTERN: the script prints nothing, one line on standard error matching
# PATTERN, and exits 1.
expect_refusal() {
  local name=$1 pattern=$2 said code=0
  said=$(PYRELITE_TEST_ETC="$etc" "$script" --deb-src-entry 2>"$scratch/err") || code=$?
  if [ "$code" != 1 ] || [ -n "$said" ] || [ "$(wc -l <"$scratch/err")" != 1 ] || ! grep -q -- "$pattern" "$scratch/err"; then
    printf 'FAIL: %s: exit %s, said "%s", error "%s"\n' "$name" "$code" "$said" "$(cat "$scratch/err")" >&2
    status=1
  fi
}

# Debian 12's own layout: deb822 stanzas with comments inside; the security and updates suites and
# a disabled stanza do not count.
new_case deb822
cat >"$etc/apt/sources.list.d/debian.sources" <<'SOURCES'
Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://old-mirror.example/debian
Suites: bookworm
Components: main
Enabled: no

# The archive itself
Types: deb
# http://snapshot.debian.org/archive/debian/20250520T000000Z
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
expect_entry deb822 "Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"

# The one-line format with options, after a comment, a disabled line and an installation disc.
new_case one-line
cat >"$etc/apt/sources.list" <<'SOURCES'
# deb http://commented.example/debian bookworm main
deb cdrom:[Debian GNU/Linux 12.0.0 _Bookworm_ - Official amd64 DVD Binary-1]/ bookworm main
deb http://security.debian.org/debian-security bookworm-security main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] https://deb.debian.org/debian bookworm main non-free-firmware
SOURCES
expect_entry one-line "Types: deb-src
URIs: https://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"

# A local proxy, listed after another vendor's repository that also names "bookworm main" but is
# signed by that vendor's key: Debian's keyring decides.
new_case mirror
printf '%s\n' 'deb [signed-by=/usr/share/keyrings/vendor.gpg] https://packages.vendor.example/debian/12/prod bookworm main' \
  >"$etc/apt/sources.list.d/00-vendor.list"
printf '%s\n' 'deb http://apt-cache.lan:3142/deb.debian.org/debian bookworm main' >"$etc/apt/sources.list.d/mirror.list"
expect_entry mirror "Types: deb-src
URIs: http://apt-cache.lan:3142/deb.debian.org/debian
Suites: bookworm
Components: main"

# A mirror signed with a key of its own, given inline (continuation lines, kept as written).
new_case own-key
cat >"$etc/apt/sources.list.d/local.sources" <<'SOURCES'
Types: deb
URIs: file:/srv/mirror/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZabcdefghij
 -----END PGP PUBLIC KEY BLOCK-----
SOURCES
expect_entry own-key "Types: deb-src
URIs: file:/srv/mirror/debian
Suites: bookworm
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZabcdefghij
 -----END PGP PUBLIC KEY BLOCK-----"

# Nothing serves this release's main component: other suites, other components, another release.
new_case no-debian
printf '%s\n' 'deb http://deb.debian.org/debian bookworm-updates main' \
  'deb [signed-by=/etc/apt/keyrings/docker.gpg] https://download.docker.com/linux/debian bookworm stable' \
  'deb http://deb.debian.org/debian bullseye main' >"$etc/apt/sources.list"
expect_refusal no-debian "no apt source in $etc/apt serves Debian's bookworm main component"

new_case no-sources
expect_refusal no-sources "no apt source"

new_case no-release-name
printf '%s\n' 'PRETTY_NAME="Something"' >"$etc/os-release"
printf '%s\n' 'deb http://deb.debian.org/debian bookworm main' >"$etc/apt/sources.list"
expect_refusal no-release-name "cannot tell this Debian release's name"

exit $status
