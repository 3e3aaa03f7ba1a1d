#!/usr/bin/env bash
# windows-tests.sh: builds the 32-bit and the 64-bit Windows programs and runs
# their tests: the 32-bit exe is checked as a file, the 64-bit build runs its
# tests under Wine on the X display in DISPLAY. Needs build/linux (for the
# host tools) and the packages scripts/setup.sh installs for testing.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/linux/zhmi-host-tools.cmake ] || { echo "windows-tests.sh: build the linux preset first" >&2; exit 1; }
for preset in windows-x86 windows-x64; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
