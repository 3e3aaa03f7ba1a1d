#!/usr/bin/env bash
# windows.sh [PRESET...]: builds the 32-bit and the 64-bit Windows
# programs (windows-x86 and windows-x64, or the presets named) and runs their
# tests under Wine on the X display in DISPLAY, or on an Xvfb of their own
# when it names none: the 64-bit ones under the host's Wine, the 32-bit ones
# under the 32-bit Wine of the i386 root. Then it makes the zip of each and
# checks that it holds zhmi.exe, README.txt and LICENSE.txt and nothing else,
# that the readme gives the version and that the licence is LICENSE's. Needs
# what scripts/provision/setup.sh installs for testing.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -n "${DISPLAY:-}" ] || exec bash tests/support/own_display.sh bash "$0" "$@"
source scripts/lib/platform_skips.sh
presets=("$@")
[ $# -gt 0 ] || presets=(windows-x86 windows-x64)
for preset in "${presets[@]}"; do
  factor=${ZHMI_LIMIT_FACTOR:-1}
  case $preset in
    windows-x86)
      mode=$(bash scripts/provision/i386-root.sh mode)
      echo "windows-x86: tests under the 32-bit Wine of the i386 root, $mode"
      # qemu-i386 translates Wine and the program as they run: on a loaded
      # machine the tests that drive windows took up to 1.7 times as long as
      # the 64-bit suite's, and Wine's start 7 times; three times every limit
      # keeps the room a native run has.
      [ "$mode" = native ] || factor=3
      ;;
    windows-x64) ;;
    *) echo "windows.sh: no Windows preset $preset" >&2; exit 1 ;;
  esac
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ZHMI_LIMIT_FACTOR=$factor ctest --preset "$preset" -j "${ZHMI_JOBS:-$(nproc)}"
  show_platform_skips "$preset"
done

for preset in "${presets[@]}"; do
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
if names != ["LICENSE.txt", "README.txt", "zhmi.exe"]:
    sys.exit(f"{zips[0]} holds {names}, not just LICENSE.txt, README.txt and zhmi.exe")
if archive.read("LICENSE.txt") != open("LICENSE", "rb").read():
    sys.exit(f"LICENSE.txt in {zips[0]} is not LICENSE")
if f"Version {version}." not in archive.read("README.txt").decode("utf-8"):
    sys.exit(f"README.txt in {zips[0]} does not give the version {version}")
print(f"{zips[0]}: {' '.join(names)}, version {version}")
PY
done
