# Helpers for the scripts that drive a real program's window on the X display
# in DISPLAY; source this file. Several read the caller's variables: pid, the
# program's process; title, its window's title; wid, set to its window by
# found_window; button_fuzz, how far a colour may stray from the window's
# background before it counts as the button (3% unless set).

source "$(dirname "${BASH_SOURCE[0]}")/lacking.sh"
source "$(dirname "${BASH_SOURCE[0]}")/facts.sh"
source "$(dirname "${BASH_SOURCE[0]}")/limits.sh"

# need_display: ends the test as lacking when DISPLAY names no X display.
need_display() { [ -n "${DISPLAY:-}" ] || lacking "X display in DISPLAY"; }

# Screenshots are read with ImageMagick's import and convert. Other programs
# are called convert too (GraphicsMagick's, for one); with such a one first on
# PATH every reading would fail as if the program drew nothing, so this stops
# at once and names it.
[[ $(convert -version 2>/dev/null) == "Version: ImageMagick"* ]] || {
  echo "FAIL: the convert on PATH ($(command -v convert || echo none)) is not ImageMagick's"
  exit 1
}

# wait_for LIMIT COMMAND...: polls until COMMAND succeeds; at the limit, one
# of limits.sh's named, it says which limit it hit and fails. Its locals are
# named so as to hide none of the variables COMMAND reads.
wait_for() {
  local wait_for_limit=$1 wait_for_end=$(($(date +%s) + ${!1}))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$wait_for_end" ] || { echo "waited ${limit_said[$wait_for_limit]} for: $*"; return 1; }
    sleep "$POLL_S"
  done
}

# is_id ID: ID names a window. Every helper that reads a window refuses an
# empty id: xwininfo, xprop and import given none ask for a click on the
# screen instead, and wait for ever. Every call to the display runs under
# timeout too, so that a server or a window manager that stops answering
# fails the call instead of hanging the test.
is_id() { [[ $1 =~ ^(0x[0-9a-fA-F]+|[0-9]+)$ ]] || { echo "no window id ('$1')" >&2; return 1; }; }

# button_box WINDOW FUZZ: the bounding box, WxH+X+Y, of what in a screenshot of
# WINDOW differs from its corner colour: the button on the window's face.
# Fails, printing nothing, when there is no screenshot to read (no window, or
# not mapped), so that no caller takes the lack of a box for a box.
button_box() {
  local box
  is_id "$1" || return 1
  box=$(timeout "$CALL_S" import -window "$1" png:- 2>/dev/null | convert - -fuzz "$2" -format '%@' info: 2>/dev/null
    [ "${PIPESTATUS[0]}${PIPESTATUS[1]}" = 00 ]) || return 1
  [[ $box =~ ^[0-9]+x[0-9]+\+[0-9]+\+[0-9]+$ ]] && echo "$box"
}

# box_is WINDOW FUZZ BOX: the button is seen at BOX.
box_is() { [ "$(button_box "$1" "$2")" = "$3" ]; }
# box_is_not WINDOW FUZZ BOX: the button is seen, elsewhere than BOX.
box_is_not() { local box; box=$(button_box "$1" "$2") && [ "$box" != "$3" ]; }

# family PID: PID and every process it started, and theirs.
family() {
  local child
  echo "$1"
  for child in $(pgrep -P "$1"); do family "$child"; done
}

# own_window PID TITLE: the first visible window titled TITLE that belongs to
# PID or to a process it started (Wine runs a program in a child process),
# never another program's on the same display.
own_window() {
  local p w
  for p in $(family "$1"); do
    w=$(timeout "$CALL_S" xdotool search --all --onlyvisible --pid "$p" --name "$2" 2>/dev/null | head -n 1)
    [ -n "$w" ] && { echo "$w"; return 0; }
  done
  return 1
}

# found_window: sets wid to the program's window titled title; for wait_for.
found_window() { wid=$(own_window "$pid" "$title") && [ -n "$wid" ]; }

# titled_windows PID TITLE: the windows titled TITLE of PID and the processes
# it started, mapped or not.
titled_windows() {
  local p
  for p in $(family "$1"); do timeout "$CALL_S" xdotool search --all --pid "$p" --name "$2" 2>/dev/null; done
}
map_state() { is_id "$1" && timeout "$CALL_S" xwininfo -id "$1" 2>/dev/null | sed -n 's/^ *Map State: //p'; }

# seen_windows: what the display holds of the program, for a failure's
# message: whether it still runs, its windows titled title with their map
# states, and the windows a window manager manages (_NET_CLIENT_LIST).
seen_windows() {
  local w managed
  ended && echo -n "the program has ended; " || echo -n "the program runs; "
  for w in $(titled_windows "$pid" "$title"); do echo -n "its window $w is $(map_state "$w"); "; done
  managed=$(timeout "$CALL_S" xprop -root _NET_CLIENT_LIST 2>/dev/null | sed -n 's/.*# */[/p')
  case $managed in
    "") echo "no window manager lists its windows" ;;
    "[") echo "the window manager manages no window" ;;
    *) echo "the window manager manages $managed]" ;;
  esac
}

# await_window: waits for the program's window titled title to be shown and
# sets wid. It fails, saying what it saw, when WINDOW_S pass or the program
# ends first, or as soon as its window has been there unmapped for MAP_S: a
# window that no one maps, or that a window manager did not take.
await_window() {
  local limit=$((SECONDS + WINDOW_S)) unmapped_since=
  until found_window; do
    if ended || [ "$SECONDS" -ge "$limit" ]; then
      echo "FAIL: no window titled '$title' shown within ${limit_said[WINDOW_S]}: $(seen_windows)"
      return 1
    fi
    if [ -z "$(titled_windows "$pid" "$title")" ]; then
      unmapped_since=
    elif [ -z "$unmapped_since" ]; then
      unmapped_since=$SECONDS
    elif [ $((SECONDS - unmapped_since)) -ge "$MAP_S" ]; then
      echo "FAIL: the window titled '$title' stayed unmapped for ${limit_said[MAP_S]}: $(seen_windows)"
      return 1
    fi
    sleep 0.1
  done
}

# button: the bounding box, WxH+X+Y, of the button in the program's window.
button() { button_box "$wid" "${button_fuzz:-3%}"; }

# ended: the program has ended.
ended() { ! kill -0 "$pid" 2>/dev/null; }

# end_family PID: ends PID and every process it started, and waits for PID.
end_family() {
  local procs
  procs=$(family "$1")
  kill $procs 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
