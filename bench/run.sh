#!/usr/bin/env bash
# bench/run.sh: builds the Linux preset, checks that freeing many components
# takes linear time (failing if not), starts two X servers of its own, and
# measures the program against its floors side by side; prints the table and
# writes docs/performance.md, then the web page's figures in
# docs/performance-web.md. Takes about five minutes.
#
#   bench/run.sh [--startup-only] [STARTUP_RUNS [CYCLE_RUNS]]
#
# With --startup-only it measures start-up alone and prints it, writing nothing.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
only=()
if [ "${1:-}" = --startup-only ]; then
  only=(--startup-only)
  shift
fi
startup_runs=${1:-9}
cycle_runs=${2:-3}
cd "$source_dir"
cmake --preset linux >/dev/null
cmake --build --preset linux
# Freeing many components must stay linear: this fails the run when it does not.
build/linux/bench/free_components
# The Windows builds, where they have been configured, build their
# programs, floors and pacing harness too; a failure there leaves those figures out.
for arch in x86 x64; do
  [ -f "build/windows-$arch/build.ninja" ] || continue
  cmake --build "build/windows-$arch" --target zhmi floor_win32 pacing ||
    echo "run.sh: the Windows $arch benchmark targets did not build" >&2
done

# Two X servers of its own, so that the program and its floor run at once
# without covering each other's window.
source "$source_dir/scripts/lib/display.sh"
displays=()
servers=()
xvfb_dir=$(mktemp -d)
cleanup() {
  for pid in "${servers[@]}"; do stop_xvfb "$pid"; done
  rm -rf "$xvfb_dir"
}
trap cleanup EXIT
for n in 1 2; do
  mkdir "$xvfb_dir/$n"
  start_xvfb "$xvfb_dir/$n" || { echo "run.sh: no X server of its own" >&2; exit 1; }
  servers+=("$xvfb")
  displays+=(":$display")
done

python=(bash "$source_dir/scripts/lib/python.sh")
"${python[@]}" "$source_dir/bench/measure.py" --source "$source_dir" --displays "${displays[0]},${displays[1]}" \
  --startup-runs "$startup_runs" --cycle-runs "$cycle_runs" "${only[@]}" \
  --command "bench/run.sh $startup_runs $cycle_runs" --out "$source_dir/docs/performance.md"

# The web page against its floor in headless Chromium and Firefox ESR; a failure there leaves
# those figures out.
{ cmake --preset web >/dev/null && cmake --build --preset web --target zhmi_page &&
  "${python[@]}" "$source_dir/bench/web_measure.py" "$source_dir/build/web/page" "$source_dir/docs/performance-web.md" \
    "$startup_runs" "$cycle_runs"; } || echo "run.sh: the web figures were not measured" >&2
