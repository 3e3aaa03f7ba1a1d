#!/usr/bin/env bash
# debian_build.sh DIR [nocheck]: run as root in a clean build root of
# scripts/provision/debpkg-roots.sh, with DIR holding the source tree
# zhmi-VERSION: installs the Build-Depends alone, then builds the source and
# binary packages into DIR as a build daemon does, as the root's "user",
# without a network, with parallel=N for the cores it may use. With nocheck,
# the build goes without its suite and without the packages only the suite
# needs. Then lintian of the root's release checks the source and the binary
# packages: any tag, down to the pedantic ones, fails.
set -euo pipefail
dir=$1 nocheck=${2:-}
cd "$dir"
tree=$(echo zhmi-*/)
jobs=$(nproc)
options="parallel=$jobs" profiles=()
[ -z "$nocheck" ] || { options="nocheck $options" profiles=(-P nocheck); }
chown -R user: "$dir"
apt-get -q build-dep -y --no-install-recommends "${profiles[@]}" "./$tree" >apt.log 2>&1 ||
  { cat apt.log; exit 1; }
as_user=(setpriv --reuid=user --regid=user --init-groups env -i HOME=/home/user PATH=/usr/bin:/bin LANG=C.UTF-8
         "DEB_BUILD_OPTIONS=$options" "DEB_BUILD_PROFILES=${profiles[*]:1}")
# A network namespace of its own has only a loopback, and that down.
status=0
(cd "$tree" && unshare --net -- "${as_user[@]}" dpkg-buildpackage -us -uc) >build.log 2>&1 || status=$?
[ "$status" = 0 ] || { tail -n 60 build.log; echo "FAIL: dpkg-buildpackage failed ($status); the log is $dir/build.log"; exit 1; }
grep -q "ninja -j$jobs " build.log || { echo "FAIL: the build did not run $jobs jobs at once"; exit 1; }
if [ -z "$nocheck" ]; then
  grep -E "^100% tests passed, 0 tests failed out of [1-9]" build.log ||
    { echo "FAIL: the build ran no suite"; exit 1; }
elif grep -E "ctest|tests passed" build.log; then
  echo "FAIL: a build without its checks ran them"; exit 1
fi

apt-get -q install -y --no-install-recommends lintian >>apt.log 2>&1 || { cat apt.log; exit 1; }
changes=$(echo zhmi_*.changes)
# Debian 12's lintian knows the policy up to 4.6.2; the package follows the
# policy Debian takes uploads under today, as a package backported to
# Debian 12 does. An override of the tag would be unused, and so a tag, on 13.
. /etc/os-release
lintian=(lintian --pedantic -I --fail-on error,warning,info,pedantic)
[ "$VERSION_CODENAME" != bookworm ] || lintian+=(--suppress-tags newer-standards-version)
tags=$("${as_user[@]}" "${lintian[@]}" "$changes" 2>&1) && [ -z "$tags" ] ||
  { echo "FAIL: lintian $(dpkg-query -W -f='${Version}' lintian) says of $changes:"; echo "$tags"; exit 1; }
echo "lintian $(dpkg-query -W -f='${Version}' lintian) says nothing of $changes"
