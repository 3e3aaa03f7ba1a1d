#!/usr/bin/env bash
# package.sh: builds the Debian package, installs it on this machine, starts
# the installed program as a user would and removes the package again. Needs
# an X display in DISPLAY, and root or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
desktop-file-validate packaging/zhmi.desktop
cmake --build --preset linux --target package
deb=$(ls build/linux/zhmi_*.deb)
was_installed=$(dpkg-query -W -f='${Status}' zhmi 2>/dev/null | grep -c "install ok installed" || true)
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "./$deb" >/dev/null
trap '[ "$was_installed" = 1 ] || "${sudo[@]}" apt-get remove -y -q zhmi >/dev/null' EXIT

for size in 16 32 48 64 128 256; do
  test -s "/usr/share/icons/hicolor/${size}x${size}/apps/zhmi.png"
done
desktop-file-validate /usr/share/applications/zhmi.desktop
bash tests/blackbox.sh "Задание" /usr/bin/zhmi
echo "the installed package works: $deb"
