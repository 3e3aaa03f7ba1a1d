"""The scenario's adapters for GNOME: mutter as the window manager of the X
server that DISPLAY names, and mutter as a headless Wayland compositor with
its XWayland, as GNOME's Wayland session runs it. On Wayland the clicks and
keys go through mutter's own remote desktop, as a remote desktop client
would send them, and the screenshots are frames of mutter's screen cast,
read through PipeWire; the program's window is found, as on X11, among the
XWayland windows of the program's processes."""

import glob
import os
import re
import subprocess
import threading

from compositor import Compositor
from desktop import SCREEN, Desktop, TitleBar, ocr_line, read_client, wait_for
from lacking import lacking
from limits import CALL_S, CLICK_S, COMPOSITOR_S, SESSION_S, TOOL_S
from openbox import Framed, framed
from wm import SessionWM
from x11 import BareX, Finder, described, root_property, x

# Keysyms of the keys the scenario presses, and the button code (Linux's BTN_LEFT).
KEYSYMS = {"space": 0x20, "alt": 0xFFE9, "F4": 0xFFC1, "shift": 0xFFE1, "escape": 0xFF1B}
BTN_LEFT = 272
# How far in from the frame's left edge the title's text is read: OCR reads
# the rounded edge as a letter.
INSET = 4


def title_text(png):
    """The text of a title bar's screenshot PNG, as OCR reads it, enlarged
    first: tesseract reads text of a title bar's size poorly."""
    # The frame's edge left of the text may be read as a stroke.
    return ocr_line(png, "-colorspace", "gray", "-resize", "300%").lstrip("|;:!'. ")


def session_env(kind, env):
    """ENV with what GNOME's session of KIND (x11, wayland) sets, which makes
    Qt take its GTK platform theme. A sanitizer build's leak check is given
    whole stacks, by which it knows GTK's own leaks from the program's."""
    env = {**env, "XDG_SESSION_TYPE": kind, "XDG_CURRENT_DESKTOP": "GNOME"}
    if "ASAN_OPTIONS" in os.environ:
        env["ASAN_OPTIONS"] = f"{os.environ['ASAN_OPTIONS']}:fast_unwind_on_malloc=0"
    return env


class MutterFrame(Framed):
    """What GNOME's adapters share of the program's window, an X window of
    class zhmi, whatever its title, on mutter's X server or its XWayland:
    the frame mutter draws, whose title is read by OCR from the screen
    (title_bar), with its close button at the title bar's right end."""

    match = ("--classname", "^zhmi$")

    def seen(self):
        listed = x("wmctrl", "-l").strip().replace("\n", "; ")
        return f"{self.finder().seen()}; mutter lists [{listed}]"

    def title_box(self):
        """The title bar's text on the screen, (x, y, width, height): inside
        its rounded edge, without its close button."""
        _, _, top, _ = self.extents()
        cx, cy, width, _ = self.client()
        return cx + INSET, cy - top, width - top - INSET, top

    def title_text(self):
        return title_text(self.title_bar().png)

    def close_point(self):
        """Where mutter draws its close button: at the title bar's right end."""
        _, right, top, _ = self.extents()
        left, y, width, _ = self.client()
        return left + width + right - top // 2, y - top // 2

    def extra_steps(self):
        return [("framed", framed)]


