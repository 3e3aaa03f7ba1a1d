#!/usr/bin/env bash
# windows-tests.sh: builds the 32-bit and the 64-bit Windows programs and runs
# their tests under Wine on the X display in DISPLAY: the 64-bit ones under
# the host's Wine, the 32-bit ones under the 32-bit Wine of the i386 root.
# Then it makes the zip of each and checks that it holds zhmi.exe and
# README.txt and nothing else. Needs build/linux (for the host tools) and what
# scripts/setup.sh installs for testing.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/linux/zhmi-host-tools.cmake ] || { echo "windows-tests.sh: build the linux preset first" >&2; exit 1; }
echo "windows-x86: tests under the 32-bit Wine of the i386 root, $(bash scripts/i386-root.sh mode)"
for preset in windows-x86 windows-x64; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

for preset in windows-x86 windows-x64; do
  rm -f "build/$preset"/zhmi-*.zip
  cmake --build --preset "$preset" --target package
  python3 - "build/$preset"/zhmi-*.zip <<'PY'
import sys, zipfile
if len(sys.argv) != 2:
    sys.exit(f"not one zip but {sys.argv[1:]}")
names = sorted(zipfile.ZipFile(sys.argv[1]).namelist())
if names != ["README.txt", "zhmi.exe"]:
    sys.exit(f"{sys.argv[1]} holds {names}, not just README.txt and zhmi.exe")
print(f"{sys.argv[1]}: {' '.join(names)}")
PY
done
