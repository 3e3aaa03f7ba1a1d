"""The scenario's adapter for weston's headless backend with its desktop
shell, read back through weston's screenshooter. Weston cannot be driven:
its headless backend offers no seat, nor a virtual-pointer or
virtual-keyboard protocol to make one, and nothing outside its shell closes
a client's window. That stays checked: should it come to offer either
protocol, the adapter fails, asking for the scenario to be driven here."""

import glob
import os
import re

from compositor import Compositor
from desktop import SCREEN, Desktop, Failure, read_surface, wait_for
from limits import COMPOSITOR_S

INPUT_PROTOCOLS = ["zwlr_virtual_pointer_manager_v1", "zwp_virtual_keyboard_manager_v1"]


class Weston(Compositor):
    """weston's headless backend on an output of the SCREEN's size with a plain
    background and no panel; its debugging protocols on, which its
    screenshooter needs."""

    def _start(self):
        config = os.path.join(self.folder, "weston.ini")
        with open(config, "w") as out:
            out.write("[core]\nidle-time=0\n[shell]\nbackground-color=0xff3f3f3f\npanel-position=none\n")
        self.server = self.start(["weston", "--backend=headless-backend.so", f"--width={SCREEN[0]}", f"--height={SCREEN[1]}",
                                  "--use-pixman", "--debug", f"--config={config}", "--socket=wayland-1"],
                                 "compositor.log")
        self.env["WAYLAND_DISPLAY"] = wait_for(COMPOSITOR_S, "no Wayland socket of weston", self._wayland_socket)

    def interfaces(self):
        """The interfaces weston offers its clients."""
        return set(re.findall(r"interface: '(\w+)'", self.run("weston-info").decode()))

    def screenshot(self):
        """The PNG of the whole output, as weston's screenshooter writes it
        into the folder it runs in."""
        self.run("weston-screenshooter")
        shots = glob.glob(os.path.join(self.folder, "wayland-screenshot-*.png"))
        if len(shots) != 1:
            raise Failure(f"weston's screenshooter left {len(shots)} screenshots, not one")
        with open(shots[0], "rb") as shot:
            png = shot.read()
        os.remove(shots[0])
        return png


class WestonDesktop(Desktop):
    name = "weston"
    tools = ["weston", "weston-screenshooter", "weston-info", "convert"]
    packages = "weston, imagemagick"

    def setup(self, guard):
        self.weston = guard.enter_context(Weston())

    def start(self, program):
        interfaces = self.weston.interfaces()
        if "xdg_wm_base" not in interfaces:
            raise Failure(f"weston-info lists no xdg_wm_base among weston's interfaces: {sorted(interfaces)}")
        offered = [name for name in INPUT_PROTOCOLS if name in interfaces]
        if offered:
            raise Failure(f"weston now offers {', '.join(offered)}: drive the black-box scenario on it")
        self.seat = "a seat (wl_seat) with no device behind it" if "wl_seat" in interfaces else "no seat (wl_seat)"
        # Qt draws the frame itself on weston; without it the screenshot's one
        # surface on the background is the client area.
        self.process = self.weston.start_program(program, XDG_SESSION_TYPE="wayland",
                                                 QT_WAYLAND_DISABLE_WINDOWDECORATION="1")

    def await_window(self, seconds):
        wait_for(seconds, "a surface on weston's background", self.look, lambda seen: "x" in seen[0])
        return "the one surface on weston's background"

    def look(self):
        self.running()
        return read_surface(self.weston.screenshot())[1:]

    def click(self, x, y):
        raise NotImplementedError(f"weston's headless backend offers {self.seat},"
                                  f" neither {' nor '.join(INPUT_PROTOCOLS)}, and no way to close a client's window"
                                  " from outside its shell")

    def logs(self):
        return self.weston.logs("weston")
