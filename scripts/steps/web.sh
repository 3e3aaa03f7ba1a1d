#!/usr/bin/env bash
# web.sh: builds the web preset (the page, and the behaviour suites for
# node) and runs its tests: the suites under node and the page in Chromium,
# Firefox ESR and WebKitGTK, which draws on an X server of each test's own.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/provision/setup.sh test --packages
cmake --preset web
cmake --build --preset web
ctest --preset web -j "${ZHMI_JOBS:-$(nproc)}"
source scripts/lib/platform_skips.sh
show_platform_skips web
