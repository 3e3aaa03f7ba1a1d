#!/usr/bin/env bash
# package.sh: builds the Debian package, has lintian check it (any tag, down
# to the pedantic ones, fails), installs it on this machine, checks its
# AppStream metainfo, starts the installed program as a user would, and
# through a link of another name: its window's class must be the desktop
# entry's StartupWMClass, and the caption drawn with a font of the package's
# font dependency that has its letters. Then it leaves the machine as it found
# it: the package and what it pulled in are removed again, or the zhmi that
# was installed before is put back. Needs an X display in DISPLAY, and root
# or sudo.
set -euo pipefail
cd "$(dirname "$0")/../.."
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
desktop-file-validate packaging/zhmi.desktop
cmake --build --preset linux --target package
deb=$(ls build/linux/zhmi_*.deb)
tags=$(lintian -I --pedantic "$deb" 2>/dev/null) && [ -z "$tags" ] || { echo "FAIL: lintian says of $deb:"; echo "$tags"; exit 1; }

# One package test at a time on a machine: each installs the same package.
# Whatever else uses apt meanwhile is waited for, not failed on.
exec 9>/tmp/zhmi-package-test.lock
flock 9
apt_wait=(-o DPkg::Lock::Timeout=600)

installed() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }
unneeded() { apt-get -s autoremove | awk '$1 == "Remv" { print $2 }' | sort; }
# What the test pulled in and nothing needs now. Others may install packages
# on this machine meanwhile: what they asked for, and what it needs, stays.
left_over() { comm -12 <(comm -13 <(echo "$before") <(installed)) <(unneeded); }
version() { { dpkg-query -W -f='${db:Status-Abbrev} ${Version}' zhmi 2>/dev/null || true; } | awk '$1 == "ii" { print $2 }'; }

# The zhmi installed now, if any, is kept as a package that can be installed
# again, whatever repository or file it came from, with apt's mark of it.
before=$(installed)
previous=$(version)
auto=$(apt-mark showauto zhmi)
scratch=$(mktemp -d)

restore() {
  local status=$?
  if [ -n "$previous" ]; then
    "${sudo[@]}" dpkg -i "$scratch"/zhmi_*.deb >/dev/null || status=1
    [ -z "$auto" ] || "${sudo[@]}" apt-mark auto zhmi >/dev/null || status=1
  else
    "${sudo[@]}" apt-get purge "${apt_wait[@]}" -y -q zhmi >/dev/null || status=1
  fi
  local pulled_in=()
  mapfile -t pulled_in < <(left_over)
  if [ ${#pulled_in[@]} -gt 0 ]; then
    "${sudo[@]}" apt-get purge "${apt_wait[@]}" -y -q "${pulled_in[@]}" >/dev/null || status=1
  fi
  if [ "$(version)" != "$previous" ] || [ -n "$(left_over)" ]; then
    echo "package.sh: could not restore the packages as they were (zhmi ${previous:-not installed})" >&2
    status=1
  fi
  "${sudo[@]}" rm -rf "$scratch"
  exit $status
}
trap restore EXIT
if [ -n "$previous" ]; then
  (cd "$scratch" && "${sudo[@]}" dpkg-repack zhmi >/dev/null)
fi

DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install "${apt_wait[@]}" -y -q --allow-downgrades "./$deb" >/dev/null
for size in 16 32 48 64 128 256; do
  test -s "/usr/share/icons/hicolor/${size}x${size}/apps/zhmi.png"
done
for doc in /usr/share/man/man1/zhmi.1.gz /usr/share/doc/zhmi/copyright /usr/share/doc/zhmi/changelog.gz; do
  test -s "$doc"
done
desktop-file-validate /usr/share/applications/zhmi.desktop
metainfo=$(dpkg -L zhmi | grep '\.metainfo\.xml$')
report=$(appstreamcli validate --pedantic --strict --no-net --no-color "$metainfo") && ! grep -q '^[EWIP]:' <<<"$report" ||
  { echo "FAIL: appstreamcli says of $metainfo:"; echo "$report"; exit 1; }
echo "$metainfo: $report"
python3 tests/scenario/run.py x -- /usr/bin/zhmi
bash tests/release/installed_window.sh /usr/bin/zhmi
echo "the installed package works: $deb"
