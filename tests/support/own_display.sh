#!/usr/bin/env bash
# own_display.sh COMMAND...: runs COMMAND with DISPLAY naming an Xvfb of its
# own, started for it and ended after it; its status is COMMAND's. Tests run
# at once on one machine so never share a pointer, a keyboard focus or a
# screen: what one clicks, types or reads back is its own program's. Without
# Xvfb the test is lacking (lacking.sh).
set -euo pipefail
# GoogleTest's discovery lists a program's tests at build time, through
# this script: that shows no window, and starts no display.
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac
here=$(dirname "$0")
source "$here/lacking.sh"
source "$here/../../scripts/lib/display.sh"
command -v Xvfb >/dev/null || lacking "Xvfb"
dir=$(mktemp -d /tmp/zhmi-display.XXXXXX)
xvfb=
trap 'stop_xvfb "$xvfb"; rm -rf "$dir"' EXIT
start_xvfb "$dir"
status=0
DISPLAY=:$display "$@" || status=$?
exit "$status"
