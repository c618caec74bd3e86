# The compiler cache (Debian's ccache) for every CMake build the scripts make: sourced by
# scripts/test.sh and the build scripts, from the repository's root. Compiling is most of the time
# the tests take, and the tree is compiled six ways (Release, two sanitizers, Windows, ARM64, the
# fuzzer), so a second run compiles only what changed.
#
# The cache lives outside the source tree, so that a fresh clone in another folder (as CI makes for
# every run) finds what the last one compiled: /var/cache/pyrelite/ccache for root, else
# ${XDG_CACHE_HOME:-~/.cache}/pyrelite-ccache; PYRELITE_CCACHE_DIR or CCACHE_DIR choose another.
# Paths under the clone are hashed relative to it (base_dir, and no hash of the working folder), so
# a new clone path still hits, -g builds included.
#
# Sets compiler_launcher: the CMake options to configure a build with (empty launchers when ccache
# is missing or its folder cannot be written, so that a build configured with it earlier builds
# without it). Defines compiler_cache_counts, which prints "hits misses" of the cache so far.

compiler_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=)
compiler_cache_counts() { echo "0 0"; }

if [ -n "${PYRELITE_CCACHE_DIR:-}" ]; then
  pyrelite_ccache_dir=$PYRELITE_CCACHE_DIR
  : "${CCACHE_MAXSIZE:=5G}"
elif [ -n "${CCACHE_DIR:-}" ]; then
  pyrelite_ccache_dir=$CCACHE_DIR  # the user's own cache, with its own size limit
else
  if [ "$(id -u)" -eq 0 ]; then
    pyrelite_ccache_dir=/var/cache/pyrelite/ccache
  else
    pyrelite_ccache_dir=${XDG_CACHE_HOME:-$HOME/.cache}/pyrelite-ccache
  fi
  : "${CCACHE_MAXSIZE:=5G}"
fi

if ! command -v ccache >/dev/null 2>&1; then
  echo "ccache is not installed: building without the compiler cache" >&2
elif ! mkdir -p "$pyrelite_ccache_dir" 2>/dev/null || [ ! -w "$pyrelite_ccache_dir" ] ||
  ! CCACHE_DIR=$pyrelite_ccache_dir ccache --print-stats >/dev/null 2>&1; then
  echo "The compiler cache folder $pyrelite_ccache_dir cannot be used: building without the compiler cache" >&2
else
  export CCACHE_DIR=$pyrelite_ccache_dir CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
  [ -z "${CCACHE_MAXSIZE:-}" ] || export CCACHE_MAXSIZE
  compiler_launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  compiler_cache_counts() {
    ccache --print-stats 2>/dev/null | awk -F '\t' '
      $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
      $1 == "cache_miss" { misses += $2 }
      END { print hits + 0, misses + 0 }'
  }
fi
unset pyrelite_ccache_dir
