"""The scenario's adapter for sway on wlroots' headless backend: no X server
in reach, the window placed by the compositor, floating unless tiled, on an
output of the given scale. swaymsg reads its tree and sends its commands,
wtype types, wayvnc with the project's RFB client moves the pointer, grim
takes the screenshots."""

import glob
import json
import os

import facts
from compositor import Compositor
from desktop import SCREEN, Desktop, Failure, exited, free_port, read_surface, wait_for
from limits import COMPOSITOR_S
from rfb import Pointer


class Sway(Compositor):
    """sway on a headless output of the SCREEN's size, floating zhmi's window when
    FLOATING, at SCALE."""

    def _start(self, floating, scale):
        config = os.path.join(self.folder, "config")
        with open(config, "w") as out:
            out.write("xwayland disable\noutput HEADLESS-1 resolution {}x{}\n".format(*SCREEN))
            if floating:
                out.write('for_window [app_id="zhmi"] floating enable\n')
        self.server = self.start(["sway", "-c", config], "compositor.log", WLR_BACKENDS="headless",
                                 WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        self.env["SWAYSOCK"] = wait_for(COMPOSITOR_S, "no IPC socket of sway", self._ipc_socket)
        self.env["WAYLAND_DISPLAY"] = wait_for(COMPOSITOR_S, "no Wayland socket of sway", self._wayland_socket)
        wait_for(COMPOSITOR_S, "no output HEADLESS-1", lambda: any(o["name"] == "HEADLESS-1" for o in self.msg("-t", "get_outputs")))
        if scale != 1:
            self.msg("output", "HEADLESS-1", "scale", str(scale))
        self.pointer = self._vnc()

    def _ipc_socket(self):
        self._alive()
        found = glob.glob(os.path.join(self.folder, "sway-ipc.*.sock"))
        return found[0] if found else None

    def msg(self, *arguments):
        return json.loads(self.run("swaymsg", "-r", *arguments))

    def _vnc(self):
        port = free_port()
        vnc = self.start(["wayvnc", "-o", "HEADLESS-1", "127.0.0.1", str(port)], "wayvnc.log")

        def connected():
            exited(vnc, "wayvnc", os.path.join(self.folder, "wayvnc.log"))
            return Pointer("127.0.0.1", port)
        return wait_for(COMPOSITOR_S, "no connection to wayvnc", connected)

    def window(self, pid):
        """The node of sway's tree that is the window of process PID, or None."""
        def nodes(node):
            yield node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                yield from nodes(child)
        return next((n for n in nodes(self.msg("-t", "get_tree")) if n.get("pid") == pid), None)

    def screenshot(self, x, y, width, height):
        """The PNG of the layout's rectangle at (x, y), WIDTH by HEIGHT, in
        the output's device pixels."""
        return self.run("grim", "-g", f"{x},{y} {width}x{height}", "-")


class SwayDesktop(Desktop):
    name = "sway"
    tools = ["sway", "swaymsg", "wtype", "wayvnc", "grim", "convert"]
    packages = "sway, wtype, wayvnc, grim, imagemagick"
    takes = {"scale": 1, "tiled": False}
    node = None
    pressed = False

    def setup(self, guard):
        self.sway = guard.enter_context(Sway(not self.option.tiled, self.scale))

    def start(self, program):
        # A Wayland session: no X server, and the session's type as a
        # desktop's login sets it, from which Qt picks its platform.
        self.process = self.sway.start_program(program, XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="sway")

    def window(self):
        self.running()
        self.node = self.sway.window(self.process.pid)
        return self.node

    def await_window(self, seconds):
        node = wait_for(seconds, f"a window of process {self.process.pid} in sway's tree", self.window)
        pointer = self.sway.pointer
        pointer.move(pointer.width - 1, pointer.height - 1)
        if node["shell"] != "xdg_shell" or node["app_id"] != "zhmi" or not node["name"].startswith(facts.CAPTION):
            raise Failure(f"the window is not a native one of app_id zhmi titled '{facts.CAPTION}': {node}")
        return f"{node['shell']} app_id {node['app_id']} '{node['name']}' at {self.content()}"

    def content(self):
        """The window's content area in layout coordinates, (x, y, width,
        height). Its surface may be smaller: sway then centres it there."""
        node = self.window()
        if not node:
            raise Failure("the program's window is gone from sway's tree")
        rect, content = node["rect"], node["window_rect"]
        return rect["x"] + content["x"], rect["y"] + content["y"], content["width"], content["height"]

    def client_expected(self):
        # Tiled, the window fills its tile until the program sets its size
        # back to the form's, as it does at the cycle's stop.
        if self.option.tiled and not self.pressed:
            tile = self.node["window_rect"]
            return tile["width"] * self.scale, tile["height"] * self.scale
        return super().client_expected()

    def look(self):
        self.surface, *seen = read_surface(self.sway.screenshot(*self.content()))
        return tuple(seen)

    def click(self, x, y):
        self.pressed = True
        left, top = self.content()[:2]
        pointer = self.sway.pointer
        pointer.click(left * self.scale + self.surface[0] + x, top * self.scale + self.surface[1] + y)
        pointer.move(pointer.width - 1, pointer.height - 1)

    def key(self, name):
        self.pressed = True
        self.sway.run("wtype", "-k", name)

    def close(self):
        self.sway.msg(f"[pid={self.process.pid}]", "kill")

    def logs(self):
        return self.sway.logs("sway")
