"""What the black-box scenario (scenario.py) asks of a desktop: an adapter per
desktop says how the program is started there, how its window is found,
clicked, typed to, read back and closed. Every adapter is a subclass of
Desktop; the scenario calls only what this file declares.

Coordinates and sizes are the output's device pixels of the window's client
area: (0, 0) is its top left, whatever frame or title bar a desktop draws
around it. An adapter never reads the program's state any other way than a
user could: from screenshots, and from what the desktop itself shows."""

import subprocess
import time

from limits import POLL_S, TOOL_S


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
    a context manager: __enter__ starts the desktop (compositor or window
    manager, the session it needs) and waits until it takes windows;
    __exit__ ends the program, if still running, and everything the desktop
    started, and removes what it made. Every method either does what it says
    within its own limit or raises Failure saying what it saw."""

    name = "a desktop"
    # Device pixels per layout pixel of the output the window is on.
    scale = 1
    # How far, in device pixels, a widget set may draw the button's border off.
    slack = 0
    # How far a colour may stray from the window's before it counts as the button.
    fuzz = "3%"

    def __enter__(self):
        return self

    def __exit__(self, *_):
        return False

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
        return None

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
