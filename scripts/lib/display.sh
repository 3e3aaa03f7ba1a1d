# Private X servers for the scripts that start one; source this file.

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

# start_xvfb FROM TO DIR: starts Xvfb on the first display number from FROM to
# TO that it can take, with its log in DIR/xvfb.log, and waits until it is
# ready; sets xvfb to its process id and display to the number. It never
# resets: an X server that resets when its last client leaves refuses the
# connections that come while it does, as the tests' programs come and go.
# Xvfb writes the number to DIR/ready once it takes connections, so another
# server that took the number in the meantime cannot be mistaken for it; an
# Xvfb that could not take the number ends, and the next one is tried. Fails
# with the last log when none was ready within 30 seconds.
start_xvfb() {
  local n limit
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    : >"$3/ready"
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset -displayfd 3 3>"$3/ready" >"$3/xvfb.log" 2>&1 &
    xvfb=$!
    limit=$((SECONDS + 30))
    until [ -s "$3/ready" ] || ! kill -0 "$xvfb" 2>/dev/null || [ "$SECONDS" -ge "$limit" ]; do sleep 0.1; done
    if [ -s "$3/ready" ]; then
      display=$n
      return 0
    fi
    # It may have ended already, and callers may run under set -e.
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
    xvfb=
  done
  echo "no Xvfb was ready on a display from $1 to $2; the last one's log:" >&2
  cat "$3/xvfb.log" >&2
  return 1
}
