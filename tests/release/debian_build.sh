#!/usr/bin/env bash
# debian_build.sh DIR [NOCHECK-DIR]: run as root in a clean build root of
# scripts/provision/debpkg-roots.sh, with DIR holding the source tree
# zhmi-VERSION: installs the Build-Depends alone, then builds the source and
# binary packages into DIR as a build daemon does, as the root's "user",
# without a network, with parallel=N for the cores it may use (ZHMI_JOBS).
# With NOCHECK-DIR, the packages are first built without the suite and
# without the packages only the suite needs, into NOCHECK-DIR; then the rest
# of the Build-Depends is installed and the same tree, not cleaned, is built
# with its suite, which builds the tests alone and runs them, into DIR. Then
# lintian of the root's release checks the source and the binary packages:
# any tag, down to the pedantic ones, fails.
set -euo pipefail
dir=$1 nocheck_dir=${2:-}
cd "$dir"
tree=$(echo zhmi-*/)
jobs=${ZHMI_JOBS:-$(nproc)}
chown -R user: "$dir"

# dpkg_build LOG OPTIONS PROFILES DPKG-BUILDPACKAGE-OPTIONS...: the Build-Depends
# of PROFILES installed, then the build as a build daemon runs it.
dpkg_build() {
  local log=$1 options=$2 profiles=$3 status=0
  shift 3
  apt-get -q build-dep -y --no-install-recommends ${profiles:+-P "$profiles"} "./$tree" >apt.log 2>&1 ||
    { cat apt.log; exit 1; }
  # A network namespace of its own has only a loopback, and that down.
  (cd "$tree" && unshare --net -- "${as_user[@]}" "DEB_BUILD_OPTIONS=$options parallel=$jobs" \
    "DEB_BUILD_PROFILES=$profiles" dpkg-buildpackage -us -uc "$@") >"$log" 2>&1 || status=$?
  [ "$status" = 0 ] || { tail -n 60 "$log"; echo "FAIL: dpkg-buildpackage failed ($status); the log is $dir/$log"; exit 1; }
  grep -q "ninja -j$jobs " "$log" || { echo "FAIL: the build in $log did not run $jobs jobs at once"; exit 1; }
}

as_user=(setpriv --reuid=user --regid=user --init-groups env -i HOME=/home/user PATH=/usr/bin:/bin LANG=C.UTF-8)
built=()
if [ -n "$nocheck_dir" ]; then
  dpkg_build nocheck.log nocheck nocheck
  ! grep -E "ctest|tests passed" nocheck.log || { echo "FAIL: a build without its checks ran them"; exit 1; }
  mkdir -p "$nocheck_dir"
  mv ./*.deb ./*.buildinfo ./*.changes nocheck.log "$nocheck_dir/"
  cp zhmi_*.dsc zhmi_*.tar.* "$nocheck_dir/"
  built+=("$(echo "$nocheck_dir"/zhmi_*.changes)")
  # What dh recorded as done, so that the build with checks runs every step
  # again, on the build tree as it stands.
  (cd "$tree" && "${as_user[@]}" dh_clean)
  dpkg_build build.log "" "" -nc -b
else
  dpkg_build build.log "" ""
fi
grep -E "^100% tests passed, 0 tests failed out of [1-9]" build.log || { echo "FAIL: the build ran no suite"; exit 1; }
built+=("$(echo zhmi_*.changes)")

apt-get -q install -y --no-install-recommends lintian >>apt.log 2>&1 || { cat apt.log; exit 1; }
# Debian 12's lintian knows the policy up to 4.6.2; the package follows the
# policy Debian takes uploads under today, as a package backported to
# Debian 12 does. An override of the tag would be unused, and so a tag, on 13.
. /etc/os-release
lintian=(lintian --pedantic -I --fail-on error,warning,info,pedantic)
[ "$VERSION_CODENAME" != bookworm ] || lintian+=(--suppress-tags newer-standards-version)
for changes in "${built[@]}"; do
  tags=$("${as_user[@]}" "${lintian[@]}" "$changes" 2>&1) && [ -z "$tags" ] ||
    { echo "FAIL: lintian $(dpkg-query -W -f='${Version}' lintian) says of $changes:"; echo "$tags"; exit 1; }
  echo "lintian $(dpkg-query -W -f='${Version}' lintian) says nothing of $changes"
done
