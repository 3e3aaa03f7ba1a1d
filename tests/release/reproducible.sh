#!/usr/bin/env bash
# reproducible.sh: builds every deliverable a second time, from a copy of this
# tree in another folder and without tests or benchmarks, and requires each to
# be byte for byte the one in this tree's build folders; a difference fails,
# with what diffoscope says of it. The builds here are made first where they
# are missing. The copy takes its time from the last commit as SOURCE_DATE_EPOCH,
# which the builds here take from git themselves, unless it is set.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/deliverables.sh

for preset in "${presets[@]}"; do
  [ -f "build/$preset/build.ninja" ] || cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target package >/dev/null
done

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
scratch=$(mktemp -d /tmp/zhmi-reproducible.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
again=$scratch/elsewhere/zhmi
mkdir -p "$again"
git ls-files -z --cached --others --exclude-standard | tar --null --ignore-failed-read -T - -cf - 2>/dev/null |
  tar -x -C "$again"
start=$SECONDS
build_deliverables "$again"
echo "the second build took $((SECONDS - start)) s"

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
