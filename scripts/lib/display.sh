# The X servers the scripts and tests start for themselves; source this file.
# A test gets one through tests/support/own_display.sh, which uses these.
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/support/limits.sh"

# free_display FROM TO: the first display number from FROM to TO that no X
# server holds, by its lock file or its socket.
free_display() {
  local n
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { echo "$n"; return 0; }
  done
  echo "no free X display number from $1 to $2" >&2
  return 1
}

# start_xvfb DIR: starts an Xvfb of its own, with its log in DIR/xvfb.log, and
# waits until it takes connections; sets xvfb to its process id and display
# to its number. The server picks the number (-displayfd): the first one it
# can lock and listen on, so that servers started at once, or seen only by
# their sockets from another mount namespace, never take the same one. It
# never resets: an X server that resets when its last client leaves refuses
# the connections that come while it does, as the tests' programs come and
# go. Fails with its log when it is not ready within COMPOSITOR_S.
start_xvfb() {
  local limit=$((SECONDS + COMPOSITOR_S))
  : >"$1/ready"
  Xvfb -screen 0 1280x1024x24 -nolisten tcp -noreset -displayfd 3 3>"$1/ready" >"$1/xvfb.log" 2>&1 &
  xvfb=$!
  until [ -s "$1/ready" ] || ! kill -0 "$xvfb" 2>/dev/null || [ "$SECONDS" -ge "$limit" ]; do sleep 0.1; done
  if [ -s "$1/ready" ]; then
    display=$(<"$1/ready")
    return 0
  fi
  stop_xvfb "$xvfb"
  xvfb=
  echo "no Xvfb was ready within ${limit_said[COMPOSITOR_S]}; its log:" >&2
  cat "$1/xvfb.log" >&2
  return 1
}

# stop_xvfb PID: ends the Xvfb of that process id, if one is given, and waits
# for it; never fails, since callers end with it under set -e.
stop_xvfb() {
  [ -z "${1:-}" ] || { kill "$1" && wait "$1"; } 2>/dev/null || true
}
