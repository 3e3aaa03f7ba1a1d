#!/usr/bin/env bash
# blackbox.sh TITLE COMMAND...: starts the program as a user would, on the X
# display in DISPLAY, and checks the button's bounds in screenshots of the
# window whose title matches TITLE: idle at home, growing after a click,
# home again after another click.
set -euo pipefail
title=$1
shift
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit 77; }

"$@" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT

source "$(dirname "$0")/window.sh"

found_window() { wid=$(own_window "$pid" "$title") && [ -n "$wid" ]; }
# The bounding box of what differs from the window's background: the button.
button() { button_box "$wid" 3%; }
button_is() { [ "$(button)" = "$1" ]; }
button_grown() {
  local b
  b=$(button)
  [[ $b =~ ^([0-9]+)x([0-9]+)\+5\+5$ ]] && [ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] && [ "${BASH_REMATCH[1]}" -gt 50 ]
}
fail() { echo "FAIL: $*; the button is at $(button)"; exit 1; }

wait_for 60 found_window || { echo "FAIL: no window titled '$title'"; exit 1; }
wait_for 10 button_is 50x50+5+5 || fail "the idle button is not at 5,5 50x50"
sleep 0.3
button_is 50x50+5+5 || fail "the button moved before any click"

xdotool mousemove --window "$wid" 30 30 click 1
wait_for 10 button_grown || fail "the button did not grow after a click"
echo "growing: $(button)"

xdotool mousemove --window "$wid" 60 60 click 1
wait_for 10 button_is 50x50+5+5 || fail "a second click did not bring the button home"
sleep 0.3
button_is 50x50+5+5 || fail "the button moved after the stop"
kill -0 "$pid" || { echo "FAIL: the program ended"; exit 1; }
echo "PASS"
