#!/usr/bin/env bash
# i386-root.sh: a 32-bit Debian root of its own, beside the host's system,
# with the 32-bit Wine in it, so that 32-bit Windows programs run here without
# i386 packages on the host (where, on a kernel that runs no 32-bit code,
# they would break the host's 64-bit Wine).
#
#   i386-root.sh make             makes the root, and the emulator where one
#                                 is needed, if missing (as root)
#   i386-root.sh run DIR CMD...   runs CMD of the root with DIR bound at the
#                                 same path inside it; exits with CMD's status
#   i386-root.sh mode             prints native or emulated
#   i386-root.sh root             prints where the root is
#
# Where the kernel runs no 32-bit code, or ZHMI_I386_EMULATE=1 asks to act as
# if so, the root's programs run under qemu-i386, to which a binfmt_misc
# handler of a user namespace of their own routes them; nothing is registered
# on the host. Whatever is mounted is mounted in a private mount namespace.
# The root and the emulator are kept in ZHMI_I386_CACHE (/var/cache/zhmi).
set -euo pipefail

cache=${ZHMI_I386_CACHE:-/var/cache/zhmi}
root=$cache/i386-root
qemu=$cache/qemu-i386
probe=$cache/i386-probe
log=$cache/make.log
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

die() { echo "i386-root.sh: $*" >&2; exit 1; }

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

