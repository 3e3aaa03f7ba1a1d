#!/usr/bin/env bash
# debian13_suite.sh build|suite: run in the Debian 13 build root by
# debian13.sh. "build" builds the Linux preset with every compiler warning an
# error, and fails on any other warning, CMake's or the linker's; "suite" runs
# its whole suite, each test that shows windows on an Xvfb of its own, where
# nothing may be skipped but what it names.
set -euo pipefail
cd "$(dirname "$0")/../.."
export ZHMI_STRICT=1
echo "Debian $(cat /etc/debian_version): $(g++ --version | head -n 1), $(cmake --version | head -n 1)"
if [ "$1" = build ]; then
  logs=$(mktemp -d)
  trap 'rm -rf "$logs"' EXIT
  cmake --preset linux -DCMAKE_COMPILE_WARNING_AS_ERROR=ON 2>&1 | tee "$logs/configure.log"
  cmake --build --preset linux 2>&1 | tee "$logs/build.log"
  ! grep -E 'warning:|CMake Warning' "$logs"/*.log || { echo "FAIL: the build on Debian 13 warns (above)"; exit 1; }
  exit 0
fi
# The scenarios on Wayland, GNOME, KDE Plasma, Xfce, MATE and Cinnamon, and
# the screen reader's test, run on the host only: the root carries neither
# the compositors and window managers nor Orca, and Debian 13 renames the
# tools they read the compositors with.
echo "left out on Debian 13, run on the host: wayland.*, desktop.{gnome,kde,xfwm,marco,muffin}.* and accessibility.orca"
ctest --preset linux -j "${ZHMI_JOBS:-$(nproc)}" -E '^(wayland\.|desktop\.(gnome|kde|xfwm|marco|muffin)\.|accessibility\.orca$)'
