#!/usr/bin/env bash
# installed_window.sh PROGRAM: starts the installed PROGRAM through a link of
# another name, on the X display in DISPLAY, and checks its window as a desktop
# meets it: both parts of its WM_CLASS are the StartupWMClass of the installed
# desktop entry, and every font file it has open once a screenshot shows its
# caption, mapped or on a descriptor, belongs to the packages of the zhmi
# package's font dependency, and one of them has every letter of the caption.
set -euo pipefail
program=$1
# Ж, М and И.
caption_letters="416 41c 418"
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display in DISPLAY"; exit 1; }
source "$(dirname "$0")/../support/window.sh"
title=$fact_caption
fail() { echo "FAIL: $*"; exit 1; }

scratch=$(mktemp -d)
ln -s "$program" "$scratch/Other"
"$scratch/Other" >/dev/null 2>&1 &
pid=$!
trap 'end_family "$pid"; rm -rf "$scratch"' EXIT
wait_for WINDOW_S found_window || fail "no window titled '$title'"

expected=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/zhmi.desktop)
wm_class=$(xprop -id "$wid" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = //p')
[ -n "$expected" ] || fail "the desktop entry names no StartupWMClass"
[ "$wm_class" = "\"$expected\", \"$expected\"" ] ||
  fail "started as Other, the window's WM_CLASS is $wm_class, not \"$expected\" twice"
echo "started as Other: WM_CLASS $wm_class, the desktop entry's StartupWMClass"

# The font files the program has open, one a line: mapped into its memory or
# open on a descriptor, whatever their names hold, deleted ones included.
font_name='\.([ot]tf|tt[ce]|otb|pf[ab]|pcf(\.gz)?|woff2?|dfont)( \(deleted\))?$'
fonts() {
  { sed -nE 's/^([^ ]+ +){5}//p' "/proc/$pid/maps"
    for fd in "/proc/$pid/fd"/*; do readlink "$fd"; done; } 2>/dev/null | grep -iE "$font_name" | sort -u
}
# caption_drawn: a screenshot shows dark pixels in the middle half of the
# button, where its caption is drawn.
caption_drawn() {
  local w h x y dark
  [[ $(button) =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  w=$((BASH_REMATCH[1] / 2)) h=$((BASH_REMATCH[2] / 2))
  x=$((BASH_REMATCH[3] + w / 2)) y=$((BASH_REMATCH[4] + h / 2))
  dark=$(import -window "$wid" png:- 2>/dev/null | convert - -crop "${w}x$h+$x+$y" +repage -colorspace gray \
    -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:)
  [ "${dark:-0}" -gt 0 ]
}
wait_for CLICK_S caption_drawn || fail "no caption drawn on the button at $(button)"
mapfile -t open_fonts < <(fonts)
[ ${#open_fonts[@]} -gt 0 ] || fail "the program has no font file open"
dependency=$(dpkg-query -W -f='${Depends}' zhmi | tr ',' '\n' | grep -E '(^|[ |])fonts-' | tr -d '|') ||
  fail "the package depends on no font"
with_letters=
for font in "${open_fonts[@]}"; do
  owners=$(dpkg-query -S "$font" 2>/dev/null | grep -v '^diversion by' | sed 's/: .*//' | tr -d ',') ||
    fail "$font, which the program has open, belongs to no package"
  for owner in $owners; do
    [[ " $dependency " == *" $owner "* ]] || fail "$font, which the program has open, is $owner's, not of the dependency $dependency"
  done
  echo "open: $font, of $owners"
  [ -z "$(fc-list ":charset=$caption_letters" file | grep -F "$font:")" ] || with_letters=$font
done
[ -n "$with_letters" ] || fail "no font the program has open (${open_fonts[*]}) has the caption's letters"
echo "the caption drawn with $with_letters, one of the ${#open_fonts[@]} font files open, all from the dependency $dependency"
echo PASS
