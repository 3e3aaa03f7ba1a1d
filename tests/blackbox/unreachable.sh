#!/usr/bin/env bash
# unreachable.sh PROGRAM: started on a display that no X server holds, so
# that every connection is refused, the program says so and ends with status
# 1: no abort, no core dump.
set -euo pipefail
program=$1
source "$(dirname "$0")/../../scripts/lib/display.sh"
n=$(free_display 190 250)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
(cd "$work" && ulimit -c unlimited && DISPLAY=:$n exec "$program") >"$work/out" 2>&1 || status=$?
cat "$work/out"
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status on the refusing display :$n"; exit 1; }
grep -q "cannot be reached" "$work/out" || { echo "FAIL: no message that the window system cannot be reached"; exit 1; }
! ls "$work"/core* >/dev/null 2>&1 || { echo "FAIL: a core dump was left"; exit 1; }
echo "PASS: exit status 1 on :$n"
