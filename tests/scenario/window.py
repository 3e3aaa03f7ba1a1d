"""window.py COMMAND ARG...: the X11 adapter's way (x11.py) of finding a
program's window on the display DISPLAY names, for the shell tests
(tests/support/window.sh). Prints what it found and exits 0, or exits 1:
  await PID TITLE   the window of PID titled TITLE, once shown within WINDOW_S; else FAIL and what was seen
  find PID TITLE    that window, if shown now
  seen PID TITLE    what the display holds of the program
  button WID FUZZ   the button's box (WxH+X+Y) in a screenshot of window WID
  family PID        PID and the processes it started, and theirs"""

import os
import re
import subprocess
import sys

from desktop import Failure, read_client
from limits import WINDOW_S
from x11 import Finder, family, screenshot


def ended(pid):
    try:
        os.kill(pid, 0)
        return False
    except ProcessLookupError:
        return True


def finder(pid, title):
    return Finder(int(pid), lambda: ended(int(pid)), title)


def awaited(pid, title):
    found = finder(pid, title)
    try:
        return found.await_(WINDOW_S, found.seen)
    except Failure as failure:
        print(f"FAIL: {failure}")
        sys.exit(1)


def button(wid, fuzz):
    """None where there is no screenshot to read (no window, or not
    mapped), so that no caller takes the lack of a box for a box."""
    png = screenshot(wid) if re.fullmatch(r"0x[0-9a-fA-F]+|[0-9]+", wid) else b""
    try:
        box = read_client(png, fuzz)[1] if png else ""
    except subprocess.SubprocessError:
        return None
    return box if re.fullmatch(r"\d+x\d+\+\d+\+\d+", box) else None


COMMANDS = {
    "await": awaited,
    "find": lambda pid, title: (finder(pid, title).windows(True) or [None])[0],
    "seen": lambda pid, title: finder(pid, title).seen(),
    "button": button,
    "family": lambda pid: " ".join(map(str, family(int(pid)))),
}

if __name__ == "__main__":
    said = COMMANDS[sys.argv[1]](*sys.argv[2:])
    if said is None:
        sys.exit(1)
    print(said)
