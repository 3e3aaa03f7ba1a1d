#!/usr/bin/env bash
# i386-root.sh: a Debian root of its own, beside the host's system, with the
# 32-bit Wine in it, so that 32-bit Windows programs run here without i386
# packages on the host (where, on a kernel that runs no 32-bit code, they
# would break the host's 64-bit Wine). The root is the host's release for
# amd64 with the i386 architecture added, so that debootstrap, apt and dpkg
# run as the host's own programs do, and only the 32-bit ones, Wine's and
# those that the i386 packages run as they are installed, need the kernel's
# 32-bit side or the emulator.
#
#   i386-root.sh make             makes the root, and the emulator where one
#                                 is needed, if missing (as root)
#   i386-root.sh run DIR CMD...   runs CMD of the root with DIR bound at the
#                                 same path inside it; exits with CMD's status
#   i386-root.sh mode             prints native or emulated
#   i386-root.sh root             prints where the root is
#
# Where the kernel runs no 32-bit code, or ZHMI_I386_EMULATE=1 asks to act as
# if so, the root's 32-bit programs run under qemu-i386, to which a
# binfmt_misc handler of a user namespace of their own routes them; nothing
# is registered on the host. Whatever is mounted is mounted in a private
# mount namespace. The root and the emulator are kept in ZHMI_I386_CACHE
# (/var/cache/zhmi).
source "$(dirname "${BASH_SOURCE[0]}")/../lib/debian-root.sh"
name=i386-root.sh
root=$cache/i386-root
qemu=$cache/qemu-i386
probe=$cache/i386-probe
log=$cache/make.log
suite=$(host_suite)

# The probe is the smallest static i386 program: it exits with status 42.
make_probe() {
  local work
  work=$(mktemp -d)
  printf '.globl _start\n_start:\n movl $1, %%eax\n movl $42, %%ebx\n int $0x80\n' >"$work/probe.s"
  as --32 -o "$work/probe.o" "$work/probe.s" && ld -m elf_i386 -o "$work/probe" "$work/probe.o" &&
    mv "$work/probe" "$1"
  local status=$?
  rm -rf "$work"
  return "$status"
}

# runs_probe [EMULATOR]: whether the probe runs, by itself or under EMULATOR.
runs_probe() {
  local p=$probe status=0
  if [ ! -x "$p" ]; then
    p=$(mktemp)
    make_probe "$p" || die "cannot build the i386 probe (binutils)"
  fi
  "$@" "$p" 2>/dev/null || status=$?
  [ "$p" = "$probe" ] || rm -f "$p"
  [ "$status" = 42 ]
}

mode() {
  if [ "${ZHMI_I386_EMULATE:-0}" != 1 ] && runs_probe; then echo native; else echo emulated; fi
}

root_emulator() {
  [ "$(mode)" = emulated ] || return 0
  [ -x "$qemu" ] || die "no emulator at $qemu: run scripts/provision/setup.sh test"
  echo "$qemu"
}

# The release after the host's, whose qemu-user works with Wine: Debian 12's
# qemu-user-static 7.2 ignores MAP_FIXED_NOREPLACE, and Wine's start-up spins.
qemu_suite() {
  case "$suite" in
    bookworm) echo trixie ;;
    *) echo "$suite" ;;
  esac
}

# Fetches qemu-user of that release with apt, from a private apt state, and
# keeps only its qemu-i386, which is statically linked. apt checks the
# package against the host's Debian keyring; the host's sources, lists and
# packages stay as they are.
make_qemu() {
  local url=$1 work apt
  work=$(mktemp -d)
  chmod 755 "$work"
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
  echo "deb [signed-by=$keyring] $url $(qemu_suite) main" >"$work/sources.list"
  apt=(apt-get -q -o Dir::Etc::sourcelist="$work/sources.list" -o Dir::Etc::sourceparts=-
       -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache")
  "${apt[@]}" update && (cd "$work" && "${apt[@]}" download qemu-user) &&
    dpkg-deb --fsys-tarfile "$work"/qemu-user_*.deb | tar -x -C "$work" ./usr/bin/qemu-i386 &&
    runs_probe "$work/usr/bin/qemu-i386" &&
    mv "$work/usr/bin/qemu-i386" "$qemu"
  local status=$?
  rm -rf "$work"
  return "$status"
}

# Wine is given its settings in the root while it is made.
mapfile -t wine_settings < <(grep -v '^#' "$(dirname "${BASH_SOURCE[0]}")/../../cmake/wine.env")
root_env+=("${wine_settings[@]}")

# in_root COMMAND...: apt and dpkg in the root.
in_root() {
  entry yes /proc /dev /sys -- "${root_env[@]}" "$@"
  "${entry[@]}"
}

# The root's own Wine prefix, for trying things by hand, which also shows that
# Wine starts. It runs without a process namespace of its own: under
# emulation, in one that sees the host's /proc, Wine cannot load ntdll.so.
root_prefix() {
  entry no /proc /dev /sys -- "${root_env[@]}" sh -c 'wineboot -i && wineserver -w'
  "${entry[@]}"
}

# Whether the root is there, with Wine, and made for amd64: one made wholly
# for i386, as roots here once were, runs apt and dpkg under the emulator
# too, and is made anew.
root_made() {
  [ -f "$root/usr/lib/wine/wine" ] &&
    [ "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Architecture}' dpkg 2>/dev/null)" = amd64 ]
}

# Makes the root beside its place and moves it there when Wine in it has
# made its own prefix, which shows that it starts. dpkg is told not to wait
# for each file to reach the disk: a root is remade, not repaired.
make_root() {
  local url=$1 final=$root root=$root.new
  rm -rf "$root"
  bootstrap "$suite" amd64 "$url" "$root"
  echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"
  step "the i386 architecture added to the root" in_root dpkg --add-architecture i386
  step "apt-get update in the root" in_root apt-get -q update
  step "wine32 installed in the root" in_root apt-get -q install -y --no-install-recommends wine wine32:i386
  step "the root's Wine prefix" root_prefix
  rm -rf "$final"
  mv "$root" "$final"
}

verb_make() {
  start_making lock
  [ -x "$probe" ] || make_probe "$probe" || die "cannot build the i386 probe (binutils)"
  local m
  m=$(mode)
  echo "i386-root.sh: 32-bit code runs $m"
  if root_made && { [ "$m" = native ] || [ -x "$qemu" ]; }; then
    echo "i386-root.sh: $root is there"
    return
  fi
  local url
  host_mirror
  [ "$m" = native ] || [ -x "$qemu" ] || step "qemu-i386 from qemu-user of $(qemu_suite)" make_qemu "$url"
  root_made && return
  SECONDS=0
  make_root "$url"
  echo "i386-root.sh: made $root in $SECONDS s"
}

verb_run() {
  local dir=$1
  shift
  [ -f "$root/usr/lib/wine/wine" ] || die "no i386 root at $root: run scripts/provision/setup.sh test"
  run_in_root "$dir" -- "$@"
}

verb_mode() { mode; }

verb_root() { echo "$root"; }

serve "make | run DIR COMMAND... | mode | root" "$@"
