#!/usr/bin/env bash
# window_icon.sh TITLE SIZES COMMAND...: starts the program on the X display in
# DISPLAY and checks that its window, once mapped, comes to carry the icon
# (_NET_WM_ICON) in each of SIZES, such as "16x16 32x32", the sizes a task bar
# and a window switcher pick from. The wait is generous: this checks that the
# icon arrives, while how soon it does is the start-up benchmark's figure.
set -euo pipefail
title=$1
wanted=$2
shift 2
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit 77; }

"$@" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true' EXIT

source "$(dirname "$0")/window.sh"

found_window() { wid=$(own_window "$pid" "$title") && [ -n "$wid" ]; }
# The sizes of the images in the window's icon, smallest first.
sizes() {
  xprop -id "$wid" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | tr -d 'Icon() ' | sort -n -u | xargs
}
has_sizes() {
  local have=" $(sizes) " size
  for size in $wanted; do [[ $have == *" $size "* ]] || return 1; done
}

wait_for 60 found_window || { echo "FAIL: no window titled '$title'"; exit 1; }
wait_for 5 has_sizes || { echo "FAIL: the window's icon has sizes '$(sizes)', not all of '$wanted'"; exit 1; }
echo "icon sizes: $(sizes)"
echo "PASS"
