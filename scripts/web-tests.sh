#!/usr/bin/env bash
# web-tests.sh: builds the web preset (the page, and the behaviour suites for
# node) and runs its tests: the suites under node and the page in Chromium,
# Firefox ESR and WebKitGTK. WebKitGTK draws on an X server: without a
# DISPLAY, one of its own is started.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/provision/setup.sh test
cmake --preset web
cmake --build --preset web
if [ -z "${DISPLAY:-}" ]; then
  source scripts/lib/display.sh
  xvfb=
  xvfb_dir=$(mktemp -d /tmp/zhmi-xvfb.XXXXXX)
  trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$xvfb_dir"' EXIT
  start_xvfb 240 259 "$xvfb_dir"
  export DISPLAY=:$display
fi
ctest --preset web
source scripts/lib/platform_skips.sh
show_platform_skips web
