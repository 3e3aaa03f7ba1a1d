#!/usr/bin/env bash
# soak.sh WINE-RUN EXE GUI-OBJECTS [SECONDS]: runs the Windows program under
# Wine on the X display in DISPLAY for SECONDS (60), clicking its window at
# random places and times. Every few seconds it samples the program's GDI and
# USER objects, windows and handles, as GUI-OBJECTS reads them inside Wine,
# and the resident memory of its Wine process. The largest of each held over
# two samples in a row in the last third of the run must not pass the
# largest in the first third (by a little, for memory). A count missing from
# a sample fails, but for one that this Wine cannot give at all, which is
# said so by name.
# Screenshots show that the clicks were answered: the first starts the
# button, and at the end it still starts and stops.
set -uo pipefail
wine_run=$1
exe=$2
helper=$3
duration=${4:-60}
source "$(dirname "$0")/../../support/window.sh"
need_display
title=$fact_caption
seed=${SOAK_SEED:-$RANDOM}
RANDOM=$seed
echo "seed $seed (SOAK_SEED=$seed repeats the clicks)"

"$wine_run" "$exe" >/dev/null 2>&1 &
launcher=$!
samples=$(mktemp)
trap 'rm -f "$samples"; end_family $launcher' EXIT

found_window() { wid=$(own_window "$launcher" "$title") && [ -n "$wid" ]; }
# The Wine process is the one the launcher's wine became, named after the exe.
found_process() { pid=$(pgrep -P "$launcher" -x "$(basename "$exe")") && [ -n "$pid" ]; }
ended() { ! kill -0 "$pid" 2>/dev/null; }

wait_for 120 found_window || { echo "FAIL: no window titled '$title'"; exit 1; }
wait_for 10 found_process || { echo "FAIL: no process $(basename "$exe") under the launcher"; exit 1; }

# The idle button where it stands, as this Wine draws it, once two
# screenshots agree.
fuzz=10%
idle() { home=$(button_box "$wid" "$fuzz") && sleep 0.3 && [ -n "$home" ] && box_is "$wid" "$fuzz" "$home"; }
wait_for 30 idle || { echo "FAIL: the window never came to rest"; exit 1; }
click_box "$wid" "$home"
wait_for 10 box_is_not "$wid" "$fuzz" "$home" || { echo "FAIL: a click on the idle button at $home did not start it"; exit 1; }

# One line a sample: seconds since the start, the counts, the resident KiB.
sample() {
  local objects rss
  objects=$("$wine_run" "$helper" "$(basename "$exe")") || return
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status") || return
  echo "$SECONDS $objects rss=$rss" | tee -a "$samples"
}

SECONDS=0
while [ "$SECONDS" -lt "$duration" ]; do
  for _ in 1 2 3; do
    # One click in three lands where the idle button stands, so that the
    # animation starts and stops often; the others anywhere in the window.
    if [ $((RANDOM % 3)) -eq 0 ]; then
      x=$((5 + RANDOM % 50)) y=$((5 + RANDOM % 50))
    else
      x=$((RANDOM % 300)) y=$((RANDOM % 300))
    fi
    xdotool mousemove --window "$wid" "$x" "$y" click 1 2>/dev/null
    sleep "0.$((RANDOM % 9 + 1))"
  done
  sample
done

python3 - "$samples" "$duration" <<'PY' || exit 1
import sys
rows = [line.split() for line in open(sys.argv[1])]
duration = int(sys.argv[2])
samples = [(int(r[0]), dict(field.split("=") for field in r[1:])) for r in rows]
# The margin each may grow by: objects not at all, memory by 1 MiB.
margins = {"gdi": 0, "user": 0, "windows": 0, "handles": 0, "rss": 1024}
# What Wine cannot count, and why.
platform = {"user": "Wine gives no count of USER objects (its GetGuiResources answers none) and no list of them; "
                    "the windows, each a USER object, are compared instead",
            "gdi": "this Wine refuses ReadProcessMemory to every process (the 32-bit one under qemu-i386), so "
                   "the table of GDI objects cannot be read from outside; the test programs count their own"}
failed = False
for name, margin in margins.items():
    values = [(t, s[name]) for t, s in samples]
    missing = sum(v == "-" for _, v in values)
    if missing == len(values) and name in platform:
        print(f"{name}: skipped for the platform: {platform[name]}")
        continue
    if missing:
        print(f"FAIL: {name}: not counted in {missing} of {len(values)} samples")
        failed = True
        continue
    # A count held over two samples in a row: what leaks stays, while an
    # object made and freed within one paint may be caught in one sample.
    held = [(t, min(int(v), int(w))) for (t, v), (_, w) in zip(values, values[1:])]
    first = max((v for t, v in held if t < duration / 3), default=None)
    last = max((v for t, v in held if t >= duration * 2 / 3), default=None)
    if first is None or last is None:
        print(f"FAIL: {name}: too few samples to compare the first third with the last: {values}")
        failed = True
        continue
    ok = last <= first + margin
    failed |= not ok
    print(f"{name}: first third max {first}, last third max {last}: {'flat' if ok else 'GREW'}")
sys.exit(1 if failed else 0)
PY

answers_clicks "$wid" "$fuzz" "$home" || { echo "FAIL: the program stopped answering clicks"; exit 1; }
xdotool key --window "$wid" alt+F4 2>/dev/null
wait_for 10 ended || { echo "FAIL: the program did not end when its window was closed"; exit 1; }
echo "PASS"
