#!/usr/bin/env bash
# test.sh: installs what is missing, builds everything and runs every test:
# the Linux suite on a private Xvfb, the package installed and started, the
# Linux suite and the package again on Debian 13, the fuzzer and the sanitizer
# suite, then the Windows builds and their tests under Wine on the same
# display, then the web page's suites under node and in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/lib/display.sh
# A test run by this command that lacks its display, its Wine or its browser
# fails rather than skips (tests/support/window.sh).
export ZHMI_STRICT=1

bash scripts/provision/setup.sh test

cmake --preset linux
cmake --build --preset linux

xvfb=
xvfb_dir=$(mktemp -d /tmp/zhmi-xvfb.XXXXXX)
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null; rm -rf "$xvfb_dir"' EXIT
start_xvfb 90 189 "$xvfb_dir"
export DISPLAY=:$display

ctest --preset linux
bash tests/release/package.sh
bash tests/release/debian13.sh
bash scripts/steps/hardening-tests.sh
bash scripts/windows-tests.sh
bash scripts/web-tests.sh
bash tests/release/reproducible.sh
