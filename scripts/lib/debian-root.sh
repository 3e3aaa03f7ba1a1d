# debian-root.sh: what the Debian roots of the project share, sourced by
# scripts/provision/i386-root.sh and debian13-root.sh: the host's mirror,
# debootstrap, and running a command of a root in a private mount namespace
# with folders of the host bound inside it; nothing stays mounted on the host.
#
# The sourcing script sets name (for its messages), root and log, and
# defines root_emulator, which prints the emulator that runs the root's
# 32-bit programs, or nothing where they run natively. The roots are kept in
# ZHMI_I386_CACHE (/var/cache/zhmi).
set -euo pipefail
cache=${ZHMI_I386_CACHE:-/var/cache/zhmi}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
# What apt and dpkg are given in a root while it is made.
root_env=(PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)

die() { echo "$name: $*" >&2; exit 1; }

host_suite() { (. /etc/os-release && echo "$VERSION_CODENAME"); }

# The host's Debian mirror: the first source of the host's own release with
# its main component, in either format of apt's source lists.
mirror() {
  local suite lists=() sources=() f
  suite=$(host_suite)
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

# The part that runs inside the new namespaces, before the root's command:
# the root itself as an overlay when one is given (LOWER:UPPER:WORK), the
# binfmt_misc handler when emulating, and the bind mounts, each a folder bound
# at the same path or SOURCE=TARGET.
inner='
set -e
root=$1 overlay=$2 emulator=$3 cwd=$4; shift 4
if [ -n "$overlay" ]; then
  IFS=: read -r lower upper work <<EOF
$overlay
EOF
  mount -t overlay overlay -o "lowerdir=$lower,upperdir=$upper,workdir=$work" "$root"
fi
if [ -n "$emulator" ]; then
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  magic="\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00"
  mask="\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff"
  printf "%s" ":i386:M::$magic:$mask:$emulator:FP" >/proc/sys/fs/binfmt_misc/register
fi
while [ "$1" != -- ]; do
  source=${1%%=*} target=${1#*=}
  mkdir -p "$root$target"
  mount --rbind "$source" "$root$target"
  shift
done
shift
exec chroot "$root" /usr/bin/env -i -C "$cwd" "$@"
'

# entry ALL-IDS BINDS... -- ENV... CMD...: sets the array entry to the command
# that runs CMD with the environment ENV in the root, in a mount namespace of
# its own, with BINDS bound inside. When emulating, also in a user namespace
# of its own, which holds the binfmt_misc handler; there ALL-IDS=yes maps
# every user and group ID to itself (so that dpkg can give files to the root's
# system users), otherwise root alone is mapped. When root_overlay is set
# (LOWER:UPPER:WORK), the root is that overlay, mounted on $root.
entry() {
  local all_ids=$1 emulator cwd=/ binds=() ns=(--mount --propagation private) b
  shift
  while [ "$1" != -- ]; do binds+=("$1"); shift; done
  for b in "${binds[@]}"; do
    case "$PWD/" in "${b#*=}"/*) cwd=$PWD ;; esac
  done
  emulator=$(root_emulator) || exit 1
  entry=(unshare)
  if [ -n "$emulator" ] || [ "$(id -u)" != 0 ]; then
    if [ "$all_ids" = yes ]; then entry=(in_all_ids); else ns+=(--map-root-user); fi
  fi
  entry+=("${ns[@]}" -- sh -c "$inner" sh "$root" "${root_overlay:-}" "$emulator" "$cwd" "${binds[@]}" "$@")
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

# step WHAT COMMAND...: runs COMMAND with its output in the log, and says how
# long it took; a failure ends the set-up with the end of the log.
step() {
  local what=$1 start=$SECONDS
  shift
  "$@" >>"$log" 2>&1 || { tail -n 25 "$log" >&2; die "$what failed; the whole log is $log"; }
  echo "$name: $what: $((SECONDS - start)) s"
}

# run_pass BINDS...: sets pass to the environment a run in the root is given,
# HOME, PATH and the host's display, language, Wine settings and share of the
# cores, and adds to
# the array binds what the display needs.
run_pass() {
  local n
  [ ! -d /tmp/.X11-unix ] || binds+=(/tmp/.X11-unix)
  pass=(HOME=/root PATH=/usr/bin:/bin)
  if [ -n "${XAUTHORITY:-}" ] && [ "$(dirname "$XAUTHORITY")" != / ]; then
    binds+=("$(dirname "$XAUTHORITY")")
    pass+=(XAUTHORITY="$XAUTHORITY")
  fi
  while IFS= read -r n; do
    pass+=("$n=${!n}")
  done < <(compgen -e | grep -E '^(DISPLAY|LANG|LC_[A-Z]+|WINE[A-Z_]*|ZHMI_JOBS|CMAKE_BUILD_PARALLEL_LEVEL|CTEST_PARALLEL_LEVEL)$' || true)
}

# run_in_root BINDS... -- ENV... CMD...: runs CMD in the root with /proc,
# /dev, /sys and BINDS bound inside and the environment of run_pass and ENV;
# exits with CMD's status.
run_in_root() {
  binds=(/proc /dev /sys)
  while [ "$1" != -- ]; do binds+=("$1"); shift; done
  shift
  run_pass
  entry no "${binds[@]}" -- "${pass[@]}" "$@"
  exec "${entry[@]}"
}

# start_making LOCK: the start of making a root, as root, one maker at a time
# on the lock file LOCK in the cache.
start_making() {
  [ "$(id -u)" = 0 ] || die "making the root needs root"
  mkdir -p "$cache"
  exec 9>"$cache/$1"
  flock 9
}

# host_mirror: sets url to the host's mirror, with a fresh log, for debootstrap.
host_mirror() {
  : >"$log"
  command -v debootstrap >/dev/null || die "debootstrap is missing: scripts/provision/setup.sh test installs it"
  url=$(mirror)
  [ -n "$url" ] || die "no Debian mirror for $(host_suite) in the host's apt sources"
}

# bootstrap SUITE ARCH URL TARGET: a minimal Debian SUITE for ARCH in
# TARGET, a copy of debootstrap's minbase, which every root of that release
# starts from: it is made once, by the first maker to take its lock, with
# debootstrap's own mounts in a private mount namespace.
bootstrap() {
  local suite=$1 arch=$2 url=$3 target=$4 base=$cache/minbase-$1-$2
  local opts=(--arch="$arch" --variant=minbase --keyring="$keyring")
  case "$url" in https:*) opts+=(--include=ca-certificates) ;; esac
  exec 7>"$base.lock"
  flock 7
  if [ ! -d "$base" ]; then
    rm -rf "$base.new"
    step "debootstrap $suite $arch" unshare --mount --propagation private --pid --fork \
      debootstrap "${opts[@]}" "$suite" "$base.new" "$url"
    mv "$base.new" "$base"
  fi
  flock -u 7
  step "the $suite $arch minbase copied" cp -a "$base" "$target"
}

# serve USAGE VERB ARGS...: runs the sourcing script's command VERB, its
# function verb_VERB, with ARGS; without such a command, says USAGE.
serve() {
  local usage=$1 verb=${2:-}
  shift $(($# < 2 ? $# : 2))
  declare -F "verb_$verb" >/dev/null || { echo "usage: $name $usage" >&2; exit 2; }
  "verb_$verb" "$@"
}
