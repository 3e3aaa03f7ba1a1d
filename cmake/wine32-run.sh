#!/usr/bin/env bash
# wine32-run.sh: wine-run.sh for the programs of the 32-bit Windows build,
# under the 32-bit Wine of the i386 root that scripts/provision/i386-root.sh makes.
here=$(cd "$(dirname "$0")" && pwd)
ZHMI_I386_ROOT="$here/../scripts/provision/i386-root.sh" exec "$here/wine-run.sh" "$@"
