"""What the web tests and the web benchmark know of the program's page and
how they read it: its
button, when the program (not the window the build wrote into the html) has
shown it, the button's and the client area's bounds, and where the page
places a window on a viewport too small for the form's place."""
import math
import os
import re

from facts import CAPTION, CLIENT, CYCLE_BOUNDS, PLACE
from limits import CYCLE_S

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
FLOOR = os.path.join(TOP, "bench", "floor_web.html")
PAGE = os.path.join(TOP, "widgetset", "web", "page.html")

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


def page_style():
    """The page's own style sheet, which the floor's window is drawn by too."""
    with open(PAGE, encoding="utf-8") as f:
        return re.search(r"<style>\n(.*?)</style>", f.read(), re.S)[1]


def write_floor(folder):
    """Writes into the folder the benchmark's floor, the page's window written
    by hand, with the page's style and the program's caption and place; the
    page's folder has its icons."""
    facts = {"@CAPTION@": CAPTION, "@STYLE@": page_style(), "@LEFT@": PLACE[0], "@TOP@": PLACE[1],
             "@WIDTH@": CLIENT[0], "@HEIGHT@": CLIENT[1]}
    with open(FLOOR, encoding="utf-8") as f:
        text = re.sub("|".join(facts), lambda m: str(facts[m[0]]), f.read())
    with open(os.path.join(folder, os.path.basename(FLOOR)), "w", encoding="utf-8") as f:
        f.write(text)
