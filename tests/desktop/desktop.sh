#!/usr/bin/env bash
# desktop.sh CHECK COMMAND...: runs the program (COMMAND) on a desktop of its
# own, an Xvfb with the openbox window manager, drives its window through the
# window manager as a user would and checks what follows. CHECK is one of
#   framed        managed, framed, at its designed place, client 300 by 300
#   maximise      a click after a maximise brings back the normal state
#   minimise      the animation goes on while the window is minimised
#   close-key     Alt+F4 while animating ends the program with status 0
#   close-button  the frame's close button does the same
#   screenshot:DIR  writes the framed window, idle and animating, to DIR
set -uo pipefail
check=$1
shift
here=$(dirname "$0")
title="Задание с сайта"
source "$here/../support/window.sh"
source "$here/../../scripts/lib/display.sh"

# start_desktop: starts an Xvfb of its own, then openbox on it.
start_desktop() {
  xvfb_dir=$(mktemp -d)
  start_xvfb 110 189 "$xvfb_dir" || { echo "FAIL: no Xvfb of its own"; exit 1; }
  export DISPLAY=:$display
  openbox >/dev/null 2>&1 &
  wm=$!
  wait_for 30 wm_running || { echo "FAIL: openbox did not start on :$display"; exit 1; }
  echo "desktop :$display, window manager $(wmctrl -m | sed -n 's/^Name: //p')"
}
wm_running() { kill -0 "$wm" 2>/dev/null && wmctrl -m >/dev/null 2>&1; }

