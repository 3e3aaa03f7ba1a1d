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

# The program's window is found, and its button read, as the X11 adapter of
# the black-box scenario does it (tests/scenario/window.py).
window_py() { bash "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/python.sh" \
  "$(dirname "${BASH_SOURCE[0]}")/../scenario/window.py" "$@"; }

# button_box WINDOW FUZZ: the bounding box, WxH+X+Y, of what in a screenshot of
# WINDOW differs from its corner colour: the button on the window's face.
# Fails, printing nothing, when there is no screenshot to read.
button_box() { window_py button "$1" "$2"; }

# box_is WINDOW FUZZ BOX: the button is seen at BOX.
box_is() { [ "$(button_box "$1" "$2")" = "$3" ]; }
# box_is_not WINDOW FUZZ BOX: the button is seen, elsewhere than BOX.
box_is_not() { local box; box=$(button_box "$1" "$2") && [ "$box" != "$3" ]; }

# family PID: PID and every process it started, and theirs.
family() { window_py family "$1"; }

# own_window PID TITLE: the first visible window titled TITLE that belongs to
# PID or to a process it started (Wine runs a program in a child process),
# never another program's on the same display.
own_window() { window_py find "$1" "$2"; }

# found_window: sets wid to the program's window titled title; for wait_for.
found_window() { wid=$(own_window "$pid" "$title") && [ -n "$wid" ]; }

# seen_windows: what the display holds of the program, for a failure's message.
seen_windows() { window_py seen "$pid" "$title"; }

# await_window: waits for the program's window titled title to be shown and
# sets wid; fails as the scenario's X11 adapter does, saying what it saw.
await_window() { local found; found=$(window_py await "$pid" "$title") || { echo "$found"; return 1; }; wid=$found; }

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
