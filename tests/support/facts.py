"""The program's facts as its tests and benchmarks expect them, read from
where the project says each once: the form description (src/Unit1.form) for
the caption, the client area, the button's home and the timer's interval;
the table of the cycle's phases (tests/support/CycleTable.h) for the
cycle; and the library's messages (lib/Messages.h). Run as a program it writes them for the other languages:
`--shell` as shell assignments, `--cmake` as CMake set() calls."""

import os
import re
import shlex
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def _read(*path):
    with open(os.path.join(HERE, *path), encoding="utf-8") as source:
        return source.read()


def _field(text, name):
    """The first value of the property NAME in TEXT, a piece of the form."""
    value = re.search(rf"^ *{name} = (.*)$", text, re.M)[1]
    return value[1:-1] if value.startswith("'") else int(value)


_FORM = _read("..", "..", "src", "Unit1.form")
_BUTTON = _FORM[_FORM.index("object Button1"):]
_TIMER = _FORM[_FORM.index("object Timer1"):]

CAPTION = _field(_FORM, "Caption")
FORM_CLASS = re.match(r"object \w+: (\w+)", _FORM)[1]
BUTTON_CAPTION = _field(_BUTTON, "Caption")
PLACE = (_field(_FORM, "Left"), _field(_FORM, "Top"))
SIZE = (_field(_FORM, "Width"), _field(_FORM, "Height"))
CLIENT = (_field(_FORM, "ClientWidth"), _field(_FORM, "ClientHeight"))
HOME = (_field(_BUTTON, "Left"), _field(_BUTTON, "Top"), _field(_BUTTON, "Width"))
INTERVAL_MS = _field(_TIMER, "Interval")
PHASES = [tuple(map(int, row)) for row in re.findall(r"^\{ *(\d+), *([-+]?\d+), *([-+]?\d+), *([-+]?\d+)\},", _read("CycleTable.h"), re.M)]
CYCLE_TICKS = sum(phase[0] for phase in PHASES)
# What the program says when its form has no description.
NO_FORM_MESSAGE = "".join(re.findall(r'"([^"]*)"', re.search(r"kFormResourceNotFound\[\] =(.*?);", _read("..", "..", "lib", "Messages.h"), re.S)[1])).replace("%s", FORM_CLASS)


def cycle_boxes():
    """The button's (left, top, side) after each tick of one cycle, from 0."""
    left, top, side = HOME
    boxes = []
    for ticks, grow, right, down in PHASES:
        for _ in range(ticks):
            boxes.append((left, top, side))
            side, left, top = side + grow, left + right, top + down
    return boxes


# The button's bounds (left, top, width, height) at rest, and after each tick
# of one cycle from 0, as the web tests read the page's.
START = (HOME[0], HOME[1], HOME[2], HOME[2])
CYCLE_BOUNDS = [(left, top, side, side) for left, top, side in cycle_boxes()]


def _exported():
    return {"CAPTION": CAPTION, "BUTTON_CAPTION": BUTTON_CAPTION, "PLACE_LEFT": PLACE[0], "PLACE_TOP": PLACE[1], "WIDTH": SIZE[0], "HEIGHT": SIZE[1],
            "CLIENT_WIDTH": CLIENT[0], "CLIENT_HEIGHT": CLIENT[1], "HOME_LEFT": HOME[0], "HOME_TOP": HOME[1],
            "HOME_SIDE": HOME[2], "INTERVAL_MS": INTERVAL_MS, "CYCLE_TICKS": CYCLE_TICKS, "NO_FORM_MESSAGE": NO_FORM_MESSAGE}


if __name__ == "__main__":
    if sys.argv[1:] == ["--shell"]:
        print("\n".join(f"fact_{k.lower()}={shlex.quote(str(v))}" for k, v in _exported().items()))
    elif sys.argv[1:] == ["--cmake"]:
        print("\n".join(f'set(ZHMI_{k} "{v}")' for k, v in _exported().items()))
    else:
        sys.exit("usage: facts.py --shell | --cmake")
