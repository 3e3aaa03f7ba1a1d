#!/usr/bin/env bash
# debian_source.sh RELEASE build|autopkgtest: the source package (debian/) as
# Debian builds and tests it, in the clean roots of RELEASE (bookworm or
# trixie) that scripts/provision/debpkg-roots.sh makes, each run on an
# overlay thrown away after it.
#   build        a copy of the tree's files that git knows or would take is
#                built into build/debpkg/RELEASE by tests/release/debian_build.sh:
#                the source package and the binary ones, the suite that needs
#                no display run, lintian silent on both; on trixie the same
#                tree is first built with nocheck, into build/debpkg/trixie-nocheck,
#                and the build with its suite then builds only the tests
#   autopkgtest  the built package's autopkgtest (debian/tests), run by the
#                release's autopkgtest on a fresh minimal root, as its user,
#                its results in build/debpkg/RELEASE-autopkgtest
# Needs root.
set -euo pipefail
cd "$(dirname "$0")/../.."
release=$1 part=$2
roots=scripts/provision/debpkg-roots.sh
source tests/support/lacking.sh
[ -d "${ZHMI_I386_CACHE:-/var/cache/zhmi}/debpkg-$release-minimal" ] ||
  lacking "root debpkg-$release-minimal (bash $roots make $release makes it)"
version=$(dpkg-parsechangelog -S Version)
out=$PWD/build/debpkg/$release
scratch=$(mktemp -d /var/tmp/zhmi-debpkg.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
start=$SECONDS

build() {
  rm -rf "$out" "$out-nocheck"
  mkdir -p "$out/zhmi-$version"
  git ls-files -z --cached --others --exclude-standard | tar --null --ignore-failed-read -T - -cf - 2>/dev/null |
    tar -x -C "$out/zhmi-$version"
  bash "$roots" fresh "$release" buildd "$scratch" "$PWD" -- \
    env ZHMI_JOBS="${ZHMI_JOBS:-$(nproc)}" bash "$PWD/tests/release/debian_build.sh" "$out" "$@"
}

case "$part" in
  build)
    if [ "$release" = trixie ]; then build "$out-nocheck"; else build; fi
    ;;
  autopkgtest)
    changes=$out/zhmi_${version}_amd64.changes
    [ -f "$changes" ] || { echo "FAIL: no $changes: run $0 $release build first"; exit 1; }
    dpkg-source -x "$out/zhmi_$version.dsc" "$scratch/source" >/dev/null 2>&1
    results=$out-autopkgtest
    rm -rf "$results"
    status=0
    bash "$roots" fresh "$release" minimal "$scratch/root" "$PWD" "$scratch/source" -- sh -c '
      apt-get -q install -y --no-install-recommends autopkgtest >/dev/null &&
      exec autopkgtest --user=user --output-dir="$1" "$2/" "$3" -- null' \
      sh "$results" "$scratch/source" "$out/zhmi_${version}_amd64.deb" >"$scratch/output" 2>&1 || status=$?
    cat "$results/summary" 2>/dev/null || tail -n 40 "$scratch/output"
    if [ "$status" != 0 ]; then
      # What the tests said, from the first one's start to the summary.
      sed -n '/^autopkgtest \[[0-9:]*\]: test [^:]*: \[-/,/@@@@ summary/p' "$results/log" 2>/dev/null || true
      echo "FAIL: autopkgtest ended with $status; its log is $results/log"
      exit 1
    fi
    ;;
  *)
    echo "usage: debian_source.sh bookworm|trixie build|autopkgtest" >&2
    exit 2
    ;;
esac
echo "debian_source.sh: $part on $release passed in $((SECONDS - start)) s"
