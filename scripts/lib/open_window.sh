# Opening a Qt program's window on the session it is run from; source this file.

# open_window PROGRAM: replaces the shell with PROGRAM when there is a display
# to open its window on: X (DISPLAY), Wayland (WAYLAND_DISPLAY), or a Qt
# platform of the caller's choice (QT_QPA_PLATFORM). Debian's Qt tries
# Wayland first wherever WAYLAND_DISPLAY is set, so the window is a native
# Wayland one on a Wayland desktop, and X's, XWayland's included, elsewhere.
# With no display it says how to run PROGRAM and fails, naming nothing that
# run.sh's set-up does not install.
open_window() {
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
    exec "$1"
  fi
  echo "There is no display to open the window on: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set." >&2
  echo "\`$1\` is built; start it, or \`bash scripts/run.sh\` again, from a desktop session." >&2
  return 1
}
