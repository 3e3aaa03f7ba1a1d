#!/usr/bin/env bash
# test.sh: installs what is missing, builds everything and runs every test:
# the Linux suite on a private Xvfb, the package installed and started, the
# fuzzer and the sanitizer suite, then the Windows builds and their tests under
# Wine on the same display, then the web page's suites under node and in
# headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

# free_display: the first display number from 90 up that no X server holds,
# by its lock file or its socket.
free_display() {
  local n
  for n in $(seq 90 189); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; return 0; }
  done
  echo "test.sh: no free X display number between 90 and 189" >&2
  return 1
}

# start_xvfb N DIR: starts Xvfb on display :N with its output in DIR/xvfb.log,
# never resetting: an X server that resets when its last client leaves
# refuses the connections that come while it does, as the tests' programs
# come and go one after the other.
# sets xvfb to its process id and waits until it is ready: it then writes the
# display number to DIR/ready. Another server that took :N in the meantime
# cannot be mistaken for it. If it ends first, or is not ready within 30
# seconds, shows its log and fails.
start_xvfb() {
  : >"$2/ready"
  Xvfb ":$1" -screen 0 1280x1024x24 -nolisten tcp -noreset -displayfd 3 3>"$2/ready" >"$2/xvfb.log" 2>&1 &
  xvfb=$!
  local limit=$((SECONDS + 30)) problem=
  until [ -s "$2/ready" ]; do
    if ! kill -0 "$xvfb" 2>/dev/null; then
      problem="ended before it was ready"
    elif [ "$SECONDS" -ge "$limit" ]; then
      problem="was not ready within 30 seconds"
    fi
    if [ -n "$problem" ]; then
      echo "test.sh: Xvfb on :$1 $problem; its log:" >&2
      cat "$2/xvfb.log" >&2
      return 1
    fi
    sleep 0.1
  done
}

bash scripts/setup.sh test

cmake --preset linux
cmake --build --preset linux

xvfb=
xvfb_dir=$(mktemp -d /tmp/zhmi-xvfb.XXXXXX)
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$xvfb_dir"' EXIT
display=$(free_display)
start_xvfb "$display" "$xvfb_dir"
export DISPLAY=:$display

ctest --preset linux
bash tests/package.sh
bash scripts/hardening-tests.sh
bash scripts/windows-tests.sh
bash scripts/web-tests.sh
bash tests/release/reproducible.sh
