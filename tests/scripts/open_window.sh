#!/usr/bin/env bash
# open_window.sh: how run.sh opens the window, with a stand-in for the program
# that prints the Qt platform it was given. With DISPLAY, WAYLAND_DISPLAY or
# both the program is started and Qt left to choose; a QT_QPA_PLATFORM set is
# kept; with none of them run.sh stops with status 1, and the commands its message
# names in backquotes are the program or come from packages that run.sh's
# set-up installs, or that every Debian has.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/lib/open_window.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program=$work/zhmi
printf '#!/bin/sh\necho "platform=${QT_QPA_PLATFORM:-none}"\n' >"$program"
chmod +x "$program"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# opened VARIABLES...: what open_window does with only VARIABLES set.
opened() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" bash -c 'source "$0"; open_window "$1"' \
  "$root/scripts/lib/open_window.sh" "$program" 2>&1; }

while read -r expected variables; do
  # shellcheck disable=SC2086
  got=$(opened $variables)
  [ "$got" = "$expected" ] || fail "with $variables the program was started with '$got', not '$expected'"
done <<'CASES'
platform=none DISPLAY=:0
platform=none DISPLAY=:0 WAYLAND_DISPLAY=wayland-0
platform=none WAYLAND_DISPLAY=wayland-0
platform=offscreen QT_QPA_PLATFORM=offscreen
platform=xcb WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=xcb
platform=wayland DISPLAY=:0 QT_QPA_PLATFORM=wayland
CASES

message=$(opened)
status=$?
echo "$message"
[ "$status" -eq 1 ] || fail "with no display it ended with status $status, not 1"
grep -q "no display" <<<"$message" || fail "with no display it did not say so"
grep -qF "\`$program\`" <<<"$message" || fail "with no display it did not name the program"

# from_set_up COMMAND: COMMAND is the program, or a file of a package that
# run.sh's set-up installs or that Debian holds essential.
mapfile -t run_packages < <(bash "$root/scripts/provision/setup.sh" run --list)
from_set_up() {
  [ "$1" = "$program" ] && return 0
  local file package
  file=$(command -v "$1") || return 1
  package=$(dpkg-query -S "$file" "/bin/${file##*/}" 2>/dev/null | head -n 1 | cut -d: -f1)
  [ -n "$package" ] || return 1
  [ "$(dpkg-query -W -f='${Essential}' "$package")" = yes ] || printf '%s\n' "${run_packages[@]}" | grep -qxF "$package"
}
while read -r command; do
  [ -z "$command" ] || from_set_up "${command%% *}" || fail "with no display it named '$command', which run.sh's set-up does not bring"
done < <(grep -o '`[^`]*`' <<<"$message" | tr -d '`')
[ "$failed" -eq 0 ] && echo "PASS"
