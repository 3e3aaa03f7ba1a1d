#!/usr/bin/env bash
# mutation.sh [SUITE...]: mutation testing, run on demand and never in CI.
# Each mutant of scripts/mutation/mutants.txt in the SUITEs given (headless and timing
# by default; qt and win32, whose tests show windows, run on the X display in
# DISPLAY, or on an Xvfb of their own when it names none) is a small
# slip in the source: it is applied, the suite's tests are built and run, and
# the slip is undone. A mutant that a test fails on is killed; one that every
# test passes survived. Prints each survivor and the score: the killed share
# of the mutants not marked equivalent.
#
# The work is done in a copy of the tree under build/mutation, with build
# folders of its own, so the source tree and its normal build trees are never
# touched. MUTANTS=PATTERN runs only the mutants whose file or text matches,
# SKIP=N leaves out the first N of them and COUNT=N runs N of the rest, as
# when going on after a stop or sharing a run out;
# MUTATION_DIR=DIR works in DIR instead, so that two runs of different suites
# can go side by side.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${MUTATION_DIR:-$root/build/mutation}
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(headless timing)
for suite in "${suites[@]}"; do
  case $suite in
    headless | timing) ;;
    qt | win32) [ -n "${DISPLAY:-}" ] || exec bash "$root/tests/support/own_display.sh" bash "$0" "$@" ;;
    *) echo "mutation.sh: no suite $suite (headless, timing, qt, win32)" >&2; exit 2 ;;
  esac
done

# One run at a time: a second would copy the tree over the first's mutant.
mkdir -p "$out/tree"
exec 9>"$out/lock"
flock -n 9 || { echo "mutation.sh: another run is using $out" >&2; exit 2; }

exec python3 "$root/scripts/mutation/mutation.py" "$root" "$out" "${suites[@]}"
