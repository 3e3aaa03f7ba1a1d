#!/usr/bin/env bash
# asan_suite.sh: the sanitizer build's suite, every test but GNOME's, which
# the Linux suite runs: under the sanitizer the program answers mutter's
# remote input and screen cast too late on a busy machine for a click to land
# where a frame showed the button.
set -euo pipefail
echo "left out under the sanitizer, run in the Linux suite: desktop.gnome.*"
exec ctest --preset linux-asan -j "$(nproc)" -E '^desktop\.gnome\.'
