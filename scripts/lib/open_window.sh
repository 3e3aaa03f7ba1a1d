# Opening a Qt program's window on the session it is run from; source this file.

# open_window PROGRAM: replaces the shell with PROGRAM on the session's display.
# On X (DISPLAY set, XWayland's included) Qt picks its platform itself. With
# Wayland alone (WAYLAND_DISPLAY set, no DISPLAY) it is told to take Wayland,
# which Qt 6.4 would leave untried under GNOME. A QT_QPA_PLATFORM already set
# is kept. With no display at all it says how to run PROGRAM and fails, naming
# nothing that run.sh's set-up does not install.
open_window() {
  if [ -n "${DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
    exec "$1"
  elif [ -n "${WAYLAND_DISPLAY:-}" ]; then
    QT_QPA_PLATFORM=wayland exec "$1"
  fi
  echo "There is no display to open the window on: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set." >&2
  echo "\`$1\` is built; start it, or \`bash scripts/run.sh\` again, from a desktop session." >&2
  return 1
}
