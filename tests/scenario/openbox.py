"""The scenario's adapter for openbox on the X server that DISPLAY names:
the window managed, framed and placed by a real window manager, maximised,
minimised and closed through it as a user would."""

import os
import subprocess
import time

import facts
from desktop import Desktop, Failure, end, exited, wait_for
from limits import CLICK_S, COMPOSITOR_S, CYCLE_S
from x11 import BareX, root_property, x

# The button halfway into the bottom-right corner, as the README's picture shows it.
PICTURED_SIDE = 160


class Framed:
    """The window WID as an X window manager frames it, read back from the
    properties it sets; its look is the adapter's."""

    def client(self):
        """The client area's place on the screen and size, (x, y, w, h)."""
        info = x("xwininfo", "-id", self.wid)
        field = {k.strip(): v.strip() for k, _, v in (line.partition(":") for line in info.splitlines())}
        return tuple(int(field[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def extents(self):
        """The frame the window manager drew around the window: left, right, top, bottom."""
        value = x("xprop", "-id", self.wid, "_NET_FRAME_EXTENTS").partition("= ")[2]
        return tuple(int(v) for v in value.split(",")) if value else None

    def states(self):
        return x("xprop", "-id", self.wid, "_NET_WM_STATE").partition("= ")[2]

    def describe(self):
        return f"client {self.client()}, frame extents {self.extents()}, state [{self.states()}], button {self.look()[1]}"


class Openbox(Framed, BareX):
    name = "openbox"
    tools = [*BareX.tools, "openbox"]
    packages = f"{BareX.packages}, openbox"
    takes = {"wine": False, "env": [], "close": "key", "screenshots": None}
    # A border that a widget set draws one pixel wider or narrower.
    slack = 1

    def setup(self, guard):
        super().setup(guard)
        self.start_wm(guard)

    def start_wm(self, guard):
        """Openbox claims the screen first (_NET_SUPPORTING_WM_CHECK,
        _OPENBOX_PID), then sets up its desktops and theme (_OB_THEME) and
        only then enters its event loop: a window mapped in between stays
        unmapped and unmanaged for good. So the program starts only once
        openbox has answered a request of its event loop: a switch to the
        second desktop and back."""
        self.wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        guard.callback(end, self.wm)
        wait_for(COMPOSITOR_S, "openbox setting up the display", lambda: (exited(self.wm, "openbox"),
                                                                 root_property("_OPENBOX_PID"), root_property("_OB_THEME")),
                 lambda seen: seen[1] == str(self.wm.pid) and seen[2])
        for desktop in ("1", "0"):
            wait_for(COMPOSITOR_S, f"openbox switching to desktop {desktop}", lambda: self.on_desktop(desktop))

    def on_desktop(self, number):
        if root_property("_NET_CURRENT_DESKTOP") == number:
            return True
        x("xdotool", "set_desktop", number)
        return False

    def normal(self):
        states = self.states()
        return "MAXIMIZED" not in states and "HIDDEN" not in states and self.client()[2:] == facts.CLIENT

    def client_expected(self):
        return Desktop.client_expected(self)

    def look(self):
        """The client area's size as the window manager gave it, which a
        screenshot cuts where the window stands off the screen's edge, and
        the button as a screenshot shows it."""
        return "{}x{}".format(*self.client()[2:]), super().look()[1]

    def close(self):
        if self.option.close == "key":
            x("wmctrl", "-i", "-a", self.wid)
            x("xdotool", "key", "alt+F4", check=True)
            return
        # Openbox puts the close button at the right end of its title bar.
        _, right, top, _ = self.extents()
        left, y, width, _ = self.client()
        x("xdotool", "mousemove", str(left + width + right - top // 2 - 2), str(y - top // 2), "click", "1", check=True)

    def extra_steps(self):
        return [("framed", framed)]

    def named_steps(self):
        return [("maximise", maximise), ("minimise", minimise), ("screenshots", screenshots)]

    def maximise(self):
        x("wmctrl", "-i", "-r", self.wid, "-b", "add,maximized_vert,maximized_horz")
        wait_for(CLICK_S, "the window maximised by the window manager", self.states, lambda s: s.count("MAXIMIZED") == 2)
        wait_for(CLICK_S, "a maximised client area larger than the form's", self.client, lambda c: c[2:] != facts.CLIENT)
        print(f"maximised: {self.describe()}")
        # A user clicks once the maximised window is seen; Wine learns its new
        # place a moment after the window manager has moved it.
        time.sleep(0.5)

    def screenshot(self, out):
        """The screen cropped to the window's frame."""
        left, right, top, bottom = self.extents()
        cx, cy, width, height = self.client()
        x("import", "-window", "root", "-crop", f"{width + left + right}x{height + top + bottom}+{cx - left}+{cy - top}",
          "+repage", out, check=True)
        print(f"wrote {out}")


def framed(scenario):
    """Listed by the window manager, framed, at the form's place, with the
    form's client area."""
    desktop = scenario.desktop
    if f"0x{int(desktop.wid):08x}" not in x("wmctrl", "-l"):
        raise Failure("the window manager does not list the window")
    extents = desktop.extents()
    if not extents or extents[2] <= 0:
        raise Failure(f"the window has no frame: {desktop.describe()}")
    cx, cy, width, height = desktop.client()
    frame = (cx - extents[0], cy - extents[2])
    print(f"frame at {frame}, client {width} by {height}")
    if any(abs(a - b) > 8 for a, b in zip(frame, facts.PLACE)):
        raise Failure(f"the frame's top-left is at {frame}, not at {facts.PLACE}")


def maximise(scenario):
    """A click after a maximise brings back the normal state, from rest and
    while the cycle runs."""
    desktop = scenario.desktop
    desktop.maximise()
    scenario.click_button()
    wait_for(CLICK_S, "the normal state after a click on the maximised window at rest", desktop.normal)
    print(f"clicked from rest: {desktop.describe()}")
    desktop.maximise()
    scenario.stop(scenario.click_button, "a click on the maximised window", aimed=True)
    wait_for(CLICK_S, "the normal state after a click on the maximised window while animating", desktop.normal)
    print(f"clicked while animating: {desktop.describe()}")


def minimise(scenario):
    """The cycle goes on while the window is minimised (clock.py says how
    that is told from a screenshot before and one after)."""
    from clock import goes_on_while
    desktop = scenario.desktop

    def hide():
        x("xdotool", "windowminimize", desktop.wid)
        wait_for(CLICK_S, "the window minimised by the window manager", desktop.states, lambda s: "HIDDEN" in s)

    def show():
        x("wmctrl", "-i", "-a", desktop.wid)
        wait_for(CLICK_S, "the window restored by the window manager", desktop.states, lambda s: "HIDDEN" not in s)

    goes_on_while(scenario, hide, show)
    print(f"restored: {desktop.describe()}")


def screenshots(scenario):
    """The framed window idle and animating, written to the folder given."""
    desktop = scenario.desktop
    os.makedirs(desktop.option.screenshots, exist_ok=True)
    x("xdotool", "mousemove", "0", "0")
    desktop.screenshot(os.path.join(desktop.option.screenshots, "idle.png"))
    scenario.animate()
    wait_for(CYCLE_S, "the button seen shrinking into the bottom-right corner", scenario.look,
             lambda seen: scenario.corner(seen[1]) == 2 and int(seen[1].split("x")[0]) <= PICTURED_SIDE)
    desktop.screenshot(os.path.join(desktop.option.screenshots, "animating.png"))
