"""How long the tests that drive real windows, desktops and browsers against
a clock wait for each kind of thing, said once for every language. Each
limit is seconds, a float, that names itself when printed, so that a
failure says which limit it hit. ZHMI_LIMIT_FACTOR (1 unless set) multiplies
every limit, for a run slow for its own reasons; whatever makes a run slow
sets it, once, and says why. Run as a program it writes them for the shell:
`--shell` as NAME=SECONDS assignments, rounded up, and the array limit_said
of what each says of itself."""

import math
import os
import shlex
import sys

FACTOR = float(os.environ.get("ZHMI_LIMIT_FACTOR") or 1)
# How often a wait looks again; a pace, not a limit, so never multiplied.
POLL_S = 0.05


class Limit(float):
    """BASE seconds times the factor, named NAME."""

    def __new__(cls, name, base):
        limit = super().__new__(cls, base * FACTOR)
        limit.name, limit.base = name, base
        return limit

    def __str__(self):
        if FACTOR == 1:
            return f"{self.name} = {self.base:g} s"
        return f"{self.name} = {float(self):g} s ({self.base:g} s × ZHMI_LIMIT_FACTOR {FACTOR:g})"


_BASES = {
    # A browser's start up to its session, and each command of the session
    # (WebDriver's, BiDi's, DevTools'), a script's run among them.
    "BROWSER_S": 60,
    # A page's load until its program has run or shown what the test opened
    # it for (its window, the stand-in, the error's dialog); the window
    # placed again on a viewport that changed; a service worker's turn.
    "PAGE_S": 30,
    # A compositor's, window manager's or X server's start, until it takes
    # windows: its sockets, outputs and buses, the services it offers on them
    # (remote desktop, screen casts, screenshots), a VNC server on it.
    "COMPOSITOR_S": 30,
    # What a desktop's session brings up slower still: the first frame of its
    # screen cast, its screen reader.
    "SESSION_S": 60,
    # The program's window, or its message box, shown after its start: on
    # the display, among a desktop's or a shell's windows, on the
    # accessibility bus.
    "WINDOW_S": 60,
    # A window of the program's there but unmapped, before it is taken for
    # one that no one maps.
    "MAP_S": 20,
    # A click's or a key's effect showing, and whatever else shows at once
    # after what the test did: a desktop's answer to a request, the button
    # seen again, a title bar drawn, an icon, a dialog gone. A click not seen
    # by then is taken for lost and given again, so it outlasts a late one,
    # which given twice would undo itself.
    "CLICK_S": 10,
    # A click's event in a page reaching the element under the pointer,
    # which it does at once or not at all, before the click is aimed again.
    "HIT_S": 2,
    # The cycle getting on to where the test waits for it: past a tick, by
    # a corner, through the ticks that fail.
    "CYCLE_S": 30,
    # The screen reader saying what came to the screen.
    "SPEECH_S": 20,
    # A text that a desktop draws after its frame (kwin's caption, the
    # shell's name of the application), read again until it reads as awaited.
    "TEXT_S": 30,
    # A process's end once asked to: the program after its window's close or
    # a termination signal, a helper after a signal or the end of its input.
    "END_S": 20,
    # One call to the X display (xdotool, xprop, xwininfo, wmctrl, a window's
    # import), to a bus, to a compositor's input or to a server on this
    # machine, and what such a call lists at once (kwin's windows, a process).
    "CALL_S": 10,
    # One run of a tool on an image (convert, compare, identify, a cut of the
    # screen by import), of a compositor's own tools (swaymsg, grim,
    # weston's, kwin_bus.py), of a build's script.
    "TOOL_S": 20,
    # One reading by OCR: tesseract's threads spin on a busy machine.
    "OCR_S": 30,
    # One run of a Windows helper program under Wine, which starts a Wine
    # process for it.
    "WINE_S": 60,
}
LIMITS = {name: Limit(name, base) for name, base in _BASES.items()}
globals().update(LIMITS)


def _shell():
    values = [f"{name}={math.ceil(limit)}" for name, limit in LIMITS.items()] + [f"POLL_S={POLL_S}"]
    said = " ".join(f"[{name}]={shlex.quote(str(limit))}" for name, limit in LIMITS.items())
    return "\n".join(values + [f"declare -gA limit_said=({said})"])


if __name__ == "__main__":
    if sys.argv[1:] != ["--shell"]:
        sys.exit("usage: limits.py --shell")
    print(_shell())
