#!/usr/bin/env bash
# wine-run.sh PROGRAM.exe [ARGS...]: runs a program of a Windows build under
# Wine, in a Wine prefix of its own inside that build tree, with Wine's CR
# line ends taken out of what it prints; exits with the program's status.
# wine-run.sh --boot DIR | --stop DIR: makes or updates the prefix of the
# build tree that holds DIR and keeps its Wine server running, or stops it.
# With ZHMI_I386_ROOT set to scripts/provision/i386-root.sh, as wine32-run.sh sets it,
# the Wine is the 32-bit one of that root, the build tree bound inside it.
set -uo pipefail

# The build tree is the nearest directory upwards with a CMakeCache.txt.
build_tree() {
  local dir
  dir=$(cd "$1" && pwd)
  until [ -f "$dir/CMakeCache.txt" ]; do
    [ "$dir" != / ] || { echo "wine-run.sh: $1 is not inside a build tree" >&2; exit 2; }
    dir=$(dirname "$dir")
  done
  echo "$dir"
}

# Sets the prefix, and the commands that run wine and wineserver, with the
# file whose date tells when Wine was last upgraded.
use_prefix() {
  local tree
  tree=$(build_tree "$1") || exit 2
  export WINEPREFIX="$tree/wine-prefix"
  local settings
  mapfile -t settings < <(grep -v '^#' "$(dirname "${BASH_SOURCE[0]}")/wine.env")
  export "${settings[@]}"
  if [ -n "${ZHMI_I386_ROOT:-}" ]; then
    wine=(bash "$ZHMI_I386_ROOT" run "$tree" wine)
    wineserver=(bash "$ZHMI_I386_ROOT" run "$tree" wineserver)
    wine_file=$(bash "$ZHMI_I386_ROOT" root)/usr/lib/wine/wine
  else
    wine=("$(command -v wine || echo /usr/lib/wine/wine64)")
    wineserver=(wineserver)
    wine_file=${wine[0]}
  fi
}

# Makes the prefix on first use, or brings it up to date after Wine was
# upgraded; a lock keeps runs that start together from making it twice.
boot() {
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "${wine[@]}" wineboot -i >/dev/null 2>&1
    elif [ "$WINEPREFIX/.update-timestamp" -ot "$wine_file" ]; then
      "${wine[@]}" wineboot -u >/dev/null 2>&1
    fi
  ) 9>"$WINEPREFIX.lock"
}

case "${1:-}" in
  --boot)
    use_prefix "$2"
    # A server that stays between the tests spares each its start-up; one
    # already running is used as it is.
    [ -z "${ZHMI_I386_ROOT:-}" ] || echo "32-bit Wine of the i386 root, $(bash "$ZHMI_I386_ROOT" mode)"
    "${wineserver[@]}" -p60 2>/dev/null || true
    boot
    "${wine[@]}" wineboot >/dev/null 2>&1
    ;;
  --stop)
    use_prefix "$2"
    "${wineserver[@]}" -k 2>/dev/null
    exit 0
    ;;
  *)
    use_prefix "$(dirname "$1")"
    [ -f "$WINEPREFIX/system.reg" ] || boot
    # The program's output goes through files, not pipes: the Wine server and
    # services it starts inherit them and would hold a pipe open long after.
    out=$(mktemp) err=$(mktemp)
    trap 'rm -f "$out" "$err"' EXIT
    # The program by its full path, which is the same inside the i386 root.
    program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    shift
    "${wine[@]}" "$program" "$@" >"$out" 2>"$err"
    status=$?
    tr -d '\r' <"$out"
    tr -d '\r' <"$err" >&2
    exit "$status"
    ;;
esac
