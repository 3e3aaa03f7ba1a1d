"""run.py DESKTOP [options] -- PROGRAM...: the black-box scenario (scenario.py)
with PROGRAM on DESKTOP, one of the names in DESKTOPS; prints each check as
it passes, then PASS, or FAIL with what failed and the desktop's logs; an
option the desktop's adapter does not take fails, named.
run.py --x11: the desktops that run on an X server of the test's own.
An adapter lacking its tools ends as tests/support/lacking.py says. Run it
through scripts/lib/python.sh, which puts the tests' shared modules on the path."""

import argparse
import importlib
import sys

from desktop import Failure
from scenario import Scenario

# Each desktop's adapter, by the name the tests give it: module and class,
# and the display server the test gives it, X11 or none of its own.
DESKTOPS = {
    "x": ("x11:BareX", "X11"),
    "openbox": ("openbox:Openbox", "X11"),
    "xfwm": ("wm:Xfwm", "X11"),
    "marco": ("wm:Marco", "X11"),
    "muffin": ("wm:Muffin", "X11"),
    "sway": ("sway:SwayDesktop", None),
    "weston": ("weston:WestonDesktop", None),
    "gnome-x11": ("gnome:GnomeX11", "X11"),
    "gnome-wayland": ("gnome:GnomeWayland", None),
    "kde-x11": ("kde:KdeX11", "X11"),
    "kde-wayland": ("kde:KdeWayland", None),
}


def adapter(name):
    module, cls = DESKTOPS[name][0].split(":")
    return getattr(importlib.import_module(module), cls)


def options():
    # The adapters' options are given them only where set: each has its own defaults.
    parser = argparse.ArgumentParser(argument_default=argparse.SUPPRESS)
    parser.add_argument("desktop", choices=sorted(DESKTOPS))
    parser.add_argument("--scale", type=int, help="the output's scale")
    parser.add_argument("--tiled", action="store_true", help="the window tiled, not floating")
    parser.add_argument("--wine", action="store_true", help="the Windows program under Wine")
    parser.add_argument("--close", choices=["key", "button"], help="how the desktop closes the window")
    parser.add_argument("--env", action="append", help="NAME=VALUE in the program's environment")
    parser.add_argument("--soak-seconds", type=int, help="how long a soak step clicks")
    parser.add_argument("--soak-helper", help="the program that counts a Windows program's objects under Wine")
    parser.add_argument("--screenshots", help="the folder a screenshots step writes to")
    parser.add_argument("--only", action="append", default=None,
                        help="a step to run alone after the window is seen at home")
    if "--" not in sys.argv:
        parser.error("no -- before the program's command line")
    split = sys.argv.index("--")
    given = vars(parser.parse_args(sys.argv[1:split]))
    return given.pop("desktop"), given.pop("only"), given, sys.argv[split + 1:]


def main():
    if sys.argv[1:] == ["--x11"]:
        print(";".join(name for name, (_, display) in DESKTOPS.items() if display == "X11"))
        return 0
    name, only, given, program = options()
    try:
        with adapter(name)(**given) as desktop:
            try:
                desktop.start(program)
                Scenario(desktop).run(only)
            except Failure as failure:
                print(f"FAIL: {failure}\n{desktop.logs()}")
                return 1
    except Failure as failure:
        print(f"FAIL: {failure}")
        return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
