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
python3 scripts/lib/steps.py build/steps <<EOF
# step            | after                    | command
roots.i386        | -                        | bash scripts/provision/i386-root.sh make
roots.debian13    | -                        | bash scripts/provision/debian13-root.sh make
again             | -                        | bash tests/release/reproducible.sh --again $again
linux.build       | -                        | cmake --preset linux && cmake --build --preset linux
linux.suite       | linux.build              | ctest --preset linux -j "\$(nproc)"
linux.package     | linux.build              | bash tests/support/own_display.sh bash tests/release/package.sh
debian13.suite    | roots.debian13           | bash tests/release/debian13.sh suite
debian13.package  | roots.debian13 linux.package | bash tests/release/debian13.sh package
fuzz              | -                        | bash tests/fuzz/run.sh "\${ZHMI_FUZZ_SECONDS:-60}"
asan              | -                        | cmake --preset linux-asan && cmake --build --preset linux-asan && ctest --preset linux-asan -j "\$(nproc)"
windows-x64       | -                        | bash scripts/windows-tests.sh windows-x64
windows-x86.build | -                        | cmake --preset windows-x86 && cmake --build --preset windows-x86
windows-x86       | windows-x86.build roots.i386 | bash scripts/windows-tests.sh windows-x86
web               | -                        | bash scripts/web-tests.sh
reproducible      | again linux.package debian13.package windows-x64 windows-x86 web | bash tests/release/reproducible.sh --compare $again
EOF
