#!/usr/bin/env bash
# noform.sh PROGRAM: the program built without its form description shows
# the error in a message box and on standard error, never opens its window,
# and ends with a failure status once the box is dismissed.
set -euo pipefail
program=$1
[ -n "${DISPLAY:-}" ] || { echo "no X display: skipped"; exit 77; }
expected="Form resource TForm1 not found. For resourceless forms CreateNew constructor must be used. See the global variable RequireDerivedFormResource."
err=$(mktemp)
trap 'rm -f "$err"' EXIT

"$program" 2>"$err" &
pid=$!
box=
source "$(dirname "$0")/window.sh"
name=$(basename "$program")
found_box() { box=$(own_window "$pid" "^$name\$") && [ -n "$box" ]; }
wait_for 10 found_box || { kill $pid; echo "FAIL: no message box titled $name"; exit 1; }
if own_window "$pid" 'Задание' >/dev/null; then
  kill $pid
  echo "FAIL: the main window was shown"
  exit 1
fi
xdotool windowfocus --sync "$box" key Return
status=0
wait $pid || status=$?
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status"; exit 1; }
grep -qF "$expected" "$err" || { echo "FAIL: standard error was: $(cat "$err")"; exit 1; }
echo "PASS: exit status $status"
