#!/usr/bin/env bash
# blackbox.sh [--wine] TITLE COMMAND...: starts the program as a user would, on
# the X display in DISPLAY, and checks the button's bounds in screenshots of
# its window titled TITLE: idle at home and staying there, growing after a
# click, home again after another click and staying there, the program still
# running; and, but under Wine, a client area of 300 by 300. Under
# QT_SCALE_FACTOR, a whole number, these are read in device pixels. With
# --wine, for the Windows program under Wine, whose button's border may
# stand a pixel off and whose face strays further from the
# window's colour; the window is then closed with Alt+F4, which must end the
# program.
set -euo pipefail
wine=
if [ "$1" = --wine ]; then
  wine=yes
  shift
fi
title=$1
shift
source "$(dirname "$0")/../support/window.sh"
need_display
slack=0
scale=${QT_SCALE_FACTOR:-1}
button_fuzz=3%
[ -z "$wine" ] || { slack=1 button_fuzz=10%; }

"$@" >/dev/null 2>&1 &
pid=$!
trap 'end_family $pid' EXIT

# near A B: two numbers at most slack apart.
near() { [ $(($1 - $2)) -ge -"$slack" ] && [ $(($1 - $2)) -le "$slack" ]; }
# square_at_home: the button is a square at 5,5; its side is set to side.
square_at_home() {
  [[ $(button) =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  side=${BASH_REMATCH[1]}
  near "$side" "${BASH_REMATCH[2]}" && near "${BASH_REMATCH[3]}" $((5 * scale)) && near "${BASH_REMATCH[4]}" $((5 * scale))
}
at_home() { square_at_home && near "$side" $((50 * scale)); }
grown() { square_at_home && [ "$side" -gt $((60 * scale)) ]; }
fail() { echo "FAIL: $*; the button is at $(button || echo "no screenshot; $(seen_windows)")"; exit 1; }

await_window 60 || exit 1
wait_for 10 at_home || fail "the idle button is not at $((5 * scale)),$((5 * scale)) $((50 * scale))x$((50 * scale))"
sleep 0.3
at_home || fail "the button moved before any click"
client=$(timeout 10 import -window "$wid" png:- 2>/dev/null | identify -format %wx%h -)
[ -n "$wine" ] || [ "$client" = $((300 * scale))x$((300 * scale)) ] || fail "the client area is $client, not $((300 * scale))x$((300 * scale))"
echo "idle: $(button)"

timeout 10 xdotool mousemove --window "$wid" 30 30 click 1 2>/dev/null
wait_for 10 grown || fail "the button did not grow after a click"
echo "growing: $(button)"

click_seen "$wid" "$button_fuzz" at_home || fail "clicks where the moving button was seen did not bring it home"
sleep 0.3
at_home || fail "the button moved after the stop"
echo "home: $(button)"
ended && { echo "FAIL: the program ended"; exit 1; }

if [ -n "$wine" ]; then
  timeout 10 xdotool key --window "$wid" alt+F4 2>/dev/null
  wait_for 10 ended || fail "the program did not end when its window was closed"
fi
echo "PASS"
