"""The scenario's adapters for the window managers of three desktops on X11,
each managing the test's own X server in a D-Bus session of its own, as its
desktop's session runs it: Xfce's xfwm4, MATE's marco and Cinnamon's muffin.
The window is framed, maximised, minimised and closed through them as under
openbox (openbox.py).

Their maximise step runs by hand only (`run.py xfwm --only maximise`): on a
loaded machine, once the window is maximised a second time while the
button animates, the program may all but stop for tens of seconds,
drawing a tick in several seconds and taking no press, as openbox's
maximise has also been seen to under the sanitizer, in the Debian 13 root
and with the Windows program under Wine."""

import os
import subprocess

from desktop import exited, holds_within, tail, wait_for
from limits import COMPOSITOR_S, END_S
from openbox import Openbox
from x11 import BareX, root_property, x


class SessionWM(Openbox):
    """A window manager, COMMAND, run in a D-Bus session of its own with a
    private home: it reads its settings through GSettings or Xfconf on the
    session bus (xfwm4 ends at once without Xfconf's daemon). It takes windows once it has
    claimed the screen, its _NET_SUPPORTING_WM_CHECK window named WM_NAME:
    unlike openbox, none of the three loses a window mapped before that.
    Tried on a loaded machine, a window mapped as each started, and one
    mapped as soon as the check window was there, were framed every time."""

    command = []
    wm_name = None
    # Root window properties it sets only once it takes windows, beside its check window's name.
    ready_properties = ()
    # GSettings given to the window manager, by schema path and key, in the
    # keyfile backend's form; none leaves every key at its default.
    settings = {}

    @property
    def log(self):
        return os.path.join(self.folder, "wm.log")

    def start_wm(self, guard):
        env = dict(os.environ, HOME=self.folder, XDG_RUNTIME_DIR=self.folder, XDG_CONFIG_HOME=self.folder)
        if self.settings:
            env["GSETTINGS_BACKEND"] = "keyfile"
            self.write_settings()
        with open(self.log, "w") as log:
            self.wm = subprocess.Popen(["dbus-run-session", "--", *self.command], env=env, stdin=subprocess.DEVNULL,
                                       stdout=log, stderr=subprocess.STDOUT)
        guard.callback(self.end_session)
        wait_for(COMPOSITOR_S, f"{self.command[0]} managing the display, its check window named \"{self.wm_name}\""
                 + "".join(f", {name} set" for name in self.ready_properties), self.readiness,
                 lambda seen: seen[0] == f'"{self.wm_name}"' and all(seen[1:]))

    def write_settings(self):
        folder = os.path.join(self.folder, "glib-2.0", "settings")
        os.makedirs(folder)
        with open(os.path.join(folder, "keyfile"), "w") as keyfile:
            for path, keys in self.settings.items():
                keyfile.write(f"[{path}]\n" + "".join(f"{key}={value}\n" for key, value in keys.items()))

    def session(self):
        """The processes of the window manager's session, told by its home
        in their environment: dbus-run-session ends without its bus, and the
        services the bus started (Xfconf's, the accessibility bus) run apart
        from both, writing in the home until they end."""
        mark = f"HOME={self.folder}".encode()
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{pid}/environ", "rb") as environ:
                    if mark in environ.read().split(b"\0"):
                        found.append(pid)
            except OSError:
                pass
        return found

    def end_session(self):
        """Ends the session's processes, killing those that outlive a TERM
        by END_S, before its home is removed."""
        for signal in ("TERM", "KILL"):
            subprocess.run(["kill", f"-{signal}", *self.session()], capture_output=True)
            self.wm.poll()
            if holds_within(END_S, self.session, lambda pids: not pids):
                break
        self.wm.wait()

    def readiness(self):
        """The window manager's name, then each of ready_properties, as the display holds them."""
        return (self.manager(), *map(root_property, self.ready_properties))

    def manager(self):
        """The name of the window manager on the display, as it says it."""
        exited(self.wm, self.command[0], self.log)
        check = root_property("_NET_SUPPORTING_WM_CHECK").rpartition(" ")[2]
        if not check.startswith("0x"):
            return "no window manager on the display"
        return x("xprop", "-id", check, "_NET_WM_NAME").partition("= ")[2].strip() or f"an unnamed one ({check})"

    def close_point(self):
        """The close button's middle: the title bar's rightmost button, about
        as wide as the bar is high, ending over the client area's right edge."""
        _, _, top, _ = self.extents()
        left, y, width, _ = self.client()
        return left + width - top // 2, y - top // 2

    def close(self):
        if self.option.close == "key":
            super().close()
        else:
            x("xdotool", "mousemove", *map(str, self.close_point()), "click", "1", check=True)

    def logs(self):
        return f"{super().logs()}\n{self.command[0]}'s log:\n{tail(self.log)}"


def session_needs(tool, *packages):
    """The tools and the packages of a window manager TOOL that runs in a
    D-Bus session of its own and comes with PACKAGES."""
    return [*BareX.tools, tool, "dbus-run-session"], ", ".join([BareX.packages, *packages, "dbus"])


class Xfwm(SessionWM):
    name = "Xfce's xfwm4"
    tools, packages = session_needs("xfwm4", "xfwm4")
    command = ["xfwm4"]
    wm_name = "Xfwm4"


class Marco(SessionWM):
    name = "MATE's marco"
    tools, packages = session_needs("marco", "marco", "mate-settings-daemon-common")
    command = ["marco"]
    wm_name = "Metacity (Marco)"
    # marco's default theme, Menta, comes with mate-themes and its 80 MB of
    # GTK themes and icons; without it marco takes the first theme it finds,
    # in the order of the folder's entries. Atlanta comes with marco.
    settings = {"org/mate/marco/general": {"theme": "'Atlanta'"}}


class Muffin(SessionWM):
    name = "Cinnamon's muffin"
    tools, packages = session_needs("muffin", "muffin", "cinnamon-settings-daemon")
    # muffin composites the screen through GL, which Xvfb's GLX draws with llvmpipe.
    command = ["muffin"]
    wm_name = "Mutter (Muffin)"
