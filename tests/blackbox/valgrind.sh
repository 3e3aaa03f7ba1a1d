#!/usr/bin/env bash
# valgrind.sh PROGRAM: runs the program under valgrind's memcheck (start,
# a click, some ticks of the animation, SIGTERM) and fails on any memory
# error or definite leak. Leaks of the Qt, X and font libraries themselves are
# suppressed in valgrind.supp.
set -euo pipefail
program=$1
# Memcheck slows the program: on a machine loaded with other tests its
# window came in 10 s, a click's growth in 5 s; three times every limit
# leaves each wait six times what it took or more.
export ZHMI_LIMIT_FACTOR=3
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
wait_for WINDOW_S found_window || { echo "FAIL: no window titled '$title' shown: $(seen_windows)"; cat "$log"; exit 1; }
timeout "$CALL_S" xdotool mousemove --window "$wid" $((fact_home_left + fact_home_side / 2)) $((fact_home_top + fact_home_side / 2)) click 1
wait_for CLICK_S grown || { echo "FAIL: the button did not grow after a click: $(button || echo "no screenshot of it; $(seen_windows)")"; exit 1; }
kill -TERM $pid
wait_for END_S ended || { echo "FAIL: still running after SIGTERM"; exit 1; }
status=0
wait $pid || status=$?
pid=
grep -E 'ERROR SUMMARY|definitely lost' "$log" || true
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; cat "$log"; exit 1; }
echo PASS
