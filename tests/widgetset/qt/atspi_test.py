#!/usr/bin/python3
"""atspi_test.py PROGRAM: the program as a screen reader meets it over the
accessibility bus. Run it in a private D-Bus session (dbus-run-session) with
an X display in DISPLAY. It switches accessibility on as a screen reader does,
by the properties of org.a11y.Status, starts the program and, through pyatspi
alone, finds its frame by the caption, the push button in it and its extents,
presses the button by its action and sees the button grow, then go home."""

import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from facts import BUTTON_CAPTION, CAPTION  # noqa: E402
from facts import HOME as BUTTON_HOME  # noqa: E402
from lacking import lacking  # noqa: E402
from limits import CALL_S, CLICK_S, END_S, WINDOW_S  # noqa: E402

# Left, top, width and height: the button is square.
HOME = BUTTON_HOME + BUTTON_HOME[2:]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def switch_accessibility_on():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    for name in ("IsEnabled", "ScreenReaderEnabled"):
        bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", name, GLib.Variant("b", True))),
                      None, Gio.DBusCallFlags.NONE, int(CALL_S * 1000), None)


def wait_for(what, limit, probe):
    """Polls probe until it gives something; fails naming what and the limit it hit."""
    deadline = time.monotonic() + limit
    while True:
        found = probe()
        if found:
            return found
        if time.monotonic() > deadline:
            fail(f"no {what} within {limit}")
        time.sleep(0.1)


def own_frame(pyatspi, pid):
    """The top-level accessible of the program started here, never another's."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.get_process_id() != pid:
            continue
        for window in app:
            if window is not None and window.name == CAPTION:
                return window
    return None


def extents(button, frame, pyatspi):
    """The button's extents in the client area. They are read on the desktop
    and taken from the frame's, as Qt's bridge gives window coordinates a
    size that has the window's position added to it."""
    b = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    f = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (b.x - f.x, b.y - f.y, b.width, b.height)


def press(button):
    action = button.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    if "press" not in names:
        fail("the button has no press action, only %s" % names)
    action.doAction(names.index("press"))


def main():
    if not os.environ.get("DISPLAY"):
        lacking("X display in DISPLAY")
    switch_accessibility_on()
    import pyatspi

    program = subprocess.Popen([sys.argv[1]])
    try:
        frame = wait_for("accessible window captioned " + CAPTION, WINDOW_S, lambda: own_frame(pyatspi, program.pid))
        if frame.getRoleName() != "frame":
            fail("the window's role is %r, not 'frame'" % frame.getRoleName())
        button = wait_for("push button " + BUTTON_CAPTION, CLICK_S, lambda: pyatspi.findDescendant(
            frame, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == BUTTON_CAPTION))
        if extents(button, frame, pyatspi) != HOME:
            fail("the button's extents are %s, not %s" % (extents(button, frame, pyatspi), HOME))
        press(button)
        wait_for("growing button", CLICK_S, lambda: extents(button, frame, pyatspi)[2] > 60)
        press(button)
        wait_for("button back home", CLICK_S, lambda: extents(button, frame, pyatspi) == HOME)
    finally:
        program.terminate()
        program.wait(END_S)
    print("PASS: a frame captioned %s with the push button %s, pressed and home again" % (CAPTION, BUTTON_CAPTION))


main()
