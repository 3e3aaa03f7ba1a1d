#!/usr/bin/env bash
# hardening-tests.sh: the form-stream fuzzer for a fixed budget, then the
# native suite built and run with AddressSanitizer and UndefinedBehaviorSanitizer.
# Expects what scripts/test.sh leaves: the packages installed, build/linux
# built and an X display in DISPLAY.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -n "${DISPLAY:-}" ] || { echo "hardening-tests.sh: DISPLAY is not set" >&2; exit 1; }

bash tests/fuzz/run.sh "${ZHMI_FUZZ_SECONDS:-60}"
cmake --preset linux-asan
cmake --build --preset linux-asan -j 2
ctest --preset linux-asan
