#!/usr/bin/env bash
# signals.sh PROGRAM NOFORM_PROGRAM: SIGTERM and SIGINT end the program in
# order, mid-animation, with status 0; and end the program built without its
# form description while its error box is up, with that error's status 1.
set -euo pipefail
program=$1
noform=$2
source "$(dirname "$0")/../support/window.sh"
need_display
err=$(mktemp)
pid=
trap 'rm -f "$err"; [ -z "$pid" ] || kill -KILL $pid 2>/dev/null || true' EXIT

# animating: a screenshot shows the button away from its rest.
animating() { local box; box=$(button) && [ "$box" != $home_box ]; }

# check SIGNAL PROGRAM TITLE EXPECTED_STATUS [click]
check() {
  local signal=$1 binary=$2 expected=$4 click=${5:-}
  title=$3
  "$binary" 2>"$err" &
  pid=$!
  await_window || { cat "$err"; exit 1; }
  if [ -n "$click" ]; then
    timeout "$CALL_S" xdotool mousemove --window "$wid" $((fact_home_left + fact_home_side / 2)) $((fact_home_top + fact_home_side / 2)) click 1
    wait_for CLICK_S animating || { echo "FAIL: the button did not move after a click: $(button || echo "no screenshot of it; $(seen_windows)")"; exit 1; }
  fi
  kill -s "$signal" $pid
  wait_for END_S ended || { echo "FAIL: still running after SIG$signal"; exit 1; }
  local status=0
  wait $pid || status=$?
  pid=
  [ "$status" -eq "$expected" ] || { echo "FAIL: SIG$signal: exit status $status, not $expected"; cat "$err"; exit 1; }
  if grep -Ei 'segmentation|core dumped|sanitizer|runtime error' "$err"; then
    echo "FAIL: SIG$signal: the end was not clean"
    exit 1
  fi
  echo "SIG$signal on '$title': exit status $status"
}

check TERM "$program" "$fact_caption" 0 click
check INT "$program" "$fact_caption" 0 click
check TERM "$noform" "^$(basename "$noform")\$" 1
echo PASS
