#!/usr/bin/env bash
# setup.sh [run|test]: installs the Debian packages that building and running
# (or building and testing) need, if any are missing; for testing, it also
# makes the i386 root whose Wine runs the 32-bit Windows programs.
set -euo pipefail
packages=(g++ cmake ninja-build qt6-base-dev fonts-dejavu-core python3)
if [ "${1:-run}" = test ]; then
  packages+=(googletest libgtest-dev libx11-dev xvfb xdotool imagemagick desktop-file-utils dpkg-dev
             mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64
             clang libclang-rt-14-dev valgrind debootstrap)
else
  packages+=(googletest libgtest-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
fi
# The 32-bit Windows programs are tested under the Wine of an i386 root.
[ "${1:-run}" != test ] || "${sudo[@]}" bash "$(dirname "$0")/i386-root.sh" make
