#!/usr/bin/env bash
# blackbox.sh WINE-RUN EXE: starts the Windows program under Wine on the X
# display in DISPLAY, as a user would, and checks the button's bounds in
# screenshots of its window: idle at home, growing after a click, home again
# after another click; then closes the window and expects the program to end.
set -uo pipefail
wine_run=$1
exe=$2
[ -n "${DISPLAY:-}" ] || { echo "SKIP: no X display in DISPLAY"; exit 77; }
title="Задание с сайта"

"$wine_run" "$exe" >/dev/null 2>&1 &
pid=$!
trap 'end_family $pid' EXIT

source "$(dirname "$0")/../window.sh"

found_window() { wid=$(own_window "$pid" "$title") && [ -n "$wid" ]; }
# The bounding box, WxH+X+Y, of what differs from the window's corner colour.
button() { button_box "$wid" 10%; }
# button_near W X Y: a square of side W (one pixel either way, for the border) at X,Y.
button_near() {
  local b
  b=$(button)
  [[ $b =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  local w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  [ "$w" = "$h" ] && [ $((w - $1)) -ge -1 ] && [ $((w - $1)) -le 1 ] &&
    [ $((x - $2)) -ge -1 ] && [ $((x - $2)) -le 1 ] && [ $((y - $3)) -ge -1 ] && [ $((y - $3)) -le 1 ]
}
button_grown() {
  [[ $(button) =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] &&
    [ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] && [ "${BASH_REMATCH[1]}" -gt 60 ] &&
    [ "${BASH_REMATCH[3]}" -le 6 ] && [ "${BASH_REMATCH[4]}" -le 6 ]
}
fail() { echo "FAIL: $*; the button is at $(button)"; exit 1; }
ended() { ! kill -0 "$pid" 2>/dev/null; }

wait_for 120 found_window || { echo "FAIL: no window titled '$title'"; exit 1; }
wait_for 10 button_near 50 5 5 || fail "the idle button is not at 5,5 50x50"
echo "idle: $(button)"

xdotool mousemove --window "$wid" 30 30 click 1 2>/dev/null
wait_for 10 button_grown || fail "the button did not grow after a click"
echo "growing: $(button)"

xdotool mousemove --window "$wid" 30 30 click 1 2>/dev/null
wait_for 10 button_near 50 5 5 || fail "a second click did not bring the button home"
echo "home: $(button)"

xdotool key --window "$wid" alt+F4 2>/dev/null
wait_for 10 ended || fail "the program did not end when its window was closed"
echo "PASS"