# The host's Debian mirror: the first source of the host's own release with
# its main component, in either format of apt's source lists.
mirror() {
  local lists=() sources=() f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && lists+=("$f"); done
  for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && sources+=("$f"); done
  {
    [ ${#lists[@]} -eq 0 ] || awk -v suite="$suite" '
      $1 == "deb" { sub(/^deb[ \t]+(\[[^]]*\][ \t]+)?/, "")
                    if ($2 == suite) for (i = 3; i <= NF; i++) if ($i == "main") print $1 }' "${lists[@]}"
    [ ${#sources[@]} -eq 0 ] || awk -v suite="$suite" '
      BEGIN { RS = ""; FS = "\n" }
      { types = uris = suites = comps = ""; enabled = "yes"
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^#/) continue
          split($i, kv, ":[ \t]*"); key = tolower(kv[1]); value = substr($i, length(kv[1]) + 2)
          gsub(/^[ \t]+|[ \t]+$/, "", value)
          if (key == "types") types = " " value " "
          else if (key == "uris") uris = value
          else if (key == "suites") suites = " " value " "
          else if (key == "components") comps = " " value " "
          else if (key == "enabled") enabled = tolower(value)
        }
        if (enabled != "no" && types ~ / deb / && suites ~ (" " suite " ") && comps ~ / main /) {
          split(uris, u, /[ \t]+/); print u[1] } }' "${sources[@]}"
  } | head -n 1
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

# The part that runs inside the new namespaces, before the root's command:
# the binfmt_misc handler when emulating, and the bind mounts.
inner='
set -e
root=$1 emulator=$2 cwd=$3; shift 3
if [ -n "$emulator" ]; then
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  magic="\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00"
  mask="\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff"
  printf "%s" ":i386:M::$magic:$mask:$emulator:FP" >/proc/sys/fs/binfmt_misc/register
fi
while [ "$1" != -- ]; do
  mkdir -p "$root$1"
  mount --rbind "$1" "$root$1"
  shift
done
shift
exec chroot "$root" /usr/bin/env -i -C "$cwd" "$@"
'

# entry ALL-IDS BINDS... -- ENV... CMD...: sets the array entry to the command
# that runs CMD with the environment ENV in the root, in a mount namespace of
# its own, with BINDS bound at the same paths. When emulating, also in a user
# namespace of its own, which holds the binfmt_misc handler; there ALL-IDS=yes
# maps every user and group ID to itself (so that dpkg can give files to the
# root's system users), otherwise root alone is mapped. ALL-IDS=yes also adds
# a process namespace, so that /proc can be mounted inside.
entry() {
  local all_ids=$1 emulator="" cwd=/ binds=() ns=(--mount --propagation private) b
  shift
  while [ "$1" != -- ]; do binds+=("$1"); shift; done
  for b in "${binds[@]}"; do
    case "$PWD/" in "$b"/*) cwd=$PWD ;; esac
  done
  if [ "$(mode)" = emulated ]; then
    [ -x "$qemu" ] || die "no emulator at $qemu: run scripts/provision/setup.sh test"
    emulator=$qemu
  fi
  [ "$all_ids" = no ] || ns+=(--pid --fork)
  entry=(unshare)
  if [ -n "$emulator" ] || [ "$(id -u)" != 0 ]; then
    if [ "$all_ids" = yes ]; then entry=(in_all_ids); else ns+=(--map-root-user); fi
  fi
  entry+=("${ns[@]}" -- sh -c "$inner" sh "$root" "$emulator" "$cwd" "${binds[@]}" "$@")
}

# in_all_ids UNSHARE-OPTIONS... -- CMD...: runs CMD in a new user namespace
# whose ID maps, written from here, map every ID to itself. The command waits
# at a gate until the maps are there, as it has no rights before.
in_all_ids() {
  local opts=() gate pid status=0
  while [ "$1" != -- ]; do opts+=("$1"); shift; done
  shift
  gate=$(mktemp -d)
  mkfifo "$gate/open"
  unshare --user "${opts[@]}" -- sh -c 'read -r go <"$0" && exec "$@"' "$gate/open" "$@" &
  pid=$!
  until [ "$(readlink "/proc/$pid/ns/user")" != "$(readlink /proc/self/ns/user)" ]; do sleep 0.01; done
  echo "0 0 4294967295" >"/proc/$pid/uid_map"
  echo "0 0 4294967295" >"/proc/$pid/gid_map"
  echo go >"$gate/open"
  wait "$pid" || status=$?
  rm -rf "$gate"
  return "$status"
}

# What apt, dpkg and Wine are given in the root while it is made.
mapfile -t wine_settings < <(grep -v '^#' "$(dirname "${BASH_SOURCE[0]}")/../../cmake/wine.env")
root_env=(PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive
          "${wine_settings[@]}")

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

# step WHAT COMMAND...: runs COMMAND with its output in the log, and says how
# long it took; a failure ends the set-up with the end of the log.
step() {
  local what=$1 start=$SECONDS
  shift
  "$@" >>"$log" 2>&1 || { tail -n 25 "$log" >&2; die "$what failed; the whole log is $log"; }
  echo "i386-root.sh: $what: $((SECONDS - start)) s"
}

# Debootstrap's second stage runs the root's own programs: under emulation,
# in a user namespace, where mknod is refused, and debootstrap leaves the
# device nodes alone when it believes itself in a container.
second_stage() {
  entry yes -- "${root_env[@]}" container=lxc /debootstrap/debootstrap --second-stage
  "${entry[@]}"
}

# Makes the root beside its place and moves it there when Wine in it has
# made its own prefix, which shows that it starts.
make_root() {
  local url=$1 final=$root root=$root.new
  local opts=(--arch=i386 --variant=minbase --keyring="$keyring")
  case "$url" in https:*) opts+=(--include=ca-certificates) ;; esac
  rm -rf "$root"
  # debootstrap's own mounts stay in a private mount namespace.
  local private=(unshare --mount --propagation private --pid --fork)
  if [ "$(mode)" = native ]; then
    step "debootstrap $suite i386" "${private[@]}" debootstrap "${opts[@]}" "$suite" "$root" "$url"
  else
    step "debootstrap $suite i386, first stage" "${private[@]}" debootstrap "${opts[@]}" --foreign "$suite" "$root" "$url"
    step "debootstrap's second stage, emulated" second_stage
  fi
  step "apt-get update in the root" in_root apt-get -q update
  step "wine32 installed in the root" in_root apt-get -q install -y --no-install-recommends wine wine32
  step "the root's Wine prefix" root_prefix
  rm -rf "$final"
  mv "$root" "$final"
}

make_all() {
  [ "$(id -u)" = 0 ] || die "making the root needs root"
  mkdir -p "$cache"
  exec 9>"$cache/lock"
  flock 9
  [ -x "$probe" ] || make_probe "$probe" || die "cannot build the i386 probe (binutils)"
  local m
  m=$(mode)
  echo "i386-root.sh: 32-bit code runs $m"
  if [ -f "$root/usr/lib/wine/wine" ] && { [ "$m" = native ] || [ -x "$qemu" ]; }; then
    echo "i386-root.sh: $root is there"
    return
  fi
  : >"$log"
  command -v debootstrap >/dev/null || die "debootstrap is missing: scripts/provision/setup.sh test installs it"
  local url
  url=$(mirror)
  [ -n "$url" ] || die "no Debian mirror for $suite in the host's apt sources"
  [ "$m" = native ] || [ -x "$qemu" ] || step "qemu-i386 from qemu-user of $(qemu_suite)" make_qemu "$url"
  [ -f "$root/usr/lib/wine/wine" ] && return
  SECONDS=0
  make_root "$url"
  echo "i386-root.sh: made $root in $SECONDS s"
}

case "${1:-}" in
  make)
    make_all
    ;;
  run)
    dir=$2
    shift 2
    [ -f "$root/usr/lib/wine/wine" ] || die "no i386 root at $root: run scripts/provision/setup.sh test"
    binds=(/proc /dev /sys "$dir")
    [ ! -d /tmp/.X11-unix ] || binds+=(/tmp/.X11-unix)
    pass=(HOME=/root PATH=/usr/bin:/bin)
    if [ -n "${XAUTHORITY:-}" ] && [ "$(dirname "$XAUTHORITY")" != / ]; then
      binds+=("$(dirname "$XAUTHORITY")")
      pass+=(XAUTHORITY="$XAUTHORITY")
    fi
    while IFS= read -r name; do
      pass+=("$name=${!name}")
    done < <(compgen -e | grep -E '^(DISPLAY|LANG|LC_[A-Z]+|WINE[A-Z_]*)$' || true)
    entry no "${binds[@]}" -- "${pass[@]}" "$@"
    exec "${entry[@]}"
    ;;
  mode)
    mode
    ;;
  root)
    echo "$root"
    ;;
  *)
    echo "usage: i386-root.sh make | run DIR COMMAND... | mode | root" >&2
    exit 2
    ;;
esac
