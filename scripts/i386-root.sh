#!/usr/bin/env bash
# i386-root.sh: a 32-bit Debian root of its own, beside the host's system,
# with the 32-bit Wine in it, so that 32-bit Windows programs run here without
# i386 packages on the host (where they would break the host's 64-bit Wine on
# a kernel that runs no 32-bit code).
#
#   i386-root.sh make             makes the root if it is missing (as root)
#   i386-root.sh run DIR CMD...   runs CMD of the root with DIR bound at the
#                                 same path inside it; exits with CMD's status
#   i386-root.sh mode             prints native or emulated
#   i386-root.sh root             prints where the root is
#
# Where the kernel runs no 32-bit code, or ZHMI_I386_EMULATE=1 asks to act so,
# the root's programs run under qemu-i386, to which a binfmt_misc handler of a
# user namespace of their own routes them; nothing is registered on the host.
# Whatever is mounted is mounted in a private mount namespace only.
set -euo pipefail

cache=${ZHMI_I386_CACHE:-/var/cache/zhmi}
root=$cache/i386-root
qemu=$cache/qemu-i386
probe=$cache/i386-probe
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")

die() { echo "i386-root.sh: $*" >&2; exit 1; }

# The probe is the smallest static i386 program: it exits with status 42.
make_probe() {
  local work
  work=$(mktemp -d)
  printf '.globl _start\n_start:\n movl $1, %%eax\n movl $42, %%ebx\n int $0x80\n' >"$work/probe.s"
  as --32 -o "$work/probe.o" "$work/probe.s" && ld -m elf_i386 -o "$work/probe" "$work/probe.o" &&
    mv "$work/probe" "$1"
  rm -rf "$work"
}

mode() {
  if [ "${ZHMI_I386_EMULATE:-0}" = 1 ]; then
    echo emulated
    return
  fi
  local p=$probe status=0
  if [ ! -x "$p" ]; then
    p=$(mktemp)
    make_probe "$p" || die "cannot build the i386 probe (binutils)"
  fi
  "$p" 2>/dev/null || status=$?
  [ "$p" = "$probe" ] || rm -f "$p"
  if [ "$status" = 42 ]; then echo native; else echo emulated; fi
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

# The release after the host's, whose qemu-user works with Wine; Debian 12's
# qemu-user-static 7.2 ignores MAP_FIXED_NOREPLACE and Wine's start-up spins.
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
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $url $(qemu_suite) main" >"$work/sources.list"
  apt=(apt-get -q -o Dir::Etc::sourcelist="$work/sources.list" -o Dir::Etc::sourceparts=-
       -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/cache")
  if "${apt[@]}" update >"$work/log" 2>&1 && (cd "$work" && "${apt[@]}" download qemu-user >>"$work/log" 2>&1); then
    dpkg-deb --fsys-tarfile "$work"/qemu-user_*.deb | tar -x -C "$work" ./usr/bin/qemu-i386
    "$work/usr/bin/qemu-i386" "$probe" || [ $? = 42 ] || { rm -rf "$work"; die "the fetched qemu-i386 does not run the probe"; }
    mv "$work/usr/bin/qemu-i386" "$qemu"
  else
    cat "$work/log" >&2
    rm -rf "$work"
    die "cannot fetch qemu-user from $url $(qemu_suite)"
  fi
  rm -rf "$work"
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
  [ "$(mode)" = native ] || emulator=$qemu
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
  [ "$(id -u)" = 0 ] || die "making the root needs root"
  gate=$(mktemp -u)
  mkfifo "$gate"
  unshare --user "${opts[@]}" -- sh -c 'read -r go <"$0" && exec "$@"' "$gate" "$@" &
  pid=$!
  until [ "$(readlink "/proc/$pid/ns/user")" != "$(readlink /proc/self/ns/user)" ]; do sleep 0.01; done
  echo "0 0 4294967295" >"/proc/$pid/uid_map"
  echo "0 0 4294967295" >"/proc/$pid/gid_map"
  echo go >"$gate"
  wait "$pid" || status=$?
  rm -f "$gate"
  return "$status"
}

# In the root, as its root user: what apt, dpkg and Wine are given.
root_env=(PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)

in_root() {
  entry yes /proc /dev /sys -- "${root_env[@]}" "$@"
  "${entry[@]}"
}

make_root() {
  local url=$1 new=$root.new
  rm -rf "$new"
  echo "i386-root.sh: debootstrap $suite i386 from $url into $root"
  local opts=(--arch=i386 --variant=minbase --include=ca-certificates
              --keyring=/usr/share/keyrings/debian-archive-keyring.gpg)
  if [ "$(mode)" = native ]; then
    debootstrap "${opts[@]}" "$suite" "$new" "$url" >"$cache/debootstrap.log" 2>&1 ||
      { tail -n 20 "$cache/debootstrap.log" >&2; die "debootstrap failed; its log is $cache/debootstrap.log"; }
  else
    debootstrap "${opts[@]}" --foreign "$suite" "$new" "$url" >"$cache/debootstrap.log" 2>&1 ||
      { tail -n 20 "$cache/debootstrap.log" >&2; die "debootstrap's first stage failed; its log is $cache/debootstrap.log"; }
    # mknod is refused in a user namespace: debootstrap skips the device
    # nodes when it believes it is in a container.
    root=$new entry yes -- "${root_env[@]}" container=lxc /debootstrap/debootstrap --second-stage
    "${entry[@]}" >>"$cache/debootstrap.log" 2>&1 ||
      { tail -n 20 "$cache/debootstrap.log" >&2; die "debootstrap's second stage failed; its log is $cache/debootstrap.log"; }
  fi
  root=$new in_root apt-get -q update
  root=$new in_root apt-get -q install -y --no-install-recommends wine wine32
  mv "$new" "$root"
}

case "${1:-}" in
  make)
    [ "$(id -u)" = 0 ] || die "making the root needs root"
    [ ! -f "$root/usr/lib/wine/wine" ] || exit 0
    mkdir -p "$cache"
    command -v debootstrap >/dev/null ||
      { apt-get -q update && DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap; }
    [ -x "$probe" ] || make_probe "$probe" || die "cannot build the i386 probe (binutils)"
    url=$(mirror)
    [ -n "$url" ] || die "no Debian mirror for $suite in the host's apt sources"
    echo "i386-root.sh: 32-bit code runs $(mode)"
    [ "$(mode)" = native ] || [ -x "$qemu" ] || make_qemu "$url"
    SECONDS=0
    make_root "$url"
    echo "i386-root.sh: made $root in $SECONDS s"
    ;;
  run)
    dir=$2
    shift 2
    [ -f "$root/usr/lib/wine/wine" ] || die "no root at $root: run scripts/setup.sh test"
    binds=(/proc /dev /sys "$dir")
    [ ! -d /tmp/.X11-unix ] || binds+=(/tmp/.X11-unix)
    pass=(HOME=/root PATH=/usr/bin:/bin)
    while IFS= read -r name; do pass+=("$name=${!name}"); done < <(compgen -e | grep -E '^(DISPLAY|LANG|LC_[A-Z]+|WINE[A-Z_]*)$')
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
