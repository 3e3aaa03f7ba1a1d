#!/usr/bin/env bash
# windows-tests.sh: builds the 32-bit and the 64-bit Windows programs and runs
# their tests under Wine on the X display in DISPLAY: the 64-bit ones under
# the host's Wine, the 32-bit ones under the 32-bit Wine of the i386 root.
# Then it makes the zip of each and checks that it holds zhmi.exe and
# README.txt and nothing else, and that the readme gives the version. Needs
# what scripts/provision/setup.sh installs for testing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/platform_skips.sh
echo "windows-x86: tests under the 32-bit Wine of the i386 root, $(bash scripts/provision/i386-root.sh mode)"
for preset in windows-x86 windows-x64; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset"
  show_platform_skips "$preset"
done

for preset in windows-x86 windows-x64; do
  rm -f "build/$preset"/zhmi-*.zip
  cmake --build --preset "$preset" --target package
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "build/$preset/CMakeCache.txt")
  python3 - "$version" "build/$preset"/zhmi-*.zip <<'PY'
import sys, zipfile
version, zips = sys.argv[1], sys.argv[2:]
if len(zips) != 1:
    sys.exit(f"not one zip but {zips}")
archive = zipfile.ZipFile(zips[0])
names = sorted(archive.namelist())
if names != ["README.txt", "zhmi.exe"]:
    sys.exit(f"{zips[0]} holds {names}, not just README.txt and zhmi.exe")
if f"Version {version}." not in archive.read("README.txt").decode("utf-8"):
    sys.exit(f"README.txt in {zips[0]} does not give the version {version}")
print(f"{zips[0]}: {' '.join(names)}, version {version}")
PY
done
