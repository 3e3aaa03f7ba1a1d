#!/usr/bin/env bash
# reproducible.sh [--again DIR | --compare DIR] [PRESET...]: builds the
# deliverables of every preset (or of the presets given) a second time, from
# a copy of this tree in another folder and without tests or benchmarks, as
# another machine would (tests/release/elsewhere.sh: another host name, user,
# clock, locale, time zone and umask), and requires each to be byte for byte
# the one in this tree's build folders; a difference fails, with what
# diffoscope says of it. The builds here are made first where they are
# missing. The copy takes its time from the last commit as SOURCE_DATE_EPOCH,
# which the builds here take from git themselves, unless it is set. Runs the
# second build as root, with sudo unless it is root.
#
# The two halves can run apart, so that the second build goes on while this
# tree is built and tested: --again DIR makes the copy in the empty folder
# DIR and builds it there, --compare DIR builds here and compares with it.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/deliverables.sh
halves="again compare"
scratch=
case ${1:-} in
  --again | --compare) halves=${1#--} scratch=${2:?"reproducible.sh: $1 needs a folder"}; shift 2 ;;
esac
for preset in "$@"; do
  [[ " ${presets[*]} " == *" $preset "* ]] || { echo "reproducible.sh: no preset $preset of ${presets[*]}" >&2; exit 1; }
done
[ $# -eq 0 ] || presets=("$@")

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ -z "$scratch" ]; then
  scratch=$(mktemp -d /tmp/zhmi-reproducible.XXXXXX)
  trap '"${sudo[@]}" rm -rf "$scratch"' EXIT
fi
again=$scratch/elsewhere/zhmi

if [[ " $halves " == *" again "* ]]; then
  # The other user must reach the copy.
  chmod 0755 "$scratch"
  mkdir -p "$again"
  git ls-files -z --cached --others --exclude-standard | tar --null --ignore-failed-read -T - -cf - 2>/dev/null |
    tar -x -C "$again"
  start=$SECONDS
  "${sudo[@]}" env PATH="$PATH" SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" ZHMI_JOBS="${ZHMI_JOBS:-$(nproc)}" OWNER="$(id -u):$(id -g)" \
    bash tests/release/elsewhere.sh "$again" "${presets[@]}"
  echo "the second build took $((SECONDS - start)) s"
fi
[[ " $halves " == *" compare "* ]] || exit 0

for preset in "${presets[@]}"; do
  [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target package >/dev/null
done
files=$(deliverables .)
status=0
while read -r file; do
  if cmp -s "$file" "$again/$file"; then
    echo "same: $file $(sha256sum <"$file" | cut -c1-16)"
  else
    echo "FAIL: $file differs between $PWD and $again; diffoscope says:"
    diffoscope --no-progress "$file" "$again/$file" | head -n 200 || true
    status=1
  fi
done <<<"$files"
[ "$status" = 0 ] && echo "PASS: every deliverable is the same when built again elsewhere"
exit "$status"
