# Helpers for the scripts that drive a real program's window on the X display
# in DISPLAY; source this file. Several read the caller's variables: pid, the
# program's process; title, its window's title; wid, set to its window by
# found_window; button_fuzz, how far a colour may stray from the window's
# background before it counts as the button (3% unless set).

# lacking WHAT: ends a test that lacks what it needs (an X display, Wine,
# valgrind). Run alone, the test is skipped (status 77, which ctest counts as
# a skip); in CI, or when scripts/test.sh runs the suite (ZHMI_STRICT), it
# fails, since nothing in the suite may be skipped silently.
lacking() {
  if [ -n "${CI:-}" ] || [ -n "${ZHMI_STRICT:-}" ]; then
    echo "FAIL: no $1, and this run may skip nothing"
    exit 1
  fi
  echo "SKIP: no $1"
  exit 77
}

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

# wait_for SECONDS COMMAND...: polls until COMMAND succeeds; fails at the limit.
wait_for() {
  local limit=$(($(date +%s) + $1))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$limit" ] || return 1
    sleep 0.05
  done
}

# button_box WINDOW FUZZ: the bounding box, WxH+X+Y, of what in a screenshot of
# WINDOW differs from its corner colour: the button on the window's face.
button_box() { import -window "$1" png:- 2>/dev/null | convert - -fuzz "$2" -format '%@' info:; }

# answers_clicks WINDOW FUZZ HOME: the program in WINDOW still answers the
# user: a click on its button at rest in HOME (a box WxH+X+Y, as button_box
# gives it) starts it moving, and a click on it moving brings it home. Says
# what failed and fails otherwise.
answers_clicks() {
  local window=$1 fuzz=$2 home=$3 first
  first=$(button_box "$window" "$fuzz")
  sleep 0.3
  if [ "$first" = "$home" ] && [ "$(button_box "$window" "$fuzz")" = "$home" ]; then
    click_box "$window" "$home"
    wait_for 10 box_is_not "$window" "$fuzz" "$home" || { echo "a click on the idle button did not start it"; return 1; }
  fi
  click_box "$window" "$(button_box "$window" "$fuzz")"
  wait_for 10 box_is "$window" "$fuzz" "$home" ||
    { echo "a click on the moving button did not bring it home: it is at $(button_box "$window" "$fuzz")"; return 1; }
}
box_is() { [ "$(button_box "$1" "$2")" = "$3" ]; }
box_is_not() { [ "$(button_box "$1" "$2")" != "$3" ]; }
# click_box WINDOW BOX: clicks the middle of BOX in WINDOW.
click_box() {
  [[ $2 =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  xdotool mousemove --window "$1" $((BASH_REMATCH[3] + BASH_REMATCH[1] / 2)) $((BASH_REMATCH[4] + BASH_REMATCH[2] / 2)) \
    click 1 2>/dev/null
}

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
    w=$(xdotool search --all --onlyvisible --pid "$p" --name "$2" 2>/dev/null | head -n 1)
    [ -n "$w" ] && { echo "$w"; return 0; }
  done
  return 1
}

# found_window: sets wid to the program's window titled title; for wait_for.
found_window() { wid=$(own_window "$pid" "$title") && [ -n "$wid" ]; }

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
