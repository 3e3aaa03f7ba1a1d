# Helpers for the scripts that drive a real program's window on the X display
# in DISPLAY; source this file.

# ImageMagick's own tools, wherever else a command named convert may be found.
IM=/usr/bin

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
button_box() { "$IM/import" -window "$1" png:- 2>/dev/null | "$IM/convert" - -fuzz "$2" -format '%@' info:; }
