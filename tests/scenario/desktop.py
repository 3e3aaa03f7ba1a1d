"""What the black-box scenario (scenario.py) asks of a desktop: an adapter per
desktop says how the program is started there, how its window is found,
clicked, typed to, read back and closed. Every adapter is a subclass of
Desktop; the scenario calls only what this file declares.

Coordinates and sizes are the output's device pixels of the window's client
area: (0, 0) is its top left, whatever frame or title bar a desktop draws
around it. An adapter never reads the program's state any other way than a
user could: from screenshots, and from what the desktop itself shows."""

import os
import socket
import subprocess
import time
from contextlib import ExitStack
from types import SimpleNamespace
from typing import NamedTuple

import facts
from lacking import lacking_tools
from limits import END_S, OCR_S, POLL_S, TOOL_S

# The screen of every desktop's test, in layout pixels: the compositors' outputs.
SCREEN = (1280, 1024)
# How much of a log a failure's message quotes: its end, where it says why.
LOG_TAIL = 2000


class Failure(Exception):
    """A check that failed; its message says what was awaited and what was seen."""


def wait_for(limit, what, probe, done=bool):
    """Polls PROBE until DONE holds of what it returns, and returns that; at
    LIMIT, one of limits.py's, fails saying WHAT was awaited, which limit it
    hit and what the last probe saw."""
    deadline = time.monotonic() + limit
    while True:
        try:
            seen = probe()
        except (Failure, subprocess.SubprocessError, ValueError, OSError) as error:
            seen = error
        else:
            if done(seen):
                return seen
        if time.monotonic() >= deadline:
            raise Failure(f"{what} within {limit}; the last look saw: {seen}")
        time.sleep(POLL_S)


def retry(times, press, holds):
    """PRESS until HOLDS() is true after it, TIMES presses at most; returns
    whether it held. Each press that did not hold is said, so that a run
    that passed on a later press shows it."""
    for done in range(1, times + 1):
        press()
        if holds():
            return True
        print(f"not held after press {done} of {times}")
    return False


def holds_within(limit, probe, done=bool):
    """Whether DONE holds of what PROBE returns within LIMIT, as wait_for polls it."""
    try:
        wait_for(limit, "", probe, done)
        return True
    except Failure:
        return False


def exited(process, who="the program", log=None):
    """Fails, saying its status and the end of LOG (a path), when PROCESS
    (WHO) has ended."""
    if process.poll() is not None:
        raise Failure(f"{who} ended with status {process.returncode}" + (f":\n{tail(log)}" if log else ""))


