#!/usr/bin/env bash
# debian13.sh [build|suite|package]: the project on Debian 13 (trixie) as
# well as on the host's Debian 12, in the roots that
# scripts/provision/debian13-root.sh makes. In the build root, the Linux
# preset is built, then its whole suite run (tests/release/debian13_suite.sh).
# Then the package this machine builds is installed with apt on a fresh
# minimal Debian 13, where its dependencies alone must bring what the program
# needs and the Wayland platform it recommends, and the installed program
# passes the black-box check on an Xvfb of this machine. A part named runs
# alone; each says how long it took. Needs root.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/support/lacking.sh
roots=scripts/provision/debian13-root.sh
[ -d "$(bash "$roots" root)" ] || lacking "Debian 13 root ($(bash "$roots" root); scripts/provision/setup.sh test makes it)"

parts=("$@")
[ $# -gt 0 ] || parts=(build suite package)
for part in "${parts[@]}"; do
  case $part in
    build | suite)
      start=$SECONDS
      bash "$roots" run "$PWD" bash tests/release/debian13_suite.sh "$part"
      echo "debian13.sh: the Linux preset's $part passed in Debian 13 in $((SECONDS - start)) s"
      ;;
    package) ;;
    *) echo "usage: debian13.sh [build|suite|package]..." >&2; exit 2 ;;
  esac
done
[[ " ${parts[*]} " == *" package "* ]] || exit 0

start=$SECONDS
cmake --build --preset linux --target package
deb=$(ls build/linux/zhmi_*.deb)
scratch=$(mktemp -d /var/tmp/zhmi-debian13.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fresh=(bash "$roots" fresh "$scratch" "$PWD")
"${fresh[@]}" apt-get install -y -q "./$deb"
"${fresh[@]}" dpkg-query -W qt6-wayland >/dev/null ||
  { echo "FAIL: installing $deb on Debian 13 did not bring qt6-wayland, which it recommends"; exit 1; }
bash tests/support/own_display.sh bash scripts/lib/python.sh tests/scenario/run.py x -- "${fresh[@]}" /usr/bin/zhmi
echo "debian13.sh: $deb installed on a fresh Debian 13 and passed the black-box check in $((SECONDS - start)) s"
