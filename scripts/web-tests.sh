#!/usr/bin/env bash
# web-tests.sh: builds the web preset (the page, and the behaviour suites for
# node) and runs its tests: the suites under node and the page in Debian's
# headless Chromium. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/provision/setup.sh test
cmake --preset web
cmake --build --preset web
ctest --preset web