class GnomeX11(MutterFrame, SessionWM):
    """mutter --x11 managing the test's own X server: framed at the form's
    place by mutter, closed by Alt+F4 or by the title bar's close button.

    The button is read from the window's own image, not the root's. On
    Xvfb, mutter's composited screen keeps the button's largest recent box
    while it shrinks, and keeps it after it stops: read every 0.2 s, the
    root's box stays at 275x275+20+5 while the window's own goes from
    220x220+75+5 down to 60x60+235+5. A plain Qt window whose button
    shrinks does the same (the root at 170x170+125+125, its own image at
    60x60+235+235, for seconds after the last change); under openbox, which
    composites nothing, and under mutter told to repaint its whole screen
    each frame (CLUTTER_PAINT=disable-clipped-redraws), the root follows
    the window's own image. So mutter's clipped repaints on Xvfb leave the
    outlines, not the program. The title bar, which mutter itself draws and
    does not change, is read from the root."""

    name = "GNOME on X11 (mutter)"
    tools = [*BareX.tools, "mutter", "dbus-run-session", "tesseract"]
    packages = f"{BareX.packages}, mutter, dbus, tesseract-ocr-rus"
    slack = 0

    command = ["mutter", "--x11", "--replace"]
    wm_name = "Mutter"
    # mutter takes windows once it has also published its work area.
    ready_properties = ("_NET_WORKAREA",)

    def given_env(self):
        return session_env("x11", super().given_env())

    def title_bar(self):
        """A screenshot of the title bar's text."""
        left, top, width, height = self.title_box()
        return TitleBar(subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{left}+{top}",
                                        "+repage", "png:-"], capture_output=True, check=True, timeout=TOOL_S).stdout,
                        (left, top), height)


class Mutter(Compositor):
    """mutter as a headless Wayland compositor on a virtual monitor, with
    the session it needs: a session bus (which the tests, as root, may also
    use), PipeWire and WirePlumber for its screen casts, and the XWayland
    it starts, whose display and cookie it names in its runtime folder."""

    def _start(self, shell=False, env=None):
        """mutter, or with SHELL GNOME's shell on it, which also wants a
        system bus; ENV, if given, is the compositor's own."""
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus("session")
        if shell:
            self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.bus("system")
        self.start(["pipewire"], "pipewire.log")
        self.start(["wireplumber"], "wireplumber.log")
        self.server = self.start(["gnome-shell" if shell else "mutter", "--headless", "--wayland", "--virtual-monitor",
                                  "x".join(map(str, SCREEN))], "compositor.log", **(env or {}))
        self.env["WAYLAND_DISPLAY"] = wait_for(COMPOSITOR_S, "no Wayland socket of mutter", self._wayland_socket)
        self.env["DISPLAY"] = wait_for(COMPOSITOR_S, "no XWayland display named in mutter's log", self._x_display)
        self.env["XAUTHORITY"] = wait_for(COMPOSITOR_S, "no XWayland cookie of mutter", self._cookie)

    def bus(self, name):
        """A bus of the session's own that the test, as root, may also call."""
        path = os.path.join(self.folder, f"{name}.bus")
        config = os.path.join(self.folder, f"{name}.conf")
        with open(config, "w") as out:
            out.write(f"""<busconfig><type>session</type><listen>unix:path={path}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>""")
        bus = self.start(["dbus-daemon", "--nofork", f"--config-file={config}"], f"{name}-bus.log")
        wait_for(COMPOSITOR_S, f"no {name} bus", lambda: bus.poll() is None and os.path.exists(path))
        return f"unix:path={path}"

    def _x_display(self):
        self._alive()
        found = re.search(r"Using public X11 display (:\d+)", self.log("compositor.log"))
        return found and found[1]

    def _cookie(self):
        found = glob.glob(os.path.join(self.folder, ".mutter-Xwaylandauth.*"))
        return found and found[0]


