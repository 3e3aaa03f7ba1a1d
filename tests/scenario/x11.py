"""The scenario's adapters for X11 desktops, on the X server that DISPLAY
names (each test has one of its own): bare X with no window manager, and
openbox. xdotool clicks and types, ImageMagick's import takes the window's
own image; the program's window is found only among those of the process the
test started and of the processes it started (Wine runs a program in a
child). Every call to the display runs under a limit, so that a server or a
window manager that stops answering fails the call instead of hanging."""

import os
import re
import subprocess
import tempfile
import time

import facts
import soak
from desktop import Desktop, Failure, read_client, tail
from lacking import lacking
from limits import CALL_S, END_S, MAP_S


def x(*command, check=False):
    """The output of an X client COMMAND, or "" when it fails."""
    done = subprocess.run(command, capture_output=True, timeout=CALL_S)
    if check and done.returncode:
        raise Failure(f"{' '.join(command)} failed: {done.stderr.decode().strip()}")
    return done.stdout.decode() if done.returncode == 0 else ""


def family(pid):
    """PID and every process it started, and theirs."""
    children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True, text=True).stdout.split()
    return [pid] + [p for child in children for p in family(int(child))]


def root_property(name):
    return re.sub(r"^[^=#]*[=#] ", "", x("xprop", "-root", name).strip())


def described(wid):
    """Window WID for the log: its title and its class."""
    return f"{wid} '{facts.CAPTION}' class {x('xprop', '-id', wid, 'WM_CLASS').split('=')[-1].strip()}"


def screenshot(wid):
    """The PNG of window WID's own image, or b"" where there is none."""
    return subprocess.run(["import", "-window", wid, "png:-"], capture_output=True, timeout=CALL_S).stdout


class Finder:
    """The program's window, titled TITLE, found only among the windows of
    process PID and of the processes it started, by MATCH (xdotool search's
    options) where not by its title; ENDED tells whether the program has ended."""

    def __init__(self, pid, ended, title=facts.CAPTION, match=None):
        self.pid, self.ended, self.title = pid, ended, title
        self.match = match or ("--name", title)

    def windows(self, visible):
        only = ["--onlyvisible"] if visible else []
        return [w for p in family(self.pid)
                for w in x("xdotool", "search", "--all", *only, "--pid", str(p), *self.match).split()]

    def seen(self):
        """What the display holds of the program, for a failure's message."""
        said = ["the program has ended" if self.ended() else "the program runs"]
        for w in self.windows(False):
            state = re.search(r"Map State: (\w+)", x("xwininfo", "-id", w))
            said.append(f"its window {w} is {state[1] if state else 'gone'}")
        managed = root_property("_NET_CLIENT_LIST")
        said.append(f"the window manager manages [{managed}]" if managed else "no window manager lists its windows")
        return "; ".join(said)

    def await_(self, seconds, seen):
        """The window, once shown. Fails, saying what SEEN() says, when
        SECONDS pass or the program ends first, or as soon as its window
        has been there unmapped for MAP_S: a window that no one maps, or
        that a window manager did not take."""
        deadline, unmapped_since = time.monotonic() + seconds, None
        while not self.windows(True):
            now = time.monotonic()
            if self.ended() or now >= deadline:
                raise Failure(f"no window titled '{self.title}' shown within {seconds}: {seen()}")
            unmapped_since = (unmapped_since or now) if self.windows(False) else None
            if unmapped_since and now - unmapped_since >= MAP_S:
                raise Failure(f"the window titled '{self.title}' stayed unmapped for {MAP_S}: {seen()}")
            time.sleep(0.1)
        return self.windows(True)[0]


class BareX(Desktop):
    name = "bare X"
    tools = ["xdotool", "xwininfo", "xprop", "wmctrl", "import", "convert"]
    packages = "xdotool, x11-utils, wmctrl, imagemagick"
    takes = {"scale": 1, "wine": False, "env": [], "soak_seconds": 60, "soak_helper": None}
    wid = None
    # How xdotool search tells the program's windows, where not by its title.
    match = None

    def __init__(self, **given):
        super().__init__(**given)
        # Wine's button border may stand a pixel off, and its face strays
        # further from the window's colour than Qt's.
        if self.option.wine:
            self.slack, self.fuzz = 1, "10%"

    def lacks(self):
        if not os.environ.get("DISPLAY"):
            lacking("X display in DISPLAY")
        super().lacks()

    def setup(self, guard):
        self.folder = guard.enter_context(tempfile.TemporaryDirectory(prefix="zhmi-x11-"))

    def end_program(self):
        """Ends the program's processes; those that outlive a TERM by END_S,
        as one whose handler of it hangs, are killed."""
        if not self.process:
            return
        pids = family(self.process.pid)
        for signal in ("TERM", "KILL"):
            for pid in reversed(pids):
                subprocess.run(["kill", f"-{signal}", str(pid)], capture_output=True)
            try:
                self.process.wait(END_S)
                return
            except subprocess.TimeoutExpired:
                pass

    def start(self, program):
        self.program = program
        env = dict(os.environ, **self.given_env())
        if self.scale != 1:
            env["QT_SCALE_FACTOR"] = str(self.scale)
        with open(os.path.join(self.folder, "program.log"), "w") as log:
            self.process = subprocess.Popen(program, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, env=env)

    def given_env(self):
        """The program's environment as the test sets it, beside the desktop's."""
        return dict(setting.split("=", 1) for setting in self.option.env)

    def ended(self):
        return self.process.poll() is not None

    def finder(self):
        return Finder(self.process.pid, self.ended, match=self.match)

    def titled_windows(self, visible):
        return self.finder().windows(visible)

    def seen(self):
        return self.finder().seen()

    def await_window(self, seconds):
        self.wid = self.finder().await_(seconds, self.seen)
        return described(self.wid)

    def client_expected(self):
        # Under Wine with no window manager, Wine draws the frame itself.
        return None if self.option.wine else super().client_expected()

    def look(self):
        self.running()
        png = screenshot(self.wid)
        if not png:
            raise Failure(f"no screenshot of window {self.wid}: {self.seen()}")
        return read_client(png, self.fuzz)

    def click(self, x_, y):
        x("xdotool", "mousemove", "--window", self.wid, str(x_), str(y), "click", "1", check=True)

    def key(self, name):
        x("xdotool", "windowfocus", "--sync", self.wid, check=True)
        x("xdotool", "key", name, check=True)

    def close(self):
        if not self.option.wine:
            raise NotImplementedError("bare X has no window manager, and nothing else closes a window as a user does")
        x("xdotool", "key", "--window", self.wid, "alt+F4", check=True)

    def named_steps(self):
        return [("rss", soak.rss), ("gui-objects", soak.gui_objects)]

    def logs(self):
        return f"the display: {self.seen()}\nthe program's output:\n{tail(os.path.join(self.folder, 'program.log'))}"
