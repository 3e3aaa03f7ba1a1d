"""run.py DESKTOP [options] -- PROGRAM...: the black-box scenario (scenario.py)
with PROGRAM on DESKTOP, one of the names in DESKTOPS; prints each check as
it passes, then PASS, or FAIL with what failed and the desktop's logs.
An adapter lacking its tools ends as tests/support/lacking.py says."""

import argparse
import importlib
import os
import sys

# The tests' shared helpers (facts, lacking) are read from tests/support.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from desktop import Failure  # noqa: E402
from scenario import Scenario  # noqa: E402

# Each desktop's adapter, by the name the tests give it: module and class.
DESKTOPS = {
    "x": "x11:BareX",
    "openbox": "openbox:Openbox",
    "sway": "sway:SwayDesktop",
    "weston": "weston:WestonDesktop",
    "gnome-x11": "gnome:GnomeX11",
    "gnome-wayland": "gnome:GnomeWayland",
    "kde-x11": "kde:KdeX11",
    "kde-wayland": "kde:KdeWayland",
}


def adapter(name):
    module, cls = DESKTOPS[name].split(":")
    return getattr(importlib.import_module(module), cls)


def options():
    parser = argparse.ArgumentParser()
    parser.add_argument("desktop", choices=sorted(DESKTOPS))
    parser.add_argument("--scale", type=int, default=1, help="the output's scale")
    parser.add_argument("--tiled", action="store_true", help="the window tiled, not floating")
    parser.add_argument("--wine", action="store_true", help="the Windows program under Wine")
    parser.add_argument("--close", choices=["key", "button"], default="key", help="how the desktop closes the window")
    parser.add_argument("--screenshots", help="the folder a screenshots step writes to")
    parser.add_argument("--only", action="append", help="a step to run alone after the window is seen at home")
    if "--" not in sys.argv:
        parser.error("no -- before the program's command line")
    split = sys.argv.index("--")
    given = parser.parse_args(sys.argv[1:split])
    given.program = sys.argv[split + 1:]
    return given


def main():
    given = options()
    try:
        with adapter(given.desktop)(given) as desktop:
            try:
                desktop.start(given.program)
                Scenario(desktop).run(given.only)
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