class RemoteDesktop:
    """A remote desktop session of mutter's, linked to a screen cast of its
    monitor: pointer and keys go in through the one, frames come out of the
    other, through PipeWire, the latest kept for the next look."""

    def __init__(self, mutter):
        try:
            import gi
            gi.require_version("Gst", "1.0")
            from gi.repository import Gio, GLib, Gst
        except (ImportError, ValueError):
            lacking("python3-gi with GStreamer (python3-gi, gir1.2-gstreamer-1.0)")
        self.Gio, self.GLib, self.Gst = Gio, GLib, Gst
        self.bus = Gio.DBusConnection.new_for_address_sync(
            mutter.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        wait_for(COMPOSITOR_S, "mutter's remote desktop on the session bus", lambda: self.owned("org.gnome.Mutter.RemoteDesktop"))
        self.session = self.call("RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop", "CreateSession", "()")[0]
        session_id = self.call(None, self.session, "Get", "(ss)", "org.gnome.Mutter.RemoteDesktop.Session", "SessionId",
                               interface="org.freedesktop.DBus.Properties")[0]
        cast = self.call("ScreenCast", "/org/gnome/Mutter/ScreenCast", "CreateSession", "(a{sv})",
                         {"remote-desktop-session-id": GLib.Variant("s", session_id)})[0]
        self.stream = self.call("ScreenCast", cast, "RecordMonitor", "(sa{sv})", "",
                                {"cursor-mode": GLib.Variant("u", 0)}, interface="org.gnome.Mutter.ScreenCast.Session")[0]
        nodes = []
        self.bus.signal_subscribe(None, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded", self.stream, None,
                                  Gio.DBusSignalFlags.NONE, lambda *a: nodes.append(a[5][0]))
        self.call("RemoteDesktop", self.session, "Start", "()", interface="org.gnome.Mutter.RemoteDesktop.Session")
        context = GLib.MainContext.default()
        wait_for(COMPOSITOR_S, "mutter's screen cast stream in PipeWire", lambda: context.iteration(False) and False or nodes)
        self.frames(mutter, nodes[0])
        # A new session has been seen to drop its first key: a key no
        # window minds comes first; the pointer waits off the windows.
        self.key("shift")
        self.out_of_the_way()

    def owned(self, name):
        return self.call(None, "/org/freedesktop/DBus", "NameHasOwner", "(s)", name,
                         interface="org.freedesktop.DBus", destination="org.freedesktop.DBus")[0]

    def call(self, service, path, method, signature, *arguments, interface=None, destination=None):
        service = service and f"org.gnome.Mutter.{service}"
        result = self.bus.call_sync(destination or service or "org.gnome.Mutter.RemoteDesktop", path,
                                    interface or service, method, self.GLib.Variant(signature, arguments), None,
                                    self.Gio.DBusCallFlags.NONE, int(CALL_S * 1000), None)
        return result.unpack()

    def frames(self, mutter, node):
        """Frames of the stream NODE, the latest kept by a thread of their own."""
        Gst = self.Gst
        os.environ["XDG_RUNTIME_DIR"] = mutter.folder
        Gst.init(None)
        self.pipeline = Gst.parse_launch(f"pipewiresrc path={node} always-copy=true ! videoconvert !"
                                         " video/x-raw,format=RGB ! appsink name=sink max-buffers=1 drop=true sync=false")
        self.sink = self.pipeline.get_by_name("sink")
        self.latest = None
        self.running = True
        self.pipeline.set_state(Gst.State.PLAYING)
        self.puller = threading.Thread(target=self.pull, daemon=True)
        self.puller.start()
        wait_for(SESSION_S, "a frame of mutter's screen cast", lambda: self.latest)

    def pull(self):
        while self.running:
            sample = self.sink.emit("try-pull-sample", 100 * self.Gst.MSECOND)
            if sample:
                caps = sample.get_caps().get_structure(0)
                buffer = sample.get_buffer()
                self.latest = (caps.get_value("width"), caps.get_value("height"),
                               buffer.extract_dup(0, buffer.get_size()))

    def screenshot(self, left, top, width, height):
        """A PNG of the rectangle at (LEFT, TOP) of the latest frame."""
        frame_width, _, pixels = self.latest
        rows = b"".join(pixels[3 * (frame_width * row + left):3 * (frame_width * row + left + width)]
                        for row in range(top, top + height))
        return subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-", "png:-"], input=rows,
                              capture_output=True, check=True, timeout=TOOL_S).stdout

    def notify(self, method, signature, *arguments):
        self.call("RemoteDesktop", self.session, method, signature, *arguments,
                  interface="org.gnome.Mutter.RemoteDesktop.Session")

    def move(self, x_, y):
        self.notify("NotifyPointerMotionAbsolute", "(sdd)", self.stream, float(x_), float(y))

    def press(self):
        for pressed in (True, False):
            self.notify("NotifyPointerButton", "(ib)", BTN_LEFT, pressed)
        self.out_of_the_way()

    def out_of_the_way(self):
        self.move(SCREEN[0] - 1, SCREEN[1] - 1)

    def key(self, *names):
        """The keys NAMES pressed in turn, then released in the other order."""
        for name in names:
            self.notify("NotifyKeyboardKeysym", "(ub)", KEYSYMS[name], True)
        for name in reversed(names):
            self.notify("NotifyKeyboardKeysym", "(ub)", KEYSYMS[name], False)

    def close(self):
        """Stops the frames and the session; mutter, asked to end with a
        session running, waits for it."""
        self.running = False
        if getattr(self, "puller", None):
            self.puller.join()
            self.pipeline.set_state(self.Gst.State.NULL)
        try:
            self.notify("Stop", "()")
        except self.GLib.Error:
            pass


