#!/usr/bin/env bash
# valgrind.sh PROGRAM: runs the program under valgrind's memcheck (start,
# a click, some ticks of the animation, SIGTERM) and fails on any memory
# error or definite leak. Leaks of the Qt, X and font libraries themselves are
# suppressed in valgrind.supp.
set -euo pipefail
program=$1
source "$(dirname "$0")/../support/window.sh"
need_display
command -v valgrind >/dev/null || lacking valgrind
title=$fact_caption
log=$(mktemp)
pid=
trap 'rm -f "$log"; [ -z "$pid" ] || kill -KILL $pid 2>/dev/null || true' EXIT

# The first phase grows the button from its home's top left corner.
grown() { [[ $(button) =~ ^([0-9]+)x[0-9]+\+$fact_home_left\+$fact_home_top$ ]] && [ "${BASH_REMATCH[1]}" -ge 100 ]; }

valgrind --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite \
  --child-silent-after-fork=yes --error-exitcode=99 --suppressions="$(dirname "$0")/valgrind.supp" --log-file="$log" "$program" &
pid=$!
wait_for 120 found_window || { echo "FAIL: no window titled '$title' shown in 120 s: $(seen_windows)"; cat "$log"; exit 1; }
click_box "$wid" "$home_box"
wait_for 60 grown || { echo "FAIL: the button did not grow after a click: $(button || echo "no screenshot of it; $(seen_windows)")"; exit 1; }
kill -TERM $pid
wait_for 120 ended || { echo "FAIL: still running 120 s after SIGTERM"; exit 1; }
status=0
wait $pid || status=$?
pid=
grep -E 'ERROR SUMMARY|definitely lost' "$log" || true
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; cat "$log"; exit 1; }
echo PASS
