#!/usr/bin/env bash
# installed_window.sh PROGRAM: starts the installed PROGRAM through a link of
# another name, on the X display in DISPLAY, and checks its window as a desktop
# meets it: both parts of its WM_CLASS are the StartupWMClass of the installed
# desktop entry, and the font files it has open once its caption is drawn all
# belong to the packages of the zhmi package's font dependency, one of them
# with every letter of the caption.
set -euo pipefail
program=$1
title="Задание"
# Ж, М and И.
caption_letters="416 41c 418"
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display in DISPLAY"; exit 1; }
source "$(dirname "$0")/../support/window.sh"
fail() { echo "FAIL: $*"; exit 1; }

scratch=$(mktemp -d)
ln -s "$program" "$scratch/Other"
"$scratch/Other" >/dev/null 2>&1 &
pid=$!
trap 'end_family "$pid"; rm -rf "$scratch"' EXIT
found_window() { wid=$(own_window "$pid" "$title") && [ -n "$wid" ]; }
wait_for 60 found_window || fail "no window titled '$title'"

expected=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/zhmi.desktop)
wm_class=$(xprop -id "$wid" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = //p')
[ -n "$expected" ] || fail "the desktop entry names no StartupWMClass"
[ "$wm_class" = "\"$expected\", \"$expected\"" ] ||
  fail "started as Other, the window's WM_CLASS is $wm_class, not \"$expected\" twice"
echo "started as Other: WM_CLASS $wm_class, the desktop entry's StartupWMClass"

fonts() { grep -oE '/[^ ]+\.(ttf|otf|ttc|pfa|pfb)$' "/proc/$pid/maps" | sort -u; }
opened_fonts() { [ -n "$(fonts)" ]; }
wait_for 10 opened_fonts || fail "the program has no font file open"
dependency=$(dpkg-query -W -f='${Depends}' zhmi | tr ',' '\n' | grep -E '(^|[ |])fonts-' | tr -d '|') ||
  fail "the package depends on no font"
with_letters=
for font in $(fonts); do
  owner=$(dpkg-query -S "$font" | cut -d: -f1)
  [[ " $dependency " == *" $owner "* ]] || fail "$font, which the program has open, is $owner's, not of the dependency $dependency"
  [ -z "$(fc-list ":charset=$caption_letters" file | grep -F "$font:")" ] || with_letters=$font
done
[ -n "$with_letters" ] || fail "no font the program has open ($(fonts | tr '\n' ' ')) has the caption's letters"
echo "the caption drawn with $with_letters of $(dpkg-query -S "$with_letters" | cut -d: -f1), from the dependency $dependency"
echo PASS
