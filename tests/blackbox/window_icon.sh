#!/usr/bin/env bash
# window_icon.sh TITLE SIZES PIXELS COMMAND...: starts the program on the X
# display in DISPLAY and checks that its window, once mapped, comes to carry
# the icon (_NET_WM_ICON) in each of SIZES, such as "16x16 32x32", the sizes a
# task bar and a window switcher pick from, each image with the pixels the
# build made of the program's icon (PIXELS, written by tools/iconpixels). The
# wait is generous: this checks that the icon arrives, while how soon it does
# is the start-up benchmark's figure.
set -euo pipefail
title=$1
wanted=$2
pixels=$3
shift 3
source "$(dirname "$0")/../support/window.sh"
need_display

"$@" >/dev/null 2>&1 &
pid=$!
trap 'end_family $pid' EXIT

# The sizes of the images in the window's icon, smallest first.
sizes() {
  timeout "$CALL_S" xprop -id "$wid" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | tr -d 'Icon() ' | sort -n -u | xargs
}
has_sizes() {
  local have=" $(sizes) " size
  for size in $wanted; do [[ $have == *" $size "* ]] || return 1; done
}

# The images of the window's icon that differ from the build's: a pixel
# matches when it is the same or, where translucent, has the same alpha and
# each colour within one, as premultiplying on the way may round.
differing() {
  awk -v wanted="$wanted" \
    -v mine="od -An -v -tu4 '$pixels' | tr -s ' ' '\\n' | grep ." \
    -v window="timeout $CALL_S xprop -id $wid -notype -f _NET_WM_ICON 32c '=\$0+\\n' _NET_WM_ICON | sed 's/^_NET_WM_ICON=//' | tr -d ' ' | tr , '\\n'" '
    function read(command, images,   w, h, n, i) {
      while ((command | getline w) > 0 && (command | getline h) > 0) {
        n = w * h
        for (i = 0; i < n; ++i) command | getline images[w "x" h, i]
        images[w "x" h] = n
      }
      close(command)
    }
    function near(a, b,   s, d) {
      if (a == b) return 1
      if (int(a / 16777216) != int(b / 16777216) || int(a / 16777216) == 255) return 0
      for (s = 1; s < 16777216; s *= 256) {
        d = int(a / s) % 256 - int(b / s) % 256
        if (d > 1 || d < -1) return 0
      }
      return 1
    }
    BEGIN {
      read(mine, ours)
      read(window, shown)
      split(wanted, sizes, " ")
      for (k in sizes) {
        size = sizes[k]
        if (!(size in shown) || !(size in ours)) { print size; continue }
        for (i = 0; i < ours[size]; ++i) if (!near(ours[size, i], shown[size, i])) { print size; break }
      }
    }'
}

await_window || exit 1
wait_for CLICK_S has_sizes || { echo "FAIL: the window's icon has sizes '$(sizes)', not all of '$wanted'"; exit 1; }
bad=$(differing | xargs)
[ -z "$bad" ] || { echo "FAIL: the window's icon images $bad are not the program's icon"; exit 1; }
echo "icon sizes: $(sizes)"
echo "PASS"
