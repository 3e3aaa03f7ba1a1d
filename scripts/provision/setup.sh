#!/usr/bin/env bash
# setup.sh [run|test|web] [--list|--packages]: installs the Debian packages
# that building and running (or building and testing, or building the web
# page) need, if any are missing; for testing, it also makes the i386 root
# whose Wine runs the 32-bit Windows programs, and the Debian 13 roots the
# project is also built, tested and installed in, unless --packages says the
# packages alone.
set -euo pipefail
lean=()
packages=(g++ cmake ninja-build qt6-base-dev libwayland-dev pkgconf fonts-dejavu-core python3)
if [ "${1:-run}" = test ]; then
  packages+=(googletest libgtest-dev libbenchmark-dev libx11-dev xvfb xdotool imagemagick desktop-file-utils dpkg-dev lintian dpkg-repack
             mingw-w64 g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 wine wine64 openbox wmctrl
             clang libclang-rt-dev valgrind at-spi2-core python3-pyatspi python3-pefile python3-psutil dbus orca gdb debootstrap
             emscripten nodejs chromium chromium-driver python3-selenium firefox-esr webkit2gtk-driver python3-websocket appstream faketime locales
             sway wtype wayvnc grim weston qt6-wayland)
  # Tools used alone, whose recommended packages would add hundreds: hardening-check and diffoscope.
  lean=(devscripts diffoscope-minimal)
  # The desktops' compositors without their recommends, which would bring
  # whole desktops: KDE Plasma's kwin on X11 and on Wayland with its Breeze
  # frame and what the tests' client of its fake input is built from;
  # GNOME's mutter and shell headless with what their screen casts need;
  # D-Bus from Python, and OCR of title bars.
  lean+=(kwin-x11 kwin-wayland breeze plasma-wayland-protocols libwayland-dev pkgconf python3-dbus
         mutter gnome-shell xwayland pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-plugins-base
         python3-gi gir1.2-gstreamer-1.0 tesseract-ocr tesseract-ocr-rus tesseract-ocr-eng)
  # Xfce's, MATE's and Cinnamon's window managers, with the settings'
  # schemas that marco and muffin abort without, from their desktops'
  # settings daemons: the rest of those desktops stays out.
  lean+=(xfwm4 marco mate-settings-daemon-common muffin cinnamon-settings-daemon)
  command -v npm >/dev/null || packages+=(npm)
elif [ "${1:-run}" = web ]; then
  packages+=(emscripten nodejs)
else
  # Qt's platform for a Wayland session that serves no X.
  packages+=(qt6-wayland)
fi
# With --list after the purpose, the packages are listed, not installed.
if [ "${2:-}" = --list ]; then
  printf '%s\n' "${packages[@]}" "${lean[@]}"
  exit 0
fi
not_installed() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing < <(not_installed "${packages[@]}")
mapfile -t missing_lean < <(not_installed "${lean[@]}")
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# Another user of apt on this machine is waited for, not failed on.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
if [ $((${#missing[@]} + ${#missing_lean[@]})) -gt 0 ]; then
  echo "Installing: ${missing[*]} ${missing_lean[*]}"
  "${apt[@]}" update -q
  [ ${#missing[@]} -eq 0 ] || "${apt[@]}" install -y -q "${missing[@]}"
  [ ${#missing_lean[@]} -eq 0 ] || "${apt[@]}" install -y -q --no-install-recommends "${missing_lean[@]}"
fi
[ "${1:-run}" = test ] && [ "${2:-}" != --packages ] || exit 0
# The 32-bit Windows programs are tested under the Wine of an i386 root.
"${sudo[@]}" bash "$(dirname "$0")/i386-root.sh" make
# The Linux build and its package are also tested on Debian 13.
"${sudo[@]}" bash "$(dirname "$0")/debian13-root.sh" make
# The source package is built and its autopkgtest run in clean Debian 12 and 13 roots.
"${sudo[@]}" bash "$(dirname "$0")/debpkg-roots.sh" make bookworm trixie
