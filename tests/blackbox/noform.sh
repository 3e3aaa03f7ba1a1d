#!/usr/bin/env bash
# noform.sh PROGRAM: the program built without its form description shows
# the error in a message box and on standard error, never opens its window,
# and ends with a failure status once the box is dismissed. A failure prints
# what the program left: how it ended, its standard error and, when it dumped
# core, a backtrace of every thread.
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/../support/window.sh"
need_display
expected=$fact_no_form_message
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && ulimit -c unlimited && exec "$program") 2>"$work/stderr" &
pid=$!
status=

# reap: waits for the program to end and sets status to its exit status.
reap() {
  [ -z "$status" ] || return 0
  status=0
  wait "$pid" || status=$?
}

# fail MESSAGE: ends the program if it still runs, prints the evidence and fails.
fail() {
  echo "FAIL: $1"
  kill "$pid" 2>/dev/null || true
  local core
  reap
  if [ "$status" -gt 128 ]; then
    echo "the program ended by signal $((status - 128)) ($(kill -l "$status"))"
  else
    echo "exit status $status"
  fi
  echo "--- its standard error:"
  cat "$work/stderr"
  for core in "$work"/core*; do
    [ -e "$core" ] || { echo "--- no core dump (core_pattern: $(cat /proc/sys/kernel/core_pattern))"; break; }
    echo "--- backtrace of $core:"
    gdb -batch -nx -ex 'thread apply all bt' "$program" "$core" 2>&1 || echo "(no gdb to read it)"
  done
  exit 1
}

name=$(basename "$program")
box=
found_box_or_end() { box=$(own_window "$pid" "^$name\$") || ! kill -0 "$pid" 2>/dev/null; }
wait_for WINDOW_S found_box_or_end && [ -n "$box" ] || fail "no message box titled $name"
if own_window "$pid" "$fact_caption" >/dev/null; then fail "the main window was shown"; fi
timeout "$CALL_S" xdotool windowfocus --sync "$box" key Return ||
  fail "the message box did not take the focus and a Return within ${limit_said[CALL_S]}"
reap
[ "$status" -eq 1 ] || fail "exit status $status"
grep -qF "$expected" "$work/stderr" || fail "the message is not on standard error"
echo "PASS: exit status $status"
