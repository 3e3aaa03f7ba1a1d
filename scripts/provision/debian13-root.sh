#!/usr/bin/env bash
# debian13-root.sh: Debian 13 (trixie) amd64 roots of the project's own,
# beside the host's system, for building and testing there: a minimal root as
# debootstrap leaves it, which is never changed and serves as the fresh
# system a package is installed on, and a build root, a copy of it with what
# the Linux preset and its tests need.
#
#   debian13-root.sh make               makes both roots if missing (as root)
#   debian13-root.sh run DIR CMD...     runs CMD of the build root with DIR
#                                       bound at the same path inside it and
#                                       DIR/build/debian13 at DIR/build/linux,
#                                       so that the presets build apart from
#                                       the host's build; exits with CMD's status
#   debian13-root.sh fresh SCRATCH DIR CMD...
#                                       runs CMD as root of the minimal root,
#                                       with DIR bound inside it, on an overlay
#                                       whose changes go to the folder SCRATCH
#                                       and stay there for the next such run
#   debian13-root.sh root               prints where the build root is
#
# Whatever is mounted is mounted in a private mount namespace. The roots and
# apt's downloads are kept in ZHMI_I386_CACHE (/var/cache/zhmi).
source "$(dirname "${BASH_SOURCE[0]}")/../lib/debian-root.sh"
name=debian13-root.sh
minimal=$cache/debian13-minimal
build=$cache/debian13-build
archives=$cache/debian13-apt
log=$cache/debian13.log
root=$build
root_emulator() { :; }

# What the Linux preset's build and suite need, without what those packages
# merely recommend; the platform plugins are one such, which Qt needs.
packages=(g++ cmake ninja-build qt6-base-dev qt6-qpa-plugins libwayland-dev pkgconf fonts-dejavu-core python3
          googletest libgtest-dev libbenchmark-dev libx11-dev xvfb xauth xdotool imagemagick x11-utils
          valgrind at-spi2-core python3-pyatspi dbus openbox wmctrl devscripts)

# in_root COMMAND...: apt and dpkg in the root, with apt's downloads kept.
in_root() {
  entry no /proc /dev /sys "$archives=/var/cache/apt/archives" -- "${root_env[@]}" "$@"
  "${entry[@]}"
}

# Makes the minimal root beside its place, with apt's lists, and dpkg told
# not to wait for each file to reach the disk: a root is remade, not repaired.
make_minimal() {
  local url=$1 root=$minimal.new
  rm -rf "$root"
  bootstrap trixie amd64 "$url" "$root"
  echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
  step "apt-get update in the minimal root" in_root apt-get -q update
  mv "$root" "$minimal"
}

make_build() {
  local root=$build.new
  rm -rf "$root"
  cp -a "$minimal" "$root"
  step "the build's packages installed in the build root" \
    in_root apt-get -q install -y --no-install-recommends "${packages[@]}"
  mv "$root" "$build"
}

# Brings a build root made before the list above grew up to it.
add_missing() {
  local p missing=()
  for p in "${packages[@]}"; do
    in_root dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  step "apt-get update in the build root" in_root apt-get -q update
  step "${missing[*]} installed in the build root" \
    in_root apt-get -q install -y --no-install-recommends "${missing[@]}"
}

verb_make() {
  start_making debian13.lock
  mkdir -p "$archives/partial"
  if [ -d "$minimal" ] && [ -d "$build" ]; then
    echo "$name: $minimal and $build are there"
    add_missing
    return
  fi
  local url
  host_mirror
  SECONDS=0
  [ -d "$minimal" ] || make_minimal "$url"
  [ -d "$build" ] || make_build
  echo "$name: made the roots in $SECONDS s"
}

verb_run() {
  local dir=$1
  shift
  [ -d "$build" ] || die "no Debian 13 root at $build: run scripts/provision/setup.sh test"
  mkdir -p "$dir/build/debian13"
  run_in_root "$dir" "$dir/build/debian13=$dir/build/linux" -- "$@"
}

verb_fresh() {
  local scratch=$1 dir=$2
  shift 2
  [ -d "$minimal" ] || die "no Debian 13 root at $minimal: run scripts/provision/setup.sh test"
  mkdir -p "$scratch/changes" "$scratch/work" "$scratch/root"
  root=$scratch/root root_overlay=$minimal:$scratch/changes:$scratch/work
  run_in_root "$dir" "$archives=/var/cache/apt/archives" -- "${root_env[@]}" "$@"
}

verb_root() { echo "$build"; }

serve "make | run DIR COMMAND... | fresh SCRATCH DIR COMMAND... | root" "$@"
