#!/usr/bin/env bash
# test.sh: installs what is missing, builds everything and runs every test:
# the Linux suite on a private Xvfb, the package installed and started, the
# fuzzer and the sanitizer suite, then the Windows builds and their tests under
# Wine on the same display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test

cmake --preset linux
cmake --build --preset linux

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/tmp/zhmi-xvfb.log 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.1
done
export DISPLAY=$display

ctest --preset linux
bash tests/package.sh
bash scripts/hardening-tests.sh
bash scripts/windows-tests.sh
