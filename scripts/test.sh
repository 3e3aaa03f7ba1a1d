#!/usr/bin/env bash
# test.sh: installs what is missing, builds everything and runs every test.
# The steps below run at once wherever one needs nothing of another
# (scripts/lib/steps.py): the roots are made while the host builds, and the
# Linux, sanitizer, Windows and web suites run beside one another, each test
# that shows windows on an X server of its own. Each step's output is printed
# whole when it ends, with its wall time, and a table of them all at the end;
# one step that fails fails the command.
set -euo pipefail
cd "$(dirname "$0")/.."

# A test run by this command that lacks its display, its Wine or its browser
# fails rather than skips (tests/support/lacking.sh).
export ZHMI_STRICT=1

bash scripts/provision/setup.sh test --packages

again=$(mktemp -d /tmp/zhmi-reproducible.XXXXXX)
trap 'rm -rf "$again"' EXIT
# The builds, the roots and the fuzzer run niced: they take what the tests,
# which click and read back real windows against a clock, leave over.
# The sanitizer's suite and the package's test wait for the Linux suite: they
# drive real desktops too, whose compositors fall behind when many run at once.
python3 scripts/lib/steps.py build/steps <<EOF
# step            | after                    | command
roots.i386        | -                        | nice bash scripts/provision/i386-root.sh make
roots.debian13    | -                        | nice bash scripts/provision/debian13-root.sh make
again             | -                        | nice bash tests/release/reproducible.sh --again $again
fuzz              | -                        | nice bash tests/fuzz/run.sh
linux.build       | -                        | nice bash -c 'cmake --preset linux && cmake --build --preset linux'
linux.suite       | linux.build              | ctest --preset linux -j "\$(nproc)"
linux.package     | linux.build linux.suite  | bash tests/support/own_display.sh bash tests/release/package.sh
debian13.suite    | roots.debian13           | bash tests/release/debian13.sh suite
debian13.package  | roots.debian13 linux.package | bash tests/release/debian13.sh package
asan.build        | -                        | nice bash -c 'cmake --preset linux-asan && cmake --build --preset linux-asan'
asan              | asan.build linux.suite   | bash tests/support/asan_suite.sh
windows-x64.build | -                        | nice bash -c 'cmake --preset windows-x64 && cmake --build --preset windows-x64'
windows-x64       | windows-x64.build        | bash scripts/windows-tests.sh windows-x64
windows-x86.build | -                        | nice bash -c 'cmake --preset windows-x86 && cmake --build --preset windows-x86'
windows-x86       | windows-x86.build roots.i386 | bash scripts/windows-tests.sh windows-x86
web.build         | -                        | nice bash -c 'cmake --preset web && cmake --build --preset web'
web               | web.build                | bash scripts/web-tests.sh
roots.debpkg12    | -                        | nice bash scripts/provision/debpkg-roots.sh make bookworm
roots.debpkg13    | -                        | nice bash scripts/provision/debpkg-roots.sh make trixie
debpkg12.build    | roots.debpkg12           | nice bash tests/release/debian_source.sh bookworm build
debpkg13.build    | roots.debpkg13           | nice bash tests/release/debian_source.sh trixie build
debpkg13.nocheck  | debpkg13.build           | nice bash tests/release/debian_source.sh trixie nocheck
debpkg12.autopkgtest | debpkg12.build        | bash tests/release/debian_source.sh bookworm autopkgtest
debpkg13.autopkgtest | debpkg13.build        | bash tests/release/debian_source.sh trixie autopkgtest
debpkg.same       | linux.package debpkg12.build debpkg13.build debpkg13.nocheck | bash tests/release/same_packages.sh
reproducible      | again linux.package debian13.package windows-x64 windows-x86 web | bash tests/release/reproducible.sh --compare $again
EOF
