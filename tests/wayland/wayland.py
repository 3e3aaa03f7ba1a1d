"""wayland.py [--tiled] [--scale N] TITLE PROGRAM: the black-box scenario on
a Wayland compositor of the test's own (sway, headless), as a user meets the
program there: no X server in reach, the window placed by the compositor,
floating unless --tiled, on an output of scale N. Through screenshots of
the window's client area, in the output's device pixels: the button idle at
home and staying there, growing after a click, home again after another
click and staying there, Space on the focused button doing the same; then
the compositor's close ends the program with status 0."""

import argparse
import os
import re
import subprocess
import sys
import time

from compositor import Failure, Sway, read_surface, run_scenario, wait_for

TOOLS = ["sway", "swaymsg", "wtype", "wayvnc", "grim", "convert"]


class Program:
    """The program started on SWAY, and its window's client area read back."""

    def __init__(self, sway, program, scale):
        self.sway = sway
        self.scale = scale
        # A Wayland session: no X server, and the session's type as a
        # desktop's login sets it, from which Qt picks its platform.
        self.process = sway.start([sway.reachable(program)], "program.log", XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="sway")
        self.node = wait_for(60, f"no window of process {self.process.pid} in sway's tree", self.window)
        sway.pointer.move(sway.pointer.width - 1, sway.pointer.height - 1)

    def window(self):
        if self.process.poll() is not None:
            raise Failure(f"the program ended with status {self.process.returncode}:\n{self.sway.log('program.log')}")
        self.node = self.sway.window(self.process.pid)
        return self.node

    def content(self):
        """The window's content area in layout coordinates, (x, y, width,
        height). Its surface may be smaller: sway then centres it there."""
        node = self.window()
        if not node:
            raise Failure("the program's window is gone from sway's tree")
        rect, content = node["rect"], node["window_rect"]
        return rect["x"] + content["x"], rect["y"] + content["y"], content["width"], content["height"]

    def look(self):
        """What a screenshot of the content area shows, as read_surface
        reads it; keeps the surface's place there for clicks."""
        self.surface, *seen = read_surface(self.sway.screenshot(*self.content()))
        return tuple(seen)

    def click_button(self):
        """A click in the middle of the button, where a fresh look finds it
        (it may be moving); then the pointer is put away in the output's
        corner, out of the screenshots."""
        width, height, x, y = map(int, re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)$", self.look()[1]).groups())
        left, top = self.content()[:2]
        pointer = self.sway.pointer
        pointer.click(left * self.scale + self.surface[0] + x + width // 2,
                      top * self.scale + self.surface[1] + y + height // 2)
        pointer.move(pointer.width - 1, pointer.height - 1)


def box(side, x, y):
    return f"{side}x{side}+{x}+{y}"


class Scenario:
    def __init__(self, program, scale, tiled):
        self.program = program
        self.scale = scale
        self.tiled = tiled
        self.home = box(50 * scale, 5 * scale, 5 * scale)

    def at_home(self, seen):
        return seen[1] == self.home

    def grown(self, seen):
        side, _, rest = seen[1].partition("x")
        height, x, y = rest.split("+")
        return side == height and (x, y) == (str(5 * self.scale),) * 2 and int(side) > 60 * self.scale

    def stays_home(self, after):
        seen = wait_for(10, f"the button not at {self.home} {after}", self.program.look, self.at_home)
        time.sleep(0.3)
        again = self.program.look()
        if again[1] != self.home:
            raise Failure(f"the button moved {after}: it is at {again[1]}")
        return seen

    def client_is(self, width, height, when):
        seen = self.program.look()[0]
        wanted = f"{width * self.scale}x{height * self.scale}"
        if seen != wanted:
            raise Failure(f"the client area is {seen} device pixels {when}, not {wanted}")

    def start_and_stop(self, press, how, aimed=False):
        """PRESS starts the cycle and stops it again. An AIMED press, a click,
        is aimed where a look last saw the button, which under load may have
        moved on from there before the click: it is aimed again, three
        times at most, while the button is not home within 5 s."""
        press()
        print(f"growing after {how}: {wait_for(10, f'the button not growing after {how}', self.program.look, self.grown)}")
        for _ in range(3 if aimed else 1):
            press()
            try:
                wait_for(5, "", self.program.look, self.at_home)
                break
            except Failure:
                pass
        print(f"home after {how}: {self.stays_home(f'after {how} again')}")
        self.client_is(300, 300, f"after {how} again")

    def run(self):
        print(f"idle: {self.stays_home('before any click')}")
        if self.tiled:
            tile = self.program.node["window_rect"]
            self.client_is(tile["width"], tile["height"], "at first, tiled")
        else:
            self.client_is(300, 300, "at first")
        self.start_and_stop(self.program.click_button, "a click", aimed=True)
        self.start_and_stop(lambda: self.program.sway.key("space"), "Space")


def close(program):
    program.sway.msg(f"[pid={program.process.pid}]", "kill")
    try:
        status = program.process.wait(10)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end within 10 s of the compositor's close")
    if status != 0:
        raise Failure(f"the compositor's close ended the program with status {status}")


def scenario(sway, options):
    program = Program(sway, os.path.abspath(options.program), options.scale)
    node = program.node
    print(f"window: {node['shell']} app_id {node['app_id']} '{node['name']}' at {program.content()}")
    if node["shell"] != "xdg_shell" or node["app_id"] != "zhmi" or not node["name"].startswith(options.title):
        raise Failure(f"the window is not a native one of app_id zhmi titled '{options.title}'")
    Scenario(program, options.scale, options.tiled).run()
    close(program)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tiled", action="store_true")
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("title")
    parser.add_argument("program")
    options = parser.parse_args()
    return run_scenario(TOOLS, "sway, wtype, wayvnc, grim, imagemagick", lambda: Sway(not options.tiled, options.scale),
                        lambda sway: scenario(sway, options))


if __name__ == "__main__":
    sys.exit(main())
