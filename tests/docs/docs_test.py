"""docs_test.py ROOT BUILD: the docs (README.md and docs/*.md) checked
against the tree they describe. Every repository path they name in code (a
`span` or an indented block) or link to exists, a <placeholder> or * in it
matching anything; every preset they give to cmake or ctest is one of
CMakePresets.json; every ctest -R pattern matches a test of the Linux
preset, as ctest in BUILD lists them; every step given to scripts/test.sh is
one of its plan. Prints each fault with its file and line; fails if any.

docs_test.py --refuses FAULT...: checks a small tree of docs with a fault of
each kind, which must be refused with every FAULT named."""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

TOP = ("src", "lib", "widgetset", "tests", "scripts", "docs", "bench", "cmake", "resources", "packaging",
       "debian", "tools", ".ci")
TOP_FILES = ("README.md", "CMakeLists.txt", "CMakePresets.json", "LICENSE")
CODE_SPAN = re.compile(r"`([^`]+)`")
LINK = re.compile(r"\]\(([^)#\s]+)(?:#[^)]*)?\)")
PRESET = re.compile(r"--preset[ =]([\w-]+)")
PATTERN = re.compile(r"\bctest\b[^`\n]*?\s-R\s+('[^']*'|\"[^\"]*\"|\S+)")
STEP = re.compile(r"scripts/test\.sh((?:\s+[a-z][\w.-]*)+)")


def code_of(text):
    """Each line's code: its spans, or the whole line in an indented block."""
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("    ") and line.strip():
            yield number, [line.strip()]
        else:
            yield number, CODE_SPAN.findall(line)


def names_a_path(word):
    return word.startswith(tuple(t + "/" for t in TOP)) or word in TOP_FILES


def exists(root, path):
    pattern = re.sub(r"<[^>]*>", "*", path.rstrip("/").rstrip(".,:;"))
    return bool(glob.glob(os.path.join(root, pattern)))


class Docs:
    def __init__(self, root, presets, tests, steps):
        self.root, self.presets, self.tests, self.steps = root, presets, tests, steps
        self.faults = []

    def fault(self, where, what):
        self.faults.append(f"{where}: {what}")

    def check(self, path):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        name = os.path.relpath(path, self.root)
        for number, line in enumerate(text.splitlines(), 1):
            for target in LINK.findall(line):
                if "://" not in target and not os.path.exists(os.path.join(os.path.dirname(path), target)):
                    self.fault(f"{name}:{number}", f"links to {target}, which is not there")
        for number, spans in code_of(text):
            for code in spans:
                self.check_code(f"{name}:{number}", code)

    def check_code(self, where, code):
        for word in code.replace("(", " ").replace(")", " ").split():
            word = word.strip("'\"")
            if names_a_path(word) and not exists(self.root, word):
                self.fault(where, f"names {word}, which is not in the tree")
        for preset in PRESET.findall(code):
            if preset not in self.presets:
                self.fault(where, f"names the preset {preset}, which CMakePresets.json lacks")
        for pattern in PATTERN.findall(code):
            if not any(re.search(pattern.strip("'\""), t) for t in self.tests):
                self.fault(where, f"gives ctest -R {pattern}, which matches no test of the Linux preset")
        for steps in STEP.findall(code):
            for step in steps.split():
                if step not in self.steps:
                    self.fault(where, f"names the step {step}, which scripts/test.sh --list lacks")


def presets_of(root):
    with open(os.path.join(root, "CMakePresets.json")) as f:
        presets = json.load(f)
    return {p["name"] for kind in ("configurePresets", "buildPresets", "testPresets") for p in presets.get(kind, [])
            if not p.get("hidden")}


def tests_of(build):
    listed = subprocess.run(["ctest", "-N"], cwd=build, capture_output=True, text=True, check=True).stdout
    return re.findall(r"Test +#\d+: (\S+)", listed)


def steps_of(root):
    listed = subprocess.run(["bash", os.path.join(root, "scripts", "test.sh"), "--list"], capture_output=True,
                            text=True, check=True).stdout
    return {line.split()[0] for line in listed.splitlines() if line.strip()}


def docs_of(root):
    return [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))


def check_tree(root, presets, tests, steps):
    docs = Docs(root, presets, tests, steps)
    for path in docs_of(root):
        docs.check(path)
    return docs.faults


# A doc with one fault of each kind, beside one of each that holds.
FAULTY = """# A doc
See [testing](docs/testing.md) and [the missing page](docs/nowhere.md).
The entry is `src/zhmi.cpp`; the widget sets are in `widgetset/<set>/`; `src/Unit9.cpp` is not.

    ctest --preset linux -R '^blackbox\\.' && ctest --preset linux -R '^nosuch\\.'
    cmake --preset nopreset && bash scripts/test.sh linux.suite nostep
"""


def refuses(expected):
    with tempfile.TemporaryDirectory() as root:
        for path in ("src/zhmi.cpp", "widgetset/qt/Qt.cpp", "docs/testing.md", "scripts/test.sh"):
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            open(os.path.join(root, path), "w").close()
        with open(os.path.join(root, "README.md"), "w") as f:
            f.write(FAULTY)
        faults = check_tree(root, {"linux"}, ["blackbox.linux"], {"linux.suite"})
    missed = [e for e in expected if not any(e in f for f in faults)]
    print("\n".join(faults))
    if missed or len(faults) != len(expected):
        sys.exit(f"FAIL: the faulty doc's faults {expected} were not each named once: {faults}")
    print(f"PASS: each of the {len(expected)} faults named")


def main():
    if sys.argv[1] == "--refuses":
        return refuses(sys.argv[2:])
    root, build = sys.argv[1:3]
    faults = check_tree(root, presets_of(root), tests_of(build), steps_of(root))
    print("\n".join(faults) if faults else f"PASS: the docs name only what the tree holds ({len(docs_of(root))} files)")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
