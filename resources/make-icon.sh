#!/usr/bin/env bash
# Regenerates MAINICON.ico, and the desktop's and the web page's icons in
# hicolor/, from MAINICON.svg.
# Needs rsvg-convert (Debian package librsvg2-bin) and python3.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
svg="$here/MAINICON.svg"
ico="$here/MAINICON.ico"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Each size is rendered from the vector source rather than scaled down from the
# largest bitmap, so the small entries stay crisp.
pngs=()
for size in 512 256 192 128 64 48 32 16; do
    rsvg-convert --format=png --width="$size" --height="$size" \
        --output="$work/icon-$size.png" "$svg"
done
for size in 256 128 64 48 32 16; do
    pngs+=("$work/icon-$size.png")
done

python3 "$here/make-ico.py" "$ico" "${pngs[@]}"
echo "wrote $ico ($(stat -c %s "$ico") bytes)"

# The Linux desktop takes the same pictures as PNG files, one per size; the
# web page's manifest names the two sizes an installed page needs, 192 and 512.
mkdir -p "$here/hicolor"
for size in 512 256 192 128 64 48 32 16; do
    cp "$work/icon-$size.png" "$here/hicolor/zhmi-$size.png"
done
