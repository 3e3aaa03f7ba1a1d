# Helpers for the scripts that drive a real program's window on the X display
# in DISPLAY; source this file.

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

# end_family PID: ends PID and every process it started, and waits for PID.
end_family() {
  local procs
  procs=$(family "$1")
  kill $procs 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
