#!/usr/bin/env python3
"""mutation.py ROOT OUT SUITE...: the mutation run that scripts/mutation.sh
starts, over the tree at ROOT with its copy and build folders in OUT; see
that script for what it does and the variables it reads."""
import os, re, shutil, signal, subprocess, sys, time

root, out, suites = sys.argv[1], sys.argv[2], sys.argv[3:]
listing = os.path.join(root, "scripts", "mutation", "mutants.txt")
tree = os.path.join(out, "tree")

def copy_tree():
    """Brings the copy in line with the files git knows or would add. Only a
    file whose content differs is written, and so made newer than what was
    built from it: a build in the copy then rebuilds what changed, and never
    keeps what it built from a mutant."""
    listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            check=True, capture_output=True).stdout.split(b"\0")
    for name in filter(None, (n.decode() for n in listed)):
        source, copy = os.path.join(root, name), os.path.join(tree, name)
        if not os.path.isfile(source):
            continue
        data = open(source, "rb").read()
        if os.path.isfile(copy) and open(copy, "rb").read() == data:
            continue
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        with open(copy, "wb") as f:
            f.write(data)
        shutil.copymode(source, copy)
linux, windows = os.path.join(out, "linux"), os.path.join(out, "windows-x64")
wine_run = os.path.join(tree, "cmake", "wine-run.sh")

def gtest(build, folder, target, *, wine=False, limit=300):
    binary = os.path.join(build, folder, target + (".exe" if wine else ""))
    command = ([wine_run] if wine else []) + [binary, "--gtest_fail_fast", "--gtest_brief=1"]
    return {"target": target, "command": command, "limit": limit}

# The build folder of each suite, and its test programs in the order they
# run: each is built only once those before it have passed, so that a mutant
# is killed by the first for no more than that one's build.
SUITES = {
    "headless": (linux, [gtest(linux, folder, name, limit=60)
                         for folder, name in (("tests/src", "zhmi_tests"), ("tests/lib", "zhmi_lib_tests"),
                                              ("tests/src", "zhmi_noform_tests"), ("tests/tools", "formtext_tests"),
                                              ("tests", "zhmi_hardening_tests"))]),
    "timing": (linux, [gtest(linux, "tests/widgetset/common", "zhmi_timing_tests")]),
    "qt": (linux, [gtest(linux, "tests/widgetset/qt", "zhmi_qt_tests")]),
    "win32": (windows, [gtest(windows, "tests/widgetset/win32", name, wine=True)
                        for name in ("zhmi_win32_tests", "zhmi_win32_accessibility_tests")]),
}

class Mutant:
    def __init__(self, number, suite, path):
        self.number, self.suite, self.path = number, suite, path
        self.before = self.after = None
        self.equivalent = ""

    def __str__(self):
        show = lambda text: text.strip().replace("\n", "⏎ ")
        return f"#{self.number} {self.path}: {show(self.before)} → {show(self.after) or '(nothing)'}"

def read_mutants():
    mutants, current = [], None
    unescape = lambda text: text.replace("\\n", "\n")
    for number, line in enumerate(open(listing, encoding="utf-8"), 1):
        line = line.rstrip("\n")
        if not line or line.startswith("#"):
            continue
        if line.startswith("@ "):
            suite, path = line[2:].split(" ", 1)
            current = Mutant(len(mutants) + 1, suite, path)
            mutants.append(current)
        elif line.startswith("-") and current and current.before is None:
            current.before = unescape(line[2:])
        elif line.startswith("+") and current and current.after is None:
            current.after = unescape(line[2:])
        elif line.startswith("= ") and current:
            current.equivalent = line[2:]
        else:
            sys.exit(f"{listing}:{number}: not a line of a mutant: {line}")
    for m in mutants:
        if m.suite not in SUITES or m.before is None or m.after is None:
            sys.exit(f"{listing}: mutant {m} is incomplete or names no known suite")
    return mutants

# The file being mutated and its text, put back by restore() on every way out.
original = {}

def restore():
    for path, text in original.items():
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    original.clear()

