#!/usr/bin/env bash
# setup.sh [run|test|web]: installs the Debian packages that building and
# running (or building and testing, or building the web page) need, if any
# are missing.
set -euo pipefail
packages=(g++ cmake ninja-build qt6-base-dev fonts-dejavu-core python3)
if [ "${1:-run}" = test ]; then
  packages+=(googletest libgtest-dev libx11-dev xvfb xdotool imagemagick desktop-file-utils dpkg-dev
             mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine64
             clang libclang-rt-dev valgrind)
fi
if [ "${1:-run}" = test ]; then
  packages+=(emscripten nodejs chromium chromium-driver python3-selenium)
elif [ "${1:-run}" = web ]; then
  packages+=(emscripten nodejs)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
