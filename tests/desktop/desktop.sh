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
# Its Xvfb takes the first free display number of ZHMI_DESKTOP_DISPLAYS
# ("FROM TO", 110 to 189 unless set).
set -uo pipefail
check=$1
shift
here=$(dirname "$0")
source "$here/../support/window.sh"
title=$caption
source "$here/../../scripts/lib/display.sh"

# start_desktop: starts an Xvfb of its own, then openbox on it, and waits
# until openbox manages windows. Openbox claims the screen first
# (_NET_SUPPORTING_WM_CHECK, _OPENBOX_PID), then sets up its desktops and
# theme (_OB_THEME) and only then enters its event loop: a window mapped in
# between stays unmapped and unmanaged for good. So the program starts
# only once openbox has answered a request of its event loop: a switch to the
# second desktop and back.
start_desktop() {
  xvfb_dir=$(mktemp -d)
  start_xvfb ${ZHMI_DESKTOP_DISPLAYS:-110 189} "$xvfb_dir" || { echo "FAIL: no Xvfb of its own"; exit 1; }
  export DISPLAY=:$display
  openbox >/dev/null 2>&1 &
  wm=$!
  wait_for 30 wm_set_up || { echo "FAIL: openbox did not set up :$display in 30 s: $(wm_seen)"; exit 1; }
  wait_for 30 on_desktop 1 && wait_for 30 on_desktop 0 ||
    { echo "FAIL: openbox did not answer a switch of desktops in 30 s: $(wm_seen)"; exit 1; }
  echo "desktop :$display, window manager $(timeout 10 wmctrl -m | sed -n 's/^Name: //p')"
}
root_property() { timeout 10 xprop -root "$1" 2>/dev/null | sed -n 's/^[^=#]*[=#] //p'; }
wm_set_up() { kill -0 "$wm" 2>/dev/null && [ "$(root_property _OPENBOX_PID)" = "$wm" ] && [ -n "$(root_property _OB_THEME)" ]; }
# on_desktop N: asks for desktop N until the window manager has switched to it.
on_desktop() { [ "$(root_property _NET_CURRENT_DESKTOP)" = "$1" ] || { timeout 10 xdotool set_desktop "$1"; false; }; }
wm_seen() {
  kill -0 "$wm" 2>/dev/null && echo -n "openbox runs" || echo -n "openbox has ended"
  echo ", _OPENBOX_PID [$(root_property _OPENBOX_PID)], _OB_THEME [$(root_property _OB_THEME)], desktop [$(root_property _NET_CURRENT_DESKTOP)]"
}

