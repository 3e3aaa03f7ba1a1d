#!/usr/bin/env bash
# orca.sh PROGRAM: the program as the Orca screen reader speaks it. Run on an
# X display of its own (own_display.sh) in a private D-Bus session
# (dbus-run-session); it starts Orca with its speech sent nowhere but to its
# log, and the program, and reads what Orca said: the window's caption with
# its role on start and the button's name with its role once it has the
# focus. Then Space, typed with Orca listening, must start the cycle and stop
# it, read back from screenshots.
set -uo pipefail
here=$(dirname "$0")
source "$here/../../support/window.sh"
title=$fact_caption
command -v orca >/dev/null || lacking "orca"
# Orca runs once a user on a machine: another one of this user's, in whatever
# session, makes it refuse to start. One Orca test at a time on a machine
# then, whichever suite runs it.
exec 9>/tmp/zhmi-orca.lock
flock 9

work=$(mktemp -d)
pid=
orca=
stop() {
  [ -z "$pid" ] || end_family "$pid"
  # Orca is killed: it keeps nothing worth an orderly end, and may be stuck.
  [ -z "$orca" ] || { kill -KILL $(family "$orca"); wait "$orca"; } 2>/dev/null
  rm -rf "$work"
}
trap stop EXIT
# Orca's preferences and whatever it or its helpers keep stay in the test's folder.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache

said() { grep -ao "SPEECH OUTPUT: '[^']*'" "$work/orca.log" | sed "s/^SPEECH OUTPUT: //"; }
fail() {
  echo "FAIL: $*"
  echo "Orca said:"
  said | sed 's/^/  /'
  exit 1
}
# spoken TEXT: Orca said TEXT, whole, with or without the full stop it ends a phrase with.
spoken() { said | grep -qxF -e "'$1'" -e "'$1.'"; }

# Orca writes its debug file in blocks; at the level of information its
# messages, "SPEECH OUTPUT" among them, go to its standard error line by line.
mkdir "$work/orca"
echo "import orca.debug; orca.debug.debugLevel = orca.debug.LEVEL_INFO" >"$work/orca/orca-customizations.py"
orca --user-prefs "$work/orca" --disable speech,braille >"$work/orca.log" 2>&1 &
orca=$!
ready() { grep -q "ORCA: Starting ATSPI registry" "$work/orca.log" 2>/dev/null; }
wait_for SESSION_S ready || { tail -n 20 "$work/orca.log"; fail "Orca did not start"; }

"$1" >/dev/null 2>&1 &
pid=$!
wait_for WINDOW_S found_window || fail "no window titled '$title'"
# With no window manager to give it, the window has the keyboard's focus
# only when given it.
xdotool windowfocus "$wid" 2>/dev/null
wait_for SPEECH_S spoken "$title frame" || fail "Orca did not say '$title frame'"
button_said="$fact_button_caption push button"
wait_for SPEECH_S spoken "$button_said" || fail "Orca did not say '$button_said'"
echo "Orca said '$title frame' and '$button_said'"

home=$home_box
wait_for CLICK_S box_is "$wid" 3% "$home" || fail "the idle button is not at $home but at $(button)"
xdotool key --clearmodifiers space 2>/dev/null
wait_for CLICK_S box_is_not "$wid" 3% "$home" || fail "Space did not start the cycle: the button stayed at $home"
echo "after Space: $(button)"
xdotool key --clearmodifiers space 2>/dev/null
wait_for CLICK_S box_is "$wid" 3% "$home" || fail "Space did not bring the button home: it is at $(button)"
echo "PASS: Orca spoke the frame and the button, and Space started and stopped the cycle"
