#!/usr/bin/env bash
# run.sh: installs what is missing, builds the Linux program and opens its window
# on the session's display, X11 or Wayland.
# The build leaves out the tests and benchmarks, whose packages running does
# not need; scripts/test.sh turns them on again in the same build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/open_window.sh
bash scripts/provision/setup.sh run
cmake --preset linux -DZHMI_TESTS=OFF -DZHMI_BENCH=OFF >/dev/null
cmake --build --preset linux --target zhmi
open_window build/linux/zhmi
