#!/usr/bin/env bash
# nodisplay.sh PROGRAM: started with no display named at all, the program says
# there is no display and ends with status 1.
set -uo pipefail
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" 2>&1)
status=$?
echo "$out"
[ "$status" -eq 1 ] || { echo "FAIL: the program ended with status $status, not 1"; exit 1; }
grep -q "no display" <<<"$out" || { echo "FAIL: the program did not say there is no display"; exit 1; }
echo PASS