def interrupted(signo, frame):
    raise KeyboardInterrupt

signal.signal(signal.SIGTERM, interrupted)
signal.signal(signal.SIGHUP, interrupted)

def apply(m):
    path = os.path.join(tree, m.path)
    text = open(path, encoding="utf-8").read()
    count = text.count(m.before)
    if count != 1:
        sys.exit(f"mutant {m}: its text occurs {count} times in {m.path}, not once")
    original[path] = text
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(m.before, m.after))

def run(command, limit):
    try:
        return subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=limit).returncode
    except subprocess.TimeoutExpired:
        return "timeout"

configured = set()

def configure(build):
    if build in configured:
        return
    args = ["cmake", "-S", tree, "-B", build, "-G", "Ninja", "-DZHMI_TESTS=ON", "-DZHMI_BENCH=OFF"]
    if build == windows:
        args += ["--toolchain", os.path.join(tree, "cmake", "toolchains", "mingw-x86_64.cmake"),
                 "-DCMAKE_BUILD_TYPE=MinSizeRel"]
    else:
        # A mutant of a header rebuilds every file that includes it: built as
        # one unit for each target, a test program is compiled once, not once
        # for each of its files.
        args += ["-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_CXX_FLAGS_DEBUG=-O0", "-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold",
                 "-DCMAKE_UNITY_BUILD=ON"]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    if build == windows:
        subprocess.run([wine_run, "--boot", build], check=True)
    configured.add(build)

def verdict(suite):
    """'survived', 'killed by ...' or 'does not build'."""
    build, tests = SUITES[suite]
    configure(build)
    for test in tests:
        if subprocess.run(["cmake", "--build", build, "-j2", "--target", test["target"]],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
            return "does not build"
        status = run(test["command"], test["limit"])
        if status != 0:
            return f"killed by {test['target']} ({status})"
    return "survived"

def main():
    copy_tree()
    mutants = [m for m in read_mutants() if m.suite in suites]
    pattern = os.environ.get("MUTANTS")
    if pattern:
        mutants = [m for m in mutants if re.search(pattern, m.path + m.before)]
    skip = int(os.environ.get("SKIP", "0"))
    mutants = mutants[skip:skip + int(os.environ.get("COUNT", len(mutants)))]
    for suite in sorted({m.suite for m in mutants}):
        if verdict(suite) != "survived":
            sys.exit(f"the {suite} tests do not pass on the unmutated tree")
    results = {"killed": [], "survived": [], "does not build": []}
    log = open(os.path.join(out, "results.txt"), "w", encoding="utf-8")
    started = time.monotonic()
    try:
        for m in mutants:
            apply(m)
            try:
                result = verdict(m.suite)
            finally:
                restore()
            kind = "killed" if result.startswith("killed") else result
            results[kind].append(m)
            line = f"{result:40} {m}" + (f"  [equivalent: {m.equivalent}]" if m.equivalent else "")
            print(line, flush=True)
            log.write(line + "\n")
    finally:
        restore()
        for build in configured:
            if build == windows:
                subprocess.run([wine_run, "--stop", build])
    killed, survived = results["killed"], results["survived"]
    equivalent = [m for m in survived if m.equivalent]
    wrongly_equivalent = [m for m in killed if m.equivalent]
    gaps = [m for m in survived if not m.equivalent]
    counted = len(killed) + len(gaps)
    print(f"\n{len(mutants)} mutants in {time.monotonic() - started:.0f} s: {len(killed)} killed, "
          f"{len(equivalent)} equivalent survivors, {len(gaps)} other survivors, "
          f"{len(results['does not build'])} that do not build")
    for m in gaps:
        print(f"  survived: {m}")
    for m in wrongly_equivalent:
        print(f"  killed although marked equivalent: {m}")
    print(f"score: {len(killed)}/{counted} = {100 * len(killed) / max(counted, 1):.1f}% of the non-equivalent mutants killed")
    return 1 if gaps else 0

try:
    sys.exit(main())
except KeyboardInterrupt:
    restore()
    sys.exit("mutation.sh: interrupted; the mutated file is restored")
