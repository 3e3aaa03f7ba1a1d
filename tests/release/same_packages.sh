#!/usr/bin/env bash
# same_packages.sh: the .deb that CPack makes on this machine, Debian 12, and
# the one dpkg-buildpackage makes from debian/ in a clean Debian 12 root
# install the same files, modes and dependencies; and on Debian 13 the
# package built without its checks is the package built with them.
set -euo pipefail
cd "$(dirname "$0")/../.."
version=$(dpkg-parsechangelog -S Version)
deb=zhmi_${version}_amd64.deb
cmake --build --preset linux --target package >/dev/null
python3 tests/release/same_package.py "build/linux/$deb" "build/debpkg/bookworm/$deb"
python3 tests/release/same_package.py "build/debpkg/trixie/$deb" "build/debpkg/trixie-nocheck/$deb"
