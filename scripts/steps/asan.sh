#!/usr/bin/env bash
# asan.sh: the sanitizer build's suite. Its preset leaves out the tests
# labelled slow, soak and full-desktop (CMakePresets.json), which the Linux
# suite runs; they are named here.
set -euo pipefail
cd "$(dirname "$0")/../.."
echo "left out under the sanitizer, run in the Linux suite:"
ctest --test-dir build/linux-asan -N -L '^(slow|soak|full-desktop)$' | sed -n 's/^ *Test *#[0-9]*: /  /p'
exec ctest --preset linux-asan -j "${ZHMI_JOBS:-$(nproc)}"
