"""weston.py PROGRAM: the program on a second compositor, weston's headless
backend, read back through weston's screenshooter: a native window whose
client area is 300 by 300 with the button idle at home and staying there.
Weston cannot be driven further, and the output says why by name: its
headless backend offers no seat, nor a virtual-pointer or virtual-keyboard
protocol to make one, and nothing outside its shell closes a client's
window. That stays checked: should it come to offer
either protocol, this fails, asking for the scenario to be driven here."""

import os
import re
import sys
import time

from compositor import Failure, Weston, read_surface, run_scenario, wait_for

TOOLS = ["weston", "weston-screenshooter", "weston-info", "convert"]
INPUT_PROTOCOLS = ["zwlr_virtual_pointer_manager_v1", "zwp_virtual_keyboard_manager_v1"]
HOME = ("300x300", "50x50+5+5")


def look(weston, program):
    if program.poll() is not None:
        raise Failure(f"the program ended with status {program.returncode}:\n{weston.log('program.log')}")
    return read_surface(weston.screenshot())[1:]


def scenario(weston, path):
    interfaces = set(re.findall(r"interface: '(\w+)'", weston.globals()))
    if "xdg_wm_base" not in interfaces:
        raise Failure(f"weston-info lists no xdg_wm_base among weston's interfaces: {sorted(interfaces)}")
    offered = [name for name in INPUT_PROTOCOLS if name in interfaces]
    if offered:
        raise Failure(f"weston now offers {', '.join(offered)}: drive the black-box scenario on it")
    # Qt draws the frame itself on weston; without it the screenshot's one
    # surface on the background is the client area.
    program = weston.start([weston.reachable(path)], "program.log", XDG_SESSION_TYPE="wayland", QT_WAYLAND_DISABLE_WINDOWDECORATION="1")
    print(f"idle: {wait_for(60, f'no client area of {HOME[0]} with the button at {HOME[1]}', lambda: look(weston, program), lambda seen: seen == HOME)}")
    time.sleep(0.3)
    seen = look(weston, program)
    if seen != HOME:
        raise Failure(f"the client area and the button moved before any click: {seen}")
    seat = "a seat (wl_seat) with no device behind it" if "wl_seat" in interfaces else "no seat (wl_seat)"
    print(f"clicks, Space and the compositor's close: not driven on weston, whose headless backend offers {seat},"
          f" neither {' nor '.join(INPUT_PROTOCOLS)}, and no way to close a client's window from outside its shell")


def main():
    return run_scenario(TOOLS, "weston, imagemagick", Weston, lambda weston: scenario(weston, os.path.abspath(sys.argv[1])))


if __name__ == "__main__":
    sys.exit(main())
