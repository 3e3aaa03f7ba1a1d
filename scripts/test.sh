#!/usr/bin/env bash
# test.sh [--list | STEP...]: installs what is missing, builds everything and
# runs every test; with STEP..., only those steps and the steps they need;
# with --list, lists the plan. The steps below run at once wherever one needs
# nothing of another and their cores are free (scripts/lib/steps.py): the
# roots are made while the host builds, and the Linux, sanitizer, Windows and
# web suites run beside one another, each test that shows windows on an X
# server of its own. Each step's output is printed whole when it ends, with
# its wall time, and a table of them all at the end, with the load and the
# critical path; one step that fails fails the command.
set -euo pipefail
cd "$(dirname "$0")/.."

# A test run by this command that lacks its display, its Wine or its browser
# fails rather than skips (tests/support/lacking.sh).
export ZHMI_STRICT=1

[ "${1:-}" = --list ] || bash scripts/provision/setup.sh test --packages

again=build/reproducible-again
# Each step's cores, and "clock" where its tests drive real windows,
# compositors or browsers against a clock; the others run niced. The roots
# wait on the network and the disk, and take no core of the budget; under
# emulation, each of the 32-bit Windows suite's tests starts Wine anew. The
# sanitizer's suite and the package's test wait for the Linux suite: they
# drive real desktops too, whose compositors fall behind when many run at once.
# The steps start in the plan's order: the roots first, then the longest
# chains. The source package's builds compile little and mostly install
# packages, one at a time.
python3 scripts/lib/steps.py build/steps "$@" <<EOF
# step            | needs   | after                    | command
roots.i386        | 0       | -                        | bash scripts/provision/i386-root.sh make
roots.debian13    | 0       | -                        | bash scripts/provision/debian13-root.sh make
roots.debpkg12    | 0       | -                        | bash scripts/provision/debpkg-roots.sh make bookworm
roots.debpkg13    | 0       | -                        | bash scripts/provision/debpkg-roots.sh make trixie
linux.build       | 4       | -                        | cmake --preset linux && cmake --build --preset linux
linux.suite       | 4 clock | linux.build              | ctest --preset linux
windows-x86.build | 2       | -                        | cmake --preset windows-x86 && cmake --build --preset windows-x86
windows-x86       | 4 clock | windows-x86.build roots.i386 | bash scripts/steps/windows.sh windows-x86
asan.build        | 4       | -                        | cmake --preset linux-asan && cmake --build --preset linux-asan
asan              | 4 clock | asan.build [linux.suite] | bash scripts/steps/asan.sh
web.build         | 2       | -                        | cmake --preset web && cmake --build --preset web
web               | 4 clock | web.build                | bash scripts/steps/web.sh
windows-x64.build | 2       | -                        | cmake --preset windows-x64 && cmake --build --preset windows-x64
windows-x64       | 2 clock | windows-x64.build        | bash scripts/steps/windows.sh windows-x64
debian13.build    | 4       | roots.debian13           | bash tests/release/debian13.sh build
debian13.suite    | 4 clock | debian13.build           | bash tests/release/debian13.sh suite
debpkg12.build    | 2       | roots.debpkg12           | bash tests/release/debian_source.sh bookworm build
debpkg13.build    | 2       | roots.debpkg13           | bash tests/release/debian_source.sh trixie build
linux.package     | 1 clock | linux.build [linux.suite] | bash tests/support/own_display.sh bash tests/release/package.sh
debian13.package  | 1 clock | roots.debian13 linux.build [linux.package] | bash tests/release/debian13.sh package
debpkg12.autopkgtest | 1 clock | debpkg12.build        | bash tests/release/debian_source.sh bookworm autopkgtest
debpkg13.autopkgtest | 1 clock | debpkg13.build        | bash tests/release/debian_source.sh trixie autopkgtest
debpkg.same       | 1       | linux.build debpkg12.build debpkg13.build [linux.package] | bash tests/release/same_packages.sh
fuzz              | 1       | -                        | bash tests/fuzz/run.sh
again             | 2       | -                        | rm -rf $again && mkdir -p $again && bash tests/release/reproducible.sh --again $PWD/$again
reproducible      | 2       | again [linux.package debian13.package windows-x64 windows-x86 web] | bash tests/release/reproducible.sh --compare $PWD/$again
EOF