cleanup() {
  [ -z "${pid:-}" ] || end_family "$pid"
  [ -z "${wm:-}" ] || { kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; }
  [ -z "${xvfb:-}" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
  [ -z "${xvfb_dir:-}" ] || rm -rf "$xvfb_dir"
}
trap cleanup EXIT

fail() { echo "FAIL: $*; window: $(describe)"; exit 1; }

# The client area's place on the screen and size, X Y W H.
client() { xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /^  Width/{w=$2} /^  Height/{h=$2} END{print x, y, w, h}'; }
# The frame the window manager drew around it: left, right, top, bottom.
extents() { xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,; }
states() { xprop -id "$wid" _NET_WM_STATE | sed -n 's/.*= //p'; }
maximised() { [[ $(states) == *MAXIMIZED_VERT*MAXIMIZED_HORZ* || $(states) == *MAXIMIZED_HORZ*MAXIMIZED_VERT* ]]; }
minimised() { [[ $(states) == *_NET_WM_STATE_HIDDEN* ]]; }
describe() { echo "client $(client), frame extents $(extents), state [$(states)], button $(button)"; }

# Wide enough for Wine's button face, which strays further from the window's colour than Qt's.
button_fuzz=10%
# near A B: two numbers at most one apart, for a border that a widget set
# draws one pixel wider or narrower.
near() { [ $(($1 - $2)) -ge -1 ] && [ $(($1 - $2)) -le 1 ]; }
# is_square BOX W X Y: BOX is a square of side W at X,Y.
is_square() {
  [[ $1 =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  near "${BASH_REMATCH[1]}" "$2" && near "${BASH_REMATCH[2]}" "$2" &&
    near "${BASH_REMATCH[3]}" "$3" && near "${BASH_REMATCH[4]}" "$4"
}
at_home() { is_square "$(button)" 50 5 5; }
client_is_designed() { read -r _ _ w h <<<"$(client)" && [ "$w" = 300 ] && [ "$h" = 300 ]; }
normal() { ! maximised && ! minimised && client_is_designed; }

# cycle_box N: the button's side, left and top after N ticks of the cycle:
# it grows at the top left, shrinks into the top-right corner and grows back,
# then the same by the bottom-right and bottom-left corners, and shrinks home.
cycle_box() {
  local n=$(($1 % 385)) phase step
  phase=$((n / 48)) step=$((n % 48))
  local growing=$((phase % 2 == 0)) side
  if [ "$phase" -ge 8 ]; then side=50; else side=$((growing ? 50 + 5 * step : 290 - 5 * step)); fi
  # Each corner is reached while shrinking and left while growing.
  local corner=$(((phase + 1) / 2)) away=$((growing ? 48 - step : step))
  [ "$phase" -ge 8 ] && corner=0
  local x=5 y=5 far=$((5 + 5 * away))
  case $corner in
    1) x=$far ;;
    2) x=$far y=$far ;;
    3) y=$far ;;
  esac
  echo "$side $x $y"
}
ticks_since() { echo $((($(date +%s%N) - $1) / 50000000)); }
# in_cycle START FROM: the button stands where the cycle started at START
# (nanoseconds) is after some tick from FROM up to the clock's count, and sets
# tick to the latest such. The program may run late under load, never early.
in_cycle() {
  local box n
  box=$(button)
  for ((n = $(ticks_since "$1") + 3; n >= $2; n--)); do
    is_square "$box" $(cycle_box "$n") && { tick=$n; return 0; }
  done
  seen="by tick $(ticks_since "$1") the button was at $box"
  return 1
}

# click_button: clicks the middle of the button where the cycle has brought
# it (a screenshot of a large window may take longer than many ticks), and
# notes when the cycle starts or stops: clicked is the time of the last
# start, empty at rest.
click_button() {
  local side=50 x=5 y=5
  [ -z "$clicked" ] || read -r side x y <<<"$(cycle_box $(($(ticks_since "$clicked") + 2)))"
  xdotool mousemove --window "$wid" $((x + side / 2)) $((y + side / 2)) mousedown 1 sleep 0.1 mouseup 1 2>/dev/null
  if [ -z "$clicked" ]; then clicked=$(date +%s%N); else clicked=; fi
}
clicked=
# stop_animation: clicks the moving button until the cycle stops at home. A
# click that lands beside it, when the program runs late under load, does
# nothing and is tried again.
stop_animation() {
  local started=$clicked try
  for try in 1 2 3; do
    click_button
    wait_for 3 at_home && return 0
    clicked=$started
  done
  fail "three clicks did not stop the cycle"
}
start_animation() {
  click_button
  wait_for 10 in_cycle "$clicked" 0 || fail "the button did not start its cycle after a click ($seen)"
}
maximise() {
  wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
  wait_for 10 maximised || fail "the window manager did not maximise the window"
  wait_for 10 eval '! client_is_designed' || fail "the maximised client area is still 300 by 300"
  echo "maximised: $(describe)"
  # A user clicks once the maximised window is seen; Wine learns its new place
  # a moment after the window manager has moved it.
  sleep 0.5
}

check_framed() {
  wmctrl -l | grep -q "^$(printf '0x%08x' "$wid") .*$title" || fail "the window manager does not list the window"
  read -r left right top bottom <<<"$(extents)"
  [ -n "$bottom" ] && [ "$top" -gt 0 ] || fail "the window has no frame"
  read -r x y w h <<<"$(client)"
  local fx=$((x - left)) fy=$((y - top))
  echo "frame at $fx,$fy, client $w by $h"
  [ "$w" = 300 ] && [ "$h" = 300 ] || fail "the client area is not 300 by 300"
  [ $((fx - 300)) -ge -8 ] && [ $((fx - 300)) -le 8 ] && [ $((fy - 129)) -ge -8 ] && [ $((fy - 129)) -le 8 ] ||
    fail "the frame's top-left is at $fx,$fy, not at 300,129"
}

check_maximise() {
  maximise
  click_button
  wait_for 10 normal || fail "a click after a maximise from rest left the window so"
  echo "clicked from rest: $(describe)"
  maximise
  stop_animation
  wait_for 10 normal || fail "a click after a maximise while animating left the window so"
  sleep 0.5
  normal && at_home || fail "the window or the button changed after the click"
  echo "clicked while animating: $(describe)"
}

# The button grows at the top left for the first 48 ticks, where no other
# tick before the last phase puts it: a cycle that stood still while the
# window was minimised cannot pass for one that went on.
check_minimise() {
  local before
  before=$tick
  xdotool windowminimize "$wid"
  wait_for 10 minimised || fail "the window manager did not minimise the window"
  sleep 3
  wmctrl -i -a "$wid"
  wait_for 10 eval '! minimised' || fail "the window manager did not restore the window"
  wait_for 10 in_cycle "$clicked" $((before + 30)) ||
    fail "after 3 s minimised the cycle is not 30 ticks on from tick $before ($seen)"
  echo "ticks $before before minimising, $tick after restoring: $(describe)"
}

check_close() {
  if [ "$1" = key ]; then
    wmctrl -i -a "$wid"
    xdotool key alt+F4
  else
    # Openbox puts the close button at the right end of its title bar.
    read -r left right top _ <<<"$(extents)"
    read -r x y w _ <<<"$(client)"
    xdotool mousemove $((x + w + right - top / 2 - 2)) $((y - top / 2)) click 1
  fi
  wait_for 20 ended || fail "the program did not end when the window manager closed its window"
  wait "$pid"
  status=$?
  pid=
  [ "$status" = 0 ] || { echo "FAIL: the program ended with status $status"; exit 1; }
  echo "ended with status 0"
}

# screenshot OUT: the screen cropped to the window's frame.
screenshot() {
  read -r left right top bottom <<<"$(extents)"
  read -r x y w h <<<"$(client)"
  import -window root -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" +repage "$1"
  echo "wrote $1"
}

check_screenshot() {
  mkdir -p "$1"
  xdotool mousemove 0 0
  screenshot "$1/idle.png"
  start_animation
  # Shrinking into the bottom-right corner.
  wait_for 30 eval '[ "$(ticks_since "$clicked")" -ge 170 ]'
  screenshot "$1/animating.png"
}

start_desktop
"$@" &
pid=$!
wait_for 120 found_window || fail "no window titled '$title'"
wait_for 10 at_home || fail "the idle button is not at home"
case $check in
  framed) check_framed ;;
  maximise) check_maximise ;;
  minimise) start_animation; check_minimise ;;
  close-key) start_animation; check_close key ;;
  close-button) start_animation; check_close button ;;
  screenshot:*) check_screenshot "${check#screenshot:}" ;;
  *) echo "desktop.sh: unknown check '$check'"; exit 2 ;;
esac
echo PASS
