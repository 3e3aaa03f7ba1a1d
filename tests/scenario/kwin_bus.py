"""kwin_bus.py COMMAND...: what the KDE Plasma adapter (kde.py) asks of kwin
over its session bus, run as kwin's user, whose bus it is:
  script FILE NAME      loads the KWin script FILE as NAME and starts it
  window ID             a PNG of the client area of the window ID, as kwin shows it
  area X Y WIDTH HEIGHT a PNG of that rectangle of kwin's layout, as the screen shows it
kwin answers a screenshot's call with the image's size and format and writes
its pixels to the pipe given with the call; it grants screenshots to any
caller only with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 in its environment."""

import os
import subprocess
import sys

import dbus

SERVICE = "org.kde.KWin"
# What kwin's screenshots write, by QImage's numbering of formats: 32 bits a
# pixel in the machine's order, with or without alpha (QImage::Format_RGB32,
# _ARGB32, _ARGB32_Premultiplied).
FORMATS = {4, 5, 6}


def interface(bus, path, name):
    return dbus.Interface(bus.get_object(SERVICE, path), name)


def run_script(bus, file, name):
    scripting = interface(bus, "/Scripting", "org.kde.kwin.Scripting")
    number = scripting.loadScript(file, name, signature="ss")
    if number < 0:
        sys.exit(f"kwin did not load the script {file} as {name}")
    # Runs every script loaded and not yet running: this one.
    scripting.start()


def screenshot(capture):
    """The PNG of what CAPTURE, given the pipe's end to write to, has kwin write."""
    reading, writing = os.pipe()
    try:
        meta = capture(dbus.types.UnixFd(writing))
    finally:
        os.close(writing)
    with os.fdopen(reading, "rb") as pipe:
        pixels = pipe.read()
    width, height, stride = int(meta["width"]), int(meta["height"]), int(meta["stride"])
    if int(meta["format"]) not in FORMATS or stride % 4 or len(pixels) != stride * height:
        sys.exit(f"kwin wrote {len(pixels)} bytes of an image it says is {dict(meta)}")
    # No limit of its own: kde.py's call of this script has one.
    return subprocess.run(["convert", "-size", f"{stride // 4}x{height}", "-depth", "8", "bgra:-", "-alpha", "off",
                           "-crop", f"{width}x{height}+0+0", "+repage", "png:-"],
                          input=pixels, capture_output=True, check=True).stdout


def main(command, *arguments):
    bus = dbus.SessionBus()
    if command == "script":
        run_script(bus, *arguments)
        return
    shots = interface(bus, "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2")
    options = {"include-cursor": False, "native-resolution": True}
    if command == "window":
        png = screenshot(lambda pipe: shots.CaptureWindow(arguments[0], {**options, "include-decoration": False}, pipe))
    elif command == "area":
        x, y, width, height = map(int, arguments)
        png = screenshot(lambda pipe: shots.CaptureArea(x, y, dbus.UInt32(width), dbus.UInt32(height), options, pipe))
    else:
        sys.exit(__doc__)
    sys.stdout.buffer.write(png)


if __name__ == "__main__":
    main(*sys.argv[1:])
