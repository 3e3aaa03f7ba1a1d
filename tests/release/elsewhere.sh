#!/usr/bin/env bash
# elsewhere.sh TREE PRESET...: builds the deliverables of the presets of TREE
# as another machine would, one that differs from this one in everything a
# build might let into its output: the host name (in a UTS namespace of its
# own), the user (nobody, who is given TREE), the clock (397 days on, through
# libfaketime; the monotonic clock is left alone, so waits and timeouts keep
# their length), the locale and its order of collation, the time zone and the
# umask. The environment is emptied but for PATH, SOURCE_DATE_EPOCH and the
# share of the cores (ZHMI_JOBS) its builds may take. Run as
# root; TREE and what is built in it are given back to root's caller, ids in
# OWNER (UID:GID).
set -euo pipefail
tree=$1
shift
[ "$(id -u)" = 0 ] || { echo "elsewhere.sh: must run as root, to be another host and user" >&2; exit 1; }
[ -n "${OWNER:-}" ] || { echo "elsewhere.sh: OWNER is not set" >&2; exit 1; }

# A locale of its own, whose collation puts "a" before "B", unlike C's.
locales=$(dirname "$tree")/locales
mkdir -p "$locales"
locale=en_US.UTF-8
[[ $(locale 2>/dev/null | sed -n 's/^LC_COLLATE=//p' | tr -d '"') != en_US* ]] || locale=sv_SE.UTF-8
localedef -i "${locale%%.*}" -f UTF-8 "$locales/$locale"
# A time zone and a umask other than this machine's.
zone=ZHMI-14
[ "$(date +%z)" != +1400 ] || zone=ZHMI+12
mask=0077
[ "$(umask)" != 0077 ] || mask=0002

host=zhmi-elsewhere
home=$(dirname "$tree")/home
mkdir -p "$home"
chown -R nobody:nogroup "$(dirname "$tree")"
echo "the second build: host $host, user nobody, the clock 397 days on, locale $locale, TZ $zone, umask $mask"
status=0
unshare --uts --fork bash -c "hostname $host && exec \"\$@\"" elsewhere \
  setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env -i PATH="$PATH" HOME="$home" SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" CMAKE_BUILD_PARALLEL_LEVEL="${ZHMI_JOBS:-$(nproc)}" LOCPATH="$locales" LANG="$locale" \
  LC_ALL="$locale" TZ="$zone" FAKETIME_DONT_FAKE_MONOTONIC=1 \
  faketime -f +397d bash -c 'umask "$1" && cd "$2" && shift 2 && source scripts/lib/deliverables.sh &&
    presets=("$@") && build_deliverables .' elsewhere "$mask" "$tree" "$@" || status=$?
chown -R "$OWNER" "$(dirname "$tree")"
exit "$status"
