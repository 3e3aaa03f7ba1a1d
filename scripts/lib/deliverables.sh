# Helpers for the scripts that build the deliverables: the Linux program and
# its .deb, both Windows exes and their zips, the web page's files and their
# archive. Source this file from the tree's top folder.

presets=(linux windows-x86 windows-x64 web)

# build_deliverables TREE: configures each preset of the source tree TREE
# without its tests and benchmarks, and builds its program and package.
build_deliverables() {
  local preset
  for preset in "${presets[@]}"; do
    (cd "$1" && cmake --preset "$preset" -DZHMI_TESTS=OFF -DZHMI_BENCH=OFF >/dev/null &&
      cmake --build --preset "$preset" --target package >/dev/null) ||
      { echo "deliverables.sh: the $preset deliverables of $1 did not build" >&2; return 1; }
  done
}

# deliverables TREE: the deliverables of the presets in presets built in
# TREE, one path a line, relative to it; fails if one is missing.
deliverables() {
  local preset files=()
  for preset in "${presets[@]}"; do
    case $preset in
      linux) files+=("build/linux/zhmi_*.deb" build/linux/zhmi) ;;
      windows-*) files+=("build/$preset/zhmi-*.zip" "build/$preset/zhmi.exe") ;;
      web) files+=("build/web/zhmi-*.tar.gz" build/web/zhmi.html build/web/zhmi.js build/web/zhmi.wasm) ;;
    esac
  done
  # The globs expand in TREE.
  (cd "$1" && ls ${files[@]})
}
