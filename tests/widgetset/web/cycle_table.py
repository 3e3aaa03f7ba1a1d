"""The cycle of tests/support/CycleTable.h, as the web tests read it: the
button's bounds at home and after each tick."""
import os
import re

START = (5, 5, 50, 50)
CYCLE_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "CycleTable.h")


def cycle_phases():
    """The rows of the cycle's table that every language's tests read: per
    phase, its ticks and what each adds to the size, the left and the top."""
    with open(CYCLE_TABLE, encoding="utf-8") as table:
        return [tuple(int(n) for n in re.findall(r"[-+]?\d+", line)) for line in table if line.startswith("{")]


def cycle_bounds():
    """The button's bounds after each tick of one cycle, as the program moves it."""
    left, top, width, height = START
    bounds = [START]
    for ticks, ds, dl, dt in cycle_phases():
        for _ in range(ticks):
            left, top, width, height = left + dl, top + dt, width + ds, height + ds
            bounds.append((left, top, width, height))
    return bounds[:-1]


CYCLE_BOUNDS = cycle_bounds()