class GnomeWayland(MutterFrame, Desktop):
    """GNOME's Wayland session, headless: mutter with XWayland on a virtual
    monitor, where the program, finding no frames drawn by the compositor
    for Wayland clients, takes XWayland and is framed by mutter."""

    name = "GNOME on Wayland (mutter)"
    tools = [*GnomeX11.tools, "Xwayland", "pipewire", "wireplumber"]
    packages = f"{GnomeX11.packages}, xwayland, pipewire, wireplumber"
    takes = {"env": [], "close": "key"}

    def setup(self, guard):
        self.mutter = guard.enter_context(Mutter())
        # The X clients of the adapter (xdotool, xprop, wmctrl) reach mutter's XWayland.
        os.environ.update({k: self.mutter.env[k] for k in ("DISPLAY", "XAUTHORITY")})
        self.remote = RemoteDesktop(self.mutter)
        guard.callback(self.remote.close)

    def start(self, program):
        given = dict(setting.split("=", 1) for setting in self.option.env)
        self.process = self.mutter.start_program(program, **session_env("wayland", given))

    def finder(self):
        return Finder(self.process.pid, lambda: self.process.poll() is not None, match=self.match)

    def await_window(self, seconds):
        """The window, once it has the focus, where Space goes. Mapped
        under mutter's Wayland session, it was seen without it
        (_NET_ACTIVE_WINDOW named none of its windows), so it is given as a
        user gives it, by a click on its title."""
        self.wid = self.finder().await_(seconds, self.seen)
        _, _, top, _ = self.extents()
        cx, cy, width, _ = self.client()
        self.click_at(cx + width // 3, cy - top // 2)
        wait_for(CLICK_S, "mutter's focus on the window after a click on its title", lambda: self.active() == int(self.wid))
        return described(self.wid)

    def seen(self):
        said = super().seen()
        if self.process.poll() is None and not self.finder().windows(False):
            said += ("; none of the program's windows is on XWayland, where mutter frames them: a window of it as a"
                     " Wayland client draws its own title bar")
        return said

    def active(self):
        return int(root_property("_NET_ACTIVE_WINDOW").rpartition(" ")[2], 16)

    def look(self):
        self.running()
        return read_client(self.remote.screenshot(*self.client()), self.fuzz)

    def title_bar(self):
        left, top, width, height = self.title_box()
        return TitleBar(self.remote.screenshot(left, top, width, height), (left, top), height)

    def click_at(self, x_, y):
        """A click at (X, Y) of the screen, once XWayland has seen the
        pointer there: the first move over a new window has been seen to be
        lost, and a press with it."""
        def moved():
            self.remote.move(x_, y)
            return self.pointer()
        wait_for(CLICK_S, f"XWayland's pointer at {(x_, y)}", moved, lambda seen: seen == (x_, y))
        self.remote.press()

    def pointer(self):
        found = re.match(r"x:(\d+) y:(\d+)", x("xdotool", "getmouselocation"))
        return found and (int(found[1]), int(found[2]))

    def click(self, x_, y):
        left, top = self.client()[:2]
        self.click_at(left + x_, top + y)

    def key(self, name):
        self.remote.key(name)

    def close(self):
        if self.option.close == "key":
            self.remote.key("alt", "F4")
        else:
            self.click_at(*self.close_point())

    def logs(self):
        return f"the display: {self.seen()}\n{self.mutter.logs('mutter')}"
