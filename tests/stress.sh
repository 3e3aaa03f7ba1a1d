#!/usr/bin/env bash
# stress.sh [RUNS [BUSY]]: runs the tests of the linux build that need a
# display (the Qt widget set's, the black-box, signal, accessibility and
# desktop scripts, and the Wayland scenarios) RUNS times in a row (3 unless
# given) beside BUSY loops that keep a core busy each (2 unless given), as
# many at once as the machine has cores, as the test command runs them, and
# prints each run's result and time. Fails if any run failed; the log of a
# failed run stays in build/linux/stress/. ZHMI_STRESS_TESTS is another
# ctest regex to run.
set -uo pipefail
runs=${1:-3}
busy=${2:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/linux
tests=${ZHMI_STRESS_TESTS:-'^(QtTest|blackbox|signals|accessibility|desktop|wayland)\.'}
loops=()

cleanup() {
  local loop
  for loop in "${loops[@]}"; do kill "$loop" 2>/dev/null; done
  wait
}
trap cleanup EXIT

[ -x "$build/zhmi" ] || { echo "FAIL: no $build/zhmi; build the linux preset first"; exit 1; }
export ZHMI_STRICT=1
for ((n = 0; n < busy; n++)); do
  { while :; do :; done; } &
  loops+=($!)
done
mkdir -p "$build/stress"

failed=0
for ((run = 1; run <= runs; run++)); do
  log=$build/stress/run$run.log
  start=$SECONDS
  if ctest --test-dir "$build" -j "$(nproc)" -R "$tests" --output-on-failure >"$log" 2>&1; then
    echo "run $run of $runs beside $busy busy loops: pass in $((SECONDS - start)) s," \
      "$(sed -n 's/.*tests failed out of \([0-9]*\)/\1/p' "$log") tests"
    rm -f "$log"
  else
    failed=1
    echo "run $run of $runs beside $busy busy loops: FAIL in $((SECONDS - start)) s:" \
      "$(sed -n '/tests FAILED:/,$s/^[[:space:]]*[0-9]* - \([^ ]*\).*/\1/p' "$log" | xargs) (log: $log)"
  fi
done
exit "$failed"
