#!/usr/bin/env bash
# debpkg-roots.sh: clean roots of Debian 12 (bookworm) and 13 (trixie), in
# which the source package is built as Debian's build daemons build it and
# its autopkgtest is run. For each release:
#   debpkg-RELEASE-minimal  debootstrap's minbase with a user "user", never
#                           changed afterwards: the test bed
#   debpkg-RELEASE-buildd   a copy of it with build-essential, where a build
#                           starts from and installs only the Build-Depends
# Each use runs on an overlay, so neither root ever changes once made.
#
#   debpkg-roots.sh make RELEASE...     makes the roots if missing (as root)
#   debpkg-roots.sh fresh RELEASE KIND SCRATCH BINDS... -- CMD...
#                                       runs CMD as root of the KIND root
#                                       (minimal or buildd) of RELEASE on an
#                                       overlay whose changes go to SCRATCH,
#                                       with each folder of BINDS bound at
#                                       the same path; apt's lists are
#                                       brought up to date first
#
# The roots and apt's downloads are kept in ZHMI_I386_CACHE (/var/cache/zhmi),
# the downloads in a folder for each root (debpkg-RELEASE-KIND-apt), so that
# a build and a test, run at once, never wait for each other's apt. Whatever is mounted is mounted in a
# private mount namespace.
set -euo pipefail

name=debpkg-roots.sh
cache=${ZHMI_I386_CACHE:-/var/cache/zhmi}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
source "$(dirname "${BASH_SOURCE[0]}")/../lib/debian-root.sh"
root_emulator() { :; }

root_env=(PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)

known() {
  case "$1" in
    bookworm | trixie) ;;
    *) die "no such release here: $1 (bookworm or trixie)" ;;
  esac
}

# in_root COMMAND...: COMMAND as root of $root, apt's downloads kept.
in_root() {
  entry no /proc /dev /sys "$archives=/var/cache/apt/archives" -- "${root_env[@]}" "$@"
  "${entry[@]}"
}

make_release() {
  local release=$1 url=$2 minimal=$cache/debpkg-$1-minimal buildd=$cache/debpkg-$1-buildd root
  archives=$cache/debpkg-$1-buildd-apt
  log=$cache/debpkg-$1.log
  mkdir -p "$archives/partial"
  exec 9>"$cache/debpkg-$release.lock"
  flock 9
  if [ -d "$minimal" ] && [ -d "$buildd" ]; then
    echo "$name: $minimal and $buildd are there"
    return
  fi
  : >"$log"
  SECONDS=0
  if [ ! -d "$minimal" ]; then
    root=$minimal.new
    rm -rf "$root"
    bootstrap "$release" amd64 "$url" "$root"
    # A root is remade, not repaired: dpkg need not wait for each file to reach the disk.
    echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
    step "apt-get update in the $release root" in_root apt-get -q update
    step "its user" in_root useradd --create-home --shell /bin/bash user
    mv "$root" "$minimal"
  fi
  root=$buildd.new
  rm -rf "$root"
  cp -a "$minimal" "$root"
  step "build-essential in the $release build root" \
    in_root apt-get -q install -y --no-install-recommends build-essential
  mv "$root" "$buildd"
  echo "$name: made the $release roots in $SECONDS s"
}

verb_make() {
  [ "$(id -u)" = 0 ] || die "making the roots needs root"
  [ $# -gt 0 ] || die "which releases? bookworm, trixie"
  command -v debootstrap >/dev/null || die "debootstrap is missing: scripts/provision/setup.sh test installs it"
  local url release
  url=$(mirror)
  [ -n "$url" ] || die "no Debian mirror for $(host_suite) in the host's apt sources"
  mkdir -p "$cache"
  for release in "$@"; do
    known "$release"
    make_release "$release" "$url"
  done
}

verb_fresh() {
  local release=$1 kind=$2 scratch=$3 binds=(/proc /dev /sys)
  shift 3
  known "$release"
  local lower=$cache/debpkg-$release-$kind
  [ -d "$lower" ] || die "no root at $lower: run bash scripts/provision/debpkg-roots.sh make $release"
  archives=$cache/debpkg-$release-$kind-apt
  mkdir -p "$archives/partial"
  # apt in every fresh root of a kind keeps its downloads in the one folder,
  # whose lock it will not wait for: another run of this machine's is waited for here.
  exec 8>"$archives.lock"
  flock 8
  while [ "$1" != -- ]; do binds+=("$1"); shift; done
  shift
  mkdir -p "$scratch/changes" "$scratch/work" "$scratch/root"
  root=$scratch/root root_overlay=$lower:$scratch/changes:$scratch/work
  binds+=("$archives=/var/cache/apt/archives")
  entry no "${binds[@]}" -- "${root_env[@]}" sh -c 'apt-get -qq update && exec "$@"' sh "$@"
  exec "${entry[@]}"
}

serve "make RELEASE... | fresh RELEASE KIND SCRATCH BINDS... -- COMMAND..." "$@"
