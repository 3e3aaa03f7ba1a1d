#!/usr/bin/env bash
# python.sh SCRIPT [ARG...]: runs one of the project's Python scripts on
# Debian's python3, whose packages they import (pefile, psutil, pyatspi,
# selenium), with the modules the scripts share on its path.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
export PYTHONPATH="$root/tests/support:$root/scripts/lib${PYTHONPATH:+:$PYTHONPATH}"
exec /usr/bin/python3 "$@"
