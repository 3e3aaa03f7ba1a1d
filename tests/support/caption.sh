# caption: the main window's caption, read from the form description, which
# says it once for the program and its tests. Source this file.
caption=$(sed -n "s/^  Caption = '\(.*\)'$/\1/p" "$(dirname "${BASH_SOURCE[0]}")/../../src/Unit1.form")
[ -n "$caption" ] || { echo "FAIL: no caption in src/Unit1.form"; exit 1; }
