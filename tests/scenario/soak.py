"""The soaks, as steps of the X11 adapter (x11.py): the program clicked at
random places and times of its window for a while, sampled as it goes, and
what it holds must not grow from the first third of the run to the last.
Screenshots show that the clicks were answered: the first starts the button,
and at the end it still starts and stops. SOAK_SEED repeats a run's clicks."""

import os
import random
import subprocess
import time

import facts
from desktop import Failure, wait_for
from limits import CALL_S, CYCLE_S, WINE_S

# How much each sample may grow by, from the first third to the last: memory
# by 1 MiB, the objects not at all.
MARGINS = {"rss": 1024, "gdi": 0, "user": 0, "windows": 0, "handles": 0}
# What Wine cannot count, and why.
PLATFORM = {"user": "Wine gives no count of USER objects (its GetGuiResources answers none) and no list of them; "
                    "the windows, each a USER object, are compared instead",
            "gdi": "this Wine refuses ReadProcessMemory to every process (the 32-bit one under qemu-i386), so "
                   "the table of GDI objects cannot be read from outside; the test programs count their own"}


def clicker():
    seed = int(os.environ.get("SOAK_SEED", random.randrange(1 << 15)))
    print(f"seed {seed} (SOAK_SEED={seed} repeats the clicks)")
    return random.Random(seed)


def status_kb(pid, field):
    with open(f"/proc/{pid}/status") as status:
        return next(int(line.split()[1]) for line in status if line.startswith(field + ":"))


def compare(samples, seconds):
    """Fails when a count held over two samples in a row (what leaks stays,
    while an object made and freed within one paint may be caught in one
    sample) is larger in the last third than in the first, by its margin."""
    failed = []
    for name, margin in MARGINS.items():
        values = [(t, s[name]) for t, s in samples if name in s]
        if not values:
            continue
        if all(v == "-" for _, v in values) and name in PLATFORM:
            print(f"{name}: skipped for the platform: {PLATFORM[name]}")
            continue
        missing = sum(v == "-" for _, v in values)
        if missing:
            failed.append(f"{name}: not counted in {missing} of {len(values)} samples")
            continue
        held = [(t, min(int(v), int(w))) for (t, v), (_, w) in zip(values, values[1:])]
        first = max((v for t, v in held if t < seconds / 3), default=None)
        last = max((v for t, v in held if t >= seconds * 2 / 3), default=None)
        if first is None or last is None:
            failed.append(f"{name}: too few samples to compare the first third with the last: {values}")
            continue
        print(f"{name}: first third max {first}, last third max {last}: {'flat' if last <= first + margin else 'GREW'}")
        if last > first + margin:
            failed.append(f"{name} grew from {first} to {last}")
    if failed:
        raise Failure("; ".join(failed))


def run_clicked(scenario, seconds, sample, home_ratio):
    """Clicks at random for SECONDS, one click in HOME_RATIO where the idle
    button stands, so that the cycle starts and stops often; SAMPLE() after
    every third click."""
    desktop, rng = scenario.desktop, clicker()
    left, top, side = facts.HOME
    samples, start = [], time.monotonic()
    while time.monotonic() - start < seconds:
        for _ in range(3):
            if rng.randrange(home_ratio) == 0:
                desktop.click(left + rng.randrange(side), top + rng.randrange(side))
            else:
                desktop.click(rng.randrange(facts.CLIENT[0]), rng.randrange(facts.CLIENT[1]))
            time.sleep(rng.randrange(1, 10) / 10)
        samples.append((time.monotonic() - start, sample()))
    print(f"{len(samples)} samples")
    return samples


def still_answers(scenario):
    if scenario.at_home(scenario.look()):
        scenario.start(scenario.click_button, "a click after the soak")
    scenario.stop(scenario.click_button, "a click after the soak", aimed=True)


def through_cycle(scenario):
    """The button seen by the top-right, bottom-right and bottom-left corners
    in turn, then at the top left again, larger than at rest."""
    for corner in (1, 2, 3, 0):
        wait_for(CYCLE_S, f"the button by corner {corner} of its cycle", scenario.look,
                 lambda seen: scenario.corner(seen[1]) == corner and not scenario.at_home(seen))


def rss(scenario):
    """The Linux program's anonymous resident memory: a leak grows the heap,
    while pages of mapped files (libraries, fonts) come in as first touched.
    One whole cycle runs first, so that the style's caches hold the button at
    every size before anything is measured."""
    desktop = scenario.desktop
    scenario.animate()
    through_cycle(scenario)
    scenario.stop(scenario.click_button, "a click after the cycle", aimed=True)
    pid = desktop.process.pid
    samples = run_clicked(scenario, desktop.option.soak_seconds, lambda: {"rss": status_kb(pid, "RssAnon")}, 3)
    compare(samples, desktop.option.soak_seconds)
    still_answers(scenario)
    subprocess.run(["kill", "-TERM", str(pid)], check=True)
    scenario.ends_cleanly("a TERM after the soak")


def gui_objects(scenario):
    """The Windows program's GDI and USER objects, windows and handles, as
    the helper program reads them inside Wine, and the resident memory of
    its Wine process."""
    desktop = scenario.desktop
    emulator, helper, exe = desktop.program[0], desktop.option.soak_helper, os.path.basename(desktop.program[-1])
    wine = wait_for(CALL_S, f"the process {exe} under the launcher", lambda: subprocess.run(
        ["pgrep", "-P", str(desktop.process.pid), "-x", exe], capture_output=True, text=True).stdout.split())[0]

    def sample():
        counts = subprocess.run([emulator, helper, exe], capture_output=True, text=True, timeout=WINE_S, check=True).stdout
        return {**dict(field.split("=") for field in counts.split()), "rss": str(status_kb(wine, "VmRSS"))}
    scenario.animate()
    compare(run_clicked(scenario, desktop.option.soak_seconds, sample, 3), desktop.option.soak_seconds)
    still_answers(scenario)
