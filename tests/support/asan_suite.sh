#!/usr/bin/env bash
# asan_suite.sh: the sanitizer build's suite, every test but GNOME's and KDE
# Plasma's, which the Linux suite runs: under the sanitizer, on a busy
# machine, the program answers those compositors' input too late for a click
# to land where a screenshot showed the moving button.
set -euo pipefail
echo "left out under the sanitizer, run in the Linux suite: desktop.gnome.*, desktop.kde.*"
exec ctest --preset linux-asan -j "${ZHMI_JOBS:-$(nproc)}" -E '^desktop\.(gnome|kde)\.'
