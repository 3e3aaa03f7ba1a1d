#!/usr/bin/env bash
# rss_soak.sh PROGRAM SECONDS: clicks the real program at random places of its
# window for SECONDS while sampling its anonymous resident memory, and fails if the
# peak of the last third exceeds the peak of the first third by more than a
# small margin: memory that grows with use is a leak. One whole cycle runs
# first, so that the style's caches hold the button at every size before
# anything is measured: the button is seen by each corner in turn. Screenshots show that the clicks were answered: the
# first starts the button, the one after the cycle brings it home, and at the
# end it still starts and stops.
set -euo pipefail
program=$1
seconds=$2
margin_kb=1024
source "$(dirname "$0")/../support/window.sh"
need_display
# Qt's default Fusion style keeps pictures of the button at each size and
# state in its pixmap cache, up to 10 MB, so a minimal Qt program grows the
# same way; the plain Windows style draws without that cache.
export QT_STYLE_OVERRIDE=Windows
pid=
trap '[ -z "$pid" ] || kill -KILL $pid 2>/dev/null || true' EXIT

title=$fact_caption
fuzz=3%
# Anonymous memory only: a leak grows the heap, while pages of mapped files
# (libraries, fonts) come in as they are first touched.
rss_kb() { awk '/^RssAnon:/ { print $2 }' "/proc/$pid/status"; }

"$program" >/dev/null 2>&1 &
pid=$!
await_window 60 || exit 1
wait_for 10 box_is "$wid" "$fuzz" $home_box || { echo "FAIL: the idle button is at $(button_box "$wid" "$fuzz")"; exit 1; }
home=$home_box

timeout 10 xdotool mousemove --window "$wid" 20 20 click 1
wait_for 10 box_is_not "$wid" "$fuzz" "$home" || { echo "FAIL: the first click did not start the button"; exit 1; }
through_cycle "$wid" "$fuzz" 30 || { echo "FAIL: the first click did not take the button through its cycle"; exit 1; }
timeout 10 xdotool mousemove --window "$wid" 20 20 click 1
wait_for 10 box_is "$wid" "$fuzz" "$home" || { echo "FAIL: a click after the cycle did not bring the button home"; exit 1; }

first=0 last=0 clicks=0
start=$SECONDS
while [ $((SECONDS - start)) -lt "$seconds" ]; do
  if [ $((RANDOM % 3)) -eq 0 ]; then
    timeout 10 xdotool mousemove --window "$wid" $((RANDOM % 300)) $((RANDOM % 300)) click 1
    clicks=$((clicks + 1))
  fi
  sleep "0.$((RANDOM % 10))"
  kb=$(rss_kb) || { echo "FAIL: the program ended"; exit 1; }
  elapsed=$((SECONDS - start))
  if [ $((elapsed * 3)) -lt "$seconds" ]; then
    [ "$kb" -le "$first" ] || first=$kb
  elif [ $((elapsed * 3)) -ge $((seconds * 2)) ]; then
    [ "$kb" -le "$last" ] || last=$kb
  fi
done
echo "$clicks clicks; anonymous resident peak ${first} kB in the first third, ${last} kB in the last"
[ "$last" -le $((first + margin_kb)) ] || { echo "FAIL: resident memory grew by $((last - first)) kB"; exit 1; }
answers_clicks "$wid" "$fuzz" "$home" || { echo "FAIL: the program stopped answering clicks"; exit 1; }
kill -TERM $pid
wait $pid
pid=
echo PASS