cleanup() {
  [ -z "${pid:-}" ] || end_family "$pid"
  [ -z "${wm:-}" ] || { kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; }
  [ -z "${xvfb:-}" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
  [ -z "${xvfb_dir:-}" ] || rm -rf "$xvfb_dir"
}
trap cleanup EXIT

fail() { echo "FAIL: $*; window: $(describe)"; exit 1; }

# The client area's place on the screen and size, X Y W H.
client() {
  is_id "$wid" && timeout 10 xwininfo -id "$wid" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /^  Width/{w=$2} /^  Height/{h=$2} END{print x, y, w, h}'
}
# The frame the window manager drew around it: left, right, top, bottom.
extents() { is_id "$wid" && timeout 10 xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,; }
states() { is_id "$wid" && timeout 10 xprop -id "$wid" _NET_WM_STATE | sed -n 's/.*= //p'; }
maximised() { [[ $(states) == *MAXIMIZED_VERT*MAXIMIZED_HORZ* || $(states) == *MAXIMIZED_HORZ*MAXIMIZED_VERT* ]]; }
minimised() { [[ $(states) == *_NET_WM_STATE_HIDDEN* ]]; }
describe() {
  is_id "${wid:-}" 2>/dev/null || { seen_windows; return; }
  echo "client $(client), frame extents $(extents), state [$(states)], button $(button || echo unseen)"
}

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

# The button's side, left and top after each tick of one cycle, worked out
# from the table of its phases that every language's tests read.
cycle_sides=() cycle_lefts=() cycle_tops=()
load_cycle() {
  local ticks size left top side=50 x=5 y=5 i
  while read -r ticks size left top; do
    for ((i = 0; i < ticks; i++)); do
      cycle_sides+=("$side") cycle_lefts+=("$x") cycle_tops+=("$y")
      side=$((side + size)) x=$((x + left)) y=$((y + top))
    done
  done < <(grep '^{' "$here/../support/CycleTable.h" | tr -d '{},+')
}
load_cycle
# cycle_box N: the button's side, left and top after N ticks of the cycle.
cycle_box() {
  local n=$(($1 % ${#cycle_sides[@]}))
  echo "${cycle_sides[n]} ${cycle_lefts[n]} ${cycle_tops[n]}"
}
ticks_since() { echo $((($(date +%s%N) - $1) / 50000000)); }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# in_cycle START FROM: two screenshots in a row show the button where the
# cycle started at START (nanoseconds) puts it after exactly one pair of
# ticks from FROM up to the clock's count, the second no more ticks after the
# first than the screenshots took; sets tick to the second and shot_start and shot_end to the
# times, in milliseconds, before the first screenshot and after the second.
# The program may run late under load, never early. One screenshot is not
# enough: shrinking into a corner and growing out of it, the button passes
# through the same boxes, and it fills the window at the end of four phases.
# Nor can a look tell which cycle it sees once a whole cycle's time has passed
# since FROM.
in_cycle() {
  local first second last took n m side x y found= firsts=() seconds=()
  shot_start=$(now_ms)
  first=$(button) && second=$(button) ||
    { seen="by tick $(ticks_since "$1") there was no screenshot of the button"; return 1; }
  shot_end=$(now_ms)
  last=$(($(ticks_since "$1") + 3)) took=$(((shot_end - shot_start) / 50 + 3))
  [ $((last - $2)) -lt 385 ] || { seen="a whole cycle's time passed since tick $2"; return 1; }
  for ((n = $2; n <= last; n++)); do
    read -r side x y <<<"$(cycle_box "$n")"
    is_square "$first" "$side" "$x" "$y" && firsts+=("$n")
    is_square "$second" "$side" "$x" "$y" && seconds+=("$n")
  done
  for n in "${firsts[@]}"; do
    for m in "${seconds[@]}"; do
      [ "$m" -ge "$n" ] && [ $((m - n)) -le "$took" ] || continue
      [ -z "$found" ] || [ "$found" = "$m" ] || { seen="the button at $first then $second fits ticks $found and $m"; return 1; }
      found=$m
    done
  done
  [ -n "$found" ] && { tick=$found; return 0; }
  seen="by tick $last the button was at $first then $second"
  return 1
}

# click_button: clicks the middle of the button where a screenshot shows it,
# which is where it is for some ticks yet: a program running late under load
# has not moved it as far as the clock would say.
click_button() {
  local box
  box=$(button) || fail "no screenshot shows the button to click"
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]]
  timeout 10 xdotool mousemove --window "$wid" $((BASH_REMATCH[3] + BASH_REMATCH[1] / 2)) \
    $((BASH_REMATCH[4] + BASH_REMATCH[2] / 2)) mousedown 1 sleep 0.1 mouseup 1 2>/dev/null
}
# clicked: the time the cycle was started, in nanoseconds.
clicked=
# stop_animation: clicks the moving button where it is seen until the cycle stops at home.
stop_animation() {
  click_seen "$wid" "$button_fuzz" at_home || fail "three clicks where the button was seen did not stop the cycle"
  clicked=
}
start_animation() {
  click_button
  clicked=$(date +%s%N)
  wait_for 10 in_cycle "$clicked" 0 || fail "the button did not start its cycle after a click ($seen)"
}
maximise() {
  timeout 10 wmctrl -i -r "$wid" -b add,maximized_vert,maximized_horz
  wait_for 10 maximised || fail "the window manager did not maximise the window"
  wait_for 10 eval '! client_is_designed' || fail "the maximised client area is still 300 by 300"
  echo "maximised: $(describe)"
  # A user clicks once the maximised window is seen; Wine learns its new place
  # a moment after the window manager has moved it.
  sleep 0.5
}

check_framed() {
  timeout 10 wmctrl -l | grep -q "^$(printf '0x%08x' "$wid") .*$title" || fail "the window manager does not list the window"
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
  clicked=$(date +%s%N)
  wait_for 10 normal || fail "a click after a maximise from rest left the window so"
  echo "clicked from rest: $(describe)"
  maximise
  stop_animation
  wait_for 10 normal || fail "a click after a maximise while animating left the window so"
  sleep 0.5
  normal && at_home || fail "the window or the button changed after the click"
  echo "clicked while animating: $(describe)"
}

# The cycle goes on while the window is minimised. One that stood still then
# would have gone on only while the window was seen: from the look before
# minimising until the window manager had minimised it, and from the restore
# until the look after it. So the button must have gone on by all those ticks
# and by at least a quarter of the ticks of the time in between, which leaves
# a program late under load room to lose many. When the window was seen for
# more than half the time it was minimised, as on a machine so loaded that
# its screenshots take seconds, a late program could fall short without
# having stood still: that try tells nothing, and the cycle is started again
# for another, three in all.
check_minimise() {
  local try
  for try in 1 2 3; do
    minimise_once && return 0
    [ "$seen_ticks" -gt $((hidden_ticks / 2)) ] ||
      fail "the cycle went from tick $before to $tick while the window was seen for $seen_ticks ticks and minimised for $hidden_ticks: it stood still while minimised"
    echo "cannot tell from ticks $before to $tick, seen for $seen_ticks and minimised for $hidden_ticks: trying again"
    stop_animation
    start_animation
  done
  fail "three tries could not tell whether the cycle went on while minimised"
}
# minimise_once: minimises the window for 10 s and restores it; sets before and
# tick, the cycle's ticks before and after, and seen_ticks and hidden_ticks,
# the ticks of the time the window was seen around the minimise and of the
# time it was minimised. Fails when the cycle went on by less than needed.
minimise_once() {
  local looked minimised_at restoring looked_again
  wait_for 10 in_cycle "$clicked" 0 || fail "the button is not in its cycle before minimising ($seen)"
  before=$tick looked=$shot_start
  timeout 10 xdotool windowminimize "$wid"
  wait_for 10 minimised || fail "the window manager did not minimise the window"
  minimised_at=$(now_ms)
  sleep 10
  restoring=$(now_ms)
  timeout 10 wmctrl -i -a "$wid"
  wait_for 10 eval '! minimised' || fail "the window manager did not restore the window"
  wait_for 10 in_cycle "$clicked" "$before" || fail "the restored window does not show the button in its cycle ($seen)"
  looked_again=$shot_end
  seen_ticks=$(((minimised_at - looked + looked_again - restoring) / 50)) hidden_ticks=$(((restoring - minimised_at) / 50))
  [ $((tick - before)) -ge $((seen_ticks + hidden_ticks / 4)) ] || return 1
  echo "ticks $before before minimising, $tick after restoring ($seen_ticks seen, $hidden_ticks minimised): $(describe)"
}

check_close() {
  if [ "$1" = key ]; then
    timeout 10 wmctrl -i -a "$wid"
    timeout 10 xdotool key alt+F4
  else
    # Openbox puts the close button at the right end of its title bar.
    read -r left right top _ <<<"$(extents)"
    read -r x y w _ <<<"$(client)"
    timeout 10 xdotool mousemove $((x + w + right - top / 2 - 2)) $((y - top / 2)) click 1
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
  timeout 10 import -window root -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" +repage "$1"
  echo "wrote $1"
}

# The button halfway into the bottom-right corner, as the README's picture shows it.
shrunk_into_bottom_right() { in_corner "$wid" "$button_fuzz" 2 && [ "${shown_box%%x*}" -le 160 ]; }
check_screenshot() {
  mkdir -p "$1"
  timeout 10 xdotool mousemove 0 0
  screenshot "$1/idle.png"
  start_animation
  wait_for 30 shrunk_into_bottom_right || fail "the button was not seen shrinking into the bottom-right corner"
  screenshot "$1/animating.png"
}

start_desktop
"$@" &
pid=$!
await_window 60 || exit 1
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
