"""What the web tests know of the program's page and how they read it: its
button, when the program (not the window the build wrote into the html) has
shown it, the button's and the client area's bounds, and where the page
places a window on a viewport too small for the form's place."""
import math
import os

from facts import CAPTION, CYCLE_BOUNDS
from limits import CYCLE_S

FLOOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "bench", "floor_web.html")

BUTTON = ".zhmi-client button"
PROGRAM_RAN = "return typeof zhmiPage === 'object' && zhmiPage.mainWindow !== 0;"

# The button's bounds in its client area and the client area's rectangle,
# read in one script so that no tick comes between them; null without a window.
READ = """
const client = document.querySelector('.zhmi-client');
if (!client) return null;
const c = client.getBoundingClientRect();
const b = client.querySelector('button').getBoundingClientRect();
return {button: [b.left - c.left, b.top - c.top, b.width, b.height], client: [c.left, c.top, c.width, c.height]};
"""

# Waits `ms` on the page's own clock, then reads as READ does.
READ_AFTER = ("const done = arguments[arguments.length - 1];"
              "setTimeout(() => done((() => {" + READ + "})()), arguments[0]);")

# What the page's main landmark holds, each element by its tag, id and class.
MAIN_HOLDS = "return Array.from(document.querySelector('main').children, e => e.localName + '#' + e.id + '.' + e.className);"

# READ's reading once no tick of the cycle up to the one given has the
# button's bounds (the state at rest comes again at the cycle's end), else null.
PAST_TICK = """
const [bounds, past] = arguments;
const read = (() => {""" + READ + """})();
const tick = read ? bounds.findIndex(b => b.every((side, k) => side === read.button[k])) : -1;
return tick > past ? read : null;
"""


def wait_for_tick_past(page, tick):
    """READ's reading once the cycle has passed the tick; fails saying where the button was."""
    try:
        return page.wait(PAST_TICK, CYCLE_S, [list(b) for b in CYCLE_BOUNDS], tick)
    except AssertionError:
        raise AssertionError("the cycle did not pass tick %d within %s: the page reads %r"
                             % (tick, CYCLE_S, page.run(READ))) from None


def placed(origin, view, size):
    """Where a window wanted at `origin` stands on one axis of a viewport of
    `view` pixels, its frame and edges `size` long: there if it fits, else
    just far enough back to be whole, but never before the start."""
    return max(0, min(origin, math.floor(view - size)))


def write_floor(folder):
    """Writes into the folder the benchmark's floor, the page's window written
    by hand, with the program's caption; the page's folder has its icons."""
    with open(FLOOR, encoding="utf-8") as f:
        text = f.read().replace("@CAPTION@", CAPTION)
    with open(os.path.join(folder, os.path.basename(FLOOR)), "w", encoding="utf-8") as f:
        f.write(text)