def end(process):
    """Ends PROCESS: a TERM, then a KILL if it has not ended within END_S."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(END_S)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def tail(path):
    """The end of the log at PATH, or why it cannot be read."""
    try:
        with open(path, errors="replace") as log:
            return log.read()[-LOG_TAIL:]
    except OSError as error:
        return str(error)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def ocr_line(png, *prepare):
    """The one line of text in the screenshot PNG, as tesseract reads it
    once ImageMagick's PREPARE options have made it readable."""
    ready = subprocess.run(["convert", "png:-", *prepare, "png:-"], input=png, capture_output=True, check=True,
                           timeout=TOOL_S).stdout
    # One thread: tesseract's OpenMP threads spin, and beside other tests
    # they take it from a third of a second to half a minute.
    done = subprocess.run(["tesseract", "-", "-", "-l", "rus+eng", "--psm", "7"], input=ready, capture_output=True,
                          timeout=OCR_S, env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    if done.returncode:
        raise Failure(f"tesseract failed: {done.stderr.decode().strip()}")
    return done.stdout.decode().strip()


class TitleBar(NamedTuple):
    """A screenshot of a title bar: its PNG, its top left on the screen, its height."""
    png: bytes
    place: tuple
    height: int


# What the compositors show where no window is: sway clears the output to a
# quarter of white, and the others' backgrounds are given that colour.
BACKGROUND = "srgb(63,63,63)"


def read_surface(png, background=BACKGROUND):
    """What the screenshot PNG shows, in device pixels: the surface, told
    from the background around it by a border of that colour, and in it the
    button, told from the form's colour at its corner. Returns the
    surface's place (x, y) in the screenshot, its size and the button's box
    as ImageMagick writes them (WxH, WxH+X+Y)."""
    seen = subprocess.run(["convert", "png:-", "-bordercolor", background, "-border", "1", "-fuzz", "1%", "-trim",
                           "-format", "%X %Y ", "-write", "info:", "+repage", "-fuzz", "3%", "-format", "%wx%h %@",
                           "info:"], input=png, capture_output=True, check=True, timeout=TOOL_S).stdout.decode().split()
    return (int(seen[0]) - 1, int(seen[1]) - 1), seen[2], seen[3]


def read_client(png, fuzz="3%"):
    """What a screenshot of the client area alone shows: its size and the
    button's box in it (WxH, WxH+X+Y), the button told from the colour at
    the area's corner by FUZZ."""
    seen = subprocess.run(["convert", "png:-", "-format", "%wx%h ", "-write", "info:", "-fuzz", fuzz, "-format", "%@",
                           "info:"], input=png, capture_output=True, check=True, timeout=TOOL_S).stdout.decode().split()
    return seen[0], seen[1]


class Desktop:
    """One desktop, with the program started on it. The scenario uses it as
    a context manager: __init__ only records the options; __enter__ checks
    the tools, then starts the desktop (compositor or window manager, the
    session it needs) and waits until it takes windows; __exit__ ends the
    program, if still running, and everything the desktop started, and
    removes what it made. Every method either does what it says within its
    own limit or raises Failure saying what it saw."""

    name = "a desktop"
    # The programs the adapter runs, and the Debian packages that hold them.
    tools = []
    packages = ""
    # The options of run.py the adapter takes, by name, with their defaults.
    takes = {}
    # Device pixels per layout pixel of the output the window is on.
    scale = 1
    # How far, in device pixels, a widget set may draw the button's border off.
    slack = 0
    # How far a colour may stray from the window's before it counts as the button.
    fuzz = "3%"
    process = None

    def __init__(self, **given):
        refused = sorted(set(given) - set(self.takes))
        if refused:
            raise Failure(f"{self.name} takes no {', '.join('--' + name.replace('_', '-') for name in refused)}")
        self.option = SimpleNamespace(**{**self.takes, **given})
        self.scale = getattr(self.option, "scale", self.scale)

    def lacks(self):
        """Ends the test as lacking (lacking.py) where the desktop's tools are missing."""
        lacking_tools(self.tools, self.packages)

    def __enter__(self):
        self.lacks()
        with ExitStack() as guard:
            self.setup(guard)
            guard.callback(self.end_program)
            self.guard = guard.pop_all()
        return self

    def __exit__(self, *_):
        self.guard.close()
        return False

    def setup(self, guard):
        """Starts the desktop, each thing it starts or makes given to GUARD,
        an ExitStack, to be undone, in the other order, on the way out."""

    def end_program(self):
        if self.process:
            end(self.process)

    def running(self):
        """Fails, saying its status, once the program has ended."""
        exited(self.process)

    def start(self, program):
        """Starts PROGRAM, a command line, as a user of this desktop would."""
        raise NotImplementedError

    def await_window(self, seconds):
        """Waits until the program's own window is shown (not any other
        program's), and returns a line describing it for the log: its title,
        its application id or class, its place."""
        raise NotImplementedError

    def client_expected(self):
        """The client area's size the desktop should give the window,
        (width, height) in device pixels, or None where the desktop itself
        chooses it (a tiling layout); the form's size at the output's scale
        unless overridden."""
        return tuple(side * self.scale for side in facts.CLIENT)

    def look(self):
        """A screenshot of the client area: its size and the button's box in
        it, ("WxH", "WxH+X+Y"), as read_client or read_surface read them."""
        raise NotImplementedError

    def click(self, x, y):
        """A click of the primary button at (x, y) of the client area; the
        pointer is then moved out of the screenshots' way."""
        raise NotImplementedError

    def key(self, name):
        """A press and release of the key NAME (an X keysym name, such as
        "space") to the focused window."""
        raise NotImplementedError

    def close(self):
        """Closes the window as this desktop's user does (its title bar's
        close button or its shortcut), or raises NotImplementedError where
        the desktop offers no way; the scenario then says so by name."""
        raise NotImplementedError

    def status(self, seconds):
        """Waits SECONDS at most for the program to end; returns its exit
        status, or None while it runs. The adapter keeps the program's
        process, as start made it, in process."""
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def title_text(self):
        """The title bar's text as drawn, read from a screenshot by OCR, or
        None where the desktop draws no title bar."""
        return None

    def title_bar(self):
        """A screenshot of the title bar, as a TitleBar, where the desktop draws one."""
        raise NotImplementedError

    def extra_steps(self):
        """What only this desktop can show, as (name, function) pairs, each
        function taking the scenario; run after the common checks, before
        the close."""
        return []

    def named_steps(self):
        """More of what only this desktop can show, run only when a test
        names them, as (name, function) pairs."""
        return []

    def logs(self):
        """What the desktop and the program wrote, for a failure's message."""
        return ""
