#!/usr/bin/env bash
# run.sh: installs what is missing, builds the Linux program and opens its window.
# The build leaves out the tests and benchmarks, whose packages running does
# not need; scripts/test.sh turns them on again in the same build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/provision/setup.sh run
cmake --preset linux -DZHMI_TESTS=OFF -DZHMI_BENCH=OFF >/dev/null
cmake --build --preset linux --target zhmi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display to open the window on (DISPLAY is not set)." >&2
  echo "Run this from a desktop session, or try: xvfb-run build/linux/zhmi" >&2
  exit 1
fi
exec build/linux/zhmi
