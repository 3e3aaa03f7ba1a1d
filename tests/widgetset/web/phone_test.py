"""The page on a phone's screen, in one of the engines of engines.py at a
phone's viewport, portrait and landscape, against the page's own server
(scripts/lib/page_server.py), which the test starts and stops.

phone_test.py ENGINE PAGE_DIR [PHONE]: ENGINE is chromium, firefox or webkit,
PAGE_DIR holds the program's page. What an engine cannot be driven to do is
named in the output with "skipped for the platform". Each phone's checks run
in a process and a browser of their own, all at once, since most of their
time goes on waiting for the cycle's ticks; PHONE (Phone390x844, say) runs
one phone's alone.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import engines
from facts import CLIENT, CYCLE_BOUNDS, PLACE, START
from limits import BROWSER_S, PAGE_S
from page_server import PageServer
from program_page import BUTTON, PROGRAM_RAN, READ, READ_AFTER, placed
from webdriver_engines import PHONE_FRAME

ENGINE, PAGE = sys.argv[1:3]
PHONES = ((390, 844), (320, 568), (844, 390))
NO_TOUCH = "WebKitGTK's WebDriver delivers a touch as a mouse's press"

# The viewport, the page's scroll width, and the frame's rectangle and its
# edges', read in one script.
GEOMETRY = """
const view = document.documentElement, frame = document.querySelector('.zhmi-window');
const rect = element => { const r = element.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
return {view: [view.clientWidth, view.clientHeight], scrollWidth: view.scrollWidth,
        frame: rect(frame), edges: Array.from(frame.querySelectorAll('.zhmi-edge'), rect)};
"""


# From now on, for each change of the button's bounds, until `ticks` of them:
# the bounds, the page's scroll width and the frame's place, read as the
# change is made; each tick is one task of the page, so the observer hears
# of it once.
WATCH_CYCLE = """
const ticks = arguments[0], client = document.querySelector('.zhmi-client'), button = client.querySelector('button');
const frame = document.querySelector('.zhmi-window');
window.zhmiStates = [];
new MutationObserver((records, observer) => {
  const c = client.getBoundingClientRect(), b = button.getBoundingClientRect(), f = frame.getBoundingClientRect();
  zhmiStates.push({button: [b.left - c.left, b.top - c.top, b.width, b.height],
                   scrollWidth: document.documentElement.scrollWidth, frame: [f.left, f.top]});
  if (zhmiStates.length === ticks) observer.disconnect();
}).observe(button, {attributes: true, attributeFilter: ['style']});
"""
STATES = "return zhmiStates.length >= arguments[0] && zhmiStates;"

# Records the bounds the program gives the main window from now on, as the
# page's setBounds is called with them, until TAKE_BOUNDS puts it back.
WATCH_BOUNDS = """
const page = zhmiPage, setBounds = page.setBounds, calls = [];
page.setBounds = function(handle, left, top, width, height) {
  if (handle === page.mainWindow) calls.push([left, top, width, height]);
  return setBounds.apply(this, arguments);
};
page.takeBounds = () => { page.setBounds = setBounds; delete page.takeBounds; return calls; };
"""
TAKE_BOUNDS = "return zhmiPage.takeBounds();"

# What lies a finger's breadth out of the frame's right border, its bottom
# border and its corner, and whether the pointer is a finger's.
REACH = """
const frame = document.querySelector('.zhmi-window').getBoundingClientRect(), off = arguments[0];
const at = (x, y) => { const element = document.elementFromPoint(x, y); return element && element.className; };
return {coarse: matchMedia('(pointer: coarse)').matches, right: at(frame.right + off, (frame.top + frame.bottom) / 2),
        bottom: at((frame.left + frame.right) / 2, frame.bottom + off), corner: at(frame.right + off, frame.bottom + off)};
"""
FINGER_OFF_PX = 12
# The side of a viewport smaller than the window.
SMALL_PX = 200

# Put before a script, makes it run on the page in the frame that PHONE_FRAME
# made in the tab.
IN_FRAME = ("const host = window.document.querySelector('iframe');"
            "const document = host.contentDocument, zhmiPage = host.contentWindow.zhmiPage;")
RESIZE_FRAME = "Object.assign(host.style, {width: arguments[0] + 'px', height: arguments[1] + 'px'});"
# The geometry once the window has left the place the script is given, else false.
MOVED = ("const moved = (() => {" + GEOMETRY + "})();"
         "return String(moved.frame.slice(0, 2)) !== String(arguments[0]) && moved;")
# The bounds the program gives the main window in two clicks of the button.
TWO_CLICKS = WATCH_BOUNDS + "for (const _ of [1, 2]) document.querySelector(arguments[0]).click();" + TAKE_BOUNDS


def outer(geometry):
    """The rectangle the frame and its edges cover together."""
    rects = [geometry["frame"]] + geometry["edges"]
    return [min(r[0] for r in rects), min(r[1] for r in rects), max(r[2] for r in rects), max(r[3] for r in rects)]


class PhoneChecks:
    """The checks at the viewport `phone` of the subclass."""
    phone = None
    maxDiff = None

    # The server's second folder holds an empty page of the page's origin,
    # whose frame the page is loaded in where the test resizes its viewport.
    @classmethod
    def setUpClass(cls):
        cls.host = tempfile.mkdtemp(prefix="zhmi-phone.")
        with open(os.path.join(cls.host, "host.html"), "w", encoding="utf-8") as f:
            f.write("<!doctype html><title>host</title>")
        cls.server = PageServer(PAGE, cls.host)
        try:
            cls.page = engines.start(ENGINE, phone=cls.phone)
        except BaseException:
            cls.tearDownServer()
            raise

    @classmethod
    def tearDownServer(cls):
        cls.server.stop()
        shutil.rmtree(cls.host, ignore_errors=True)

    @classmethod
    def tearDownClass(cls):
        cls.page.quit()
        cls.tearDownServer()

    def setUp(self):
        self.page.open(self.server.url + "zhmi.html")
        self.page.wait(PROGRAM_RAN, PAGE_S)

    def skip_for_the_platform(self, what):
        """Names, in the test's output, a check the engine cannot be driven to make, and skips it."""
        self.skipTest(engines.skip_for_the_platform("%s at %dx%d" % (ENGINE, *self.phone), what))

    def require_touch(self):
        if not self.page.can("touch"):
            self.skip_for_the_platform(NO_TOUCH)

    def geometry(self):
        return self.page.run(GEOMETRY)

    def assert_whole_and_placed(self, geometry):
        """The frame and its edges lie whole in the viewport, where the rule
        puts them, and the page is no wider than the viewport."""
        (width, height), (left, top, right, bottom) = geometry["view"], outer(geometry)
        self.assertEqual(geometry["view"], list(self.phone), "the viewport is the phone's")
        self.assertTrue(0 <= left and right <= width and 0 <= top and bottom <= height,
                        "the window %s lies outside the viewport %s" % ([left, top, right, bottom], [width, height]))
        self.assertEqual(geometry["frame"][:2], [placed(PLACE[0], width, right - left),
                                                 placed(PLACE[1], height, bottom - top)])
        self.assertEqual(geometry["scrollWidth"], width, "the page scrolls sideways")

    def assert_at_rest(self, state):
        self.assertEqual(state["button"], list(START))
        self.assertEqual(state["client"][2:], list(CLIENT))

    def cycle(self, start, ticks):
        """Starts the cycle by `start` on the button and returns the states of
        its first `ticks` ticks. The click itself writes the button's home
        bounds, which the observer may hear before the first tick."""
        self.page.run(WATCH_CYCLE, ticks + 1)
        start(BUTTON)
        # As long as a script of the session is given to read as many ticks.
        states = self.page.wait(STATES, BROWSER_S, ticks)
        return [s for s in states if s["button"] != list(START)][:ticks]

    def bounds_given_by(self, act, *args):
        """The bounds the program gives the main window while `act` is done."""
        self.page.run(WATCH_BOUNDS)
        act(*args)
        return self.page.run(TAKE_BOUNDS)

    def test_the_window_stands_whole_on_the_screen(self):
        self.assert_whole_and_placed(self.geometry())
        self.assert_at_rest(self.page.run(READ))

    # Both clicks give the window the client area it is designed with, at the
    # place the page moved it to, which the form heard of at show.
    def test_the_form_learns_where_the_window_stands(self):
        geometry = self.geometry()
        left, top = geometry["frame"][:2]
        self.assertEqual(self.bounds_given_by(lambda: [self.page.click(BUTTON) for _ in range(2)]),
                         [[left, top, *CLIENT]] * 4)
        self.assert_whole_and_placed(self.geometry())

    # As a program that moves its window would, the page is given the form's
    # place again: the window is put back whole, and the form hears where.
    def test_a_window_moved_where_it_has_no_room_is_put_back_whole(self):
        self.page.run("zhmiPage.setBounds(zhmiPage.mainWindow, ...arguments);", *PLACE, *CLIENT)
        geometry = self.geometry()
        self.assert_whole_and_placed(geometry)
        self.assertEqual(self.bounds_given_by(self.page.click, BUTTON), [geometry["frame"][:2] + list(CLIENT)] * 2)

    # Every state of the first three phases, where the button is at its
    # widest twice, and into the fourth: the page never scrolls sideways and
    # the window keeps its place.
    def test_the_cycle_keeps_the_window_on_the_screen(self):
        frame = self.geometry()["frame"][:2]
        states = self.cycle(self.page.click, 150)
        self.assertEqual([s["button"] for s in states], [list(b) for b in CYCLE_BOUNDS[1:151]])
        self.assertEqual({s["scrollWidth"] for s in states}, {self.phone[0]}, "the page scrolls sideways")
        self.assertEqual({tuple(s["frame"]) for s in states}, {tuple(frame)})
        self.page.click_moving(BUTTON)
        self.assert_at_rest(self.page.run_async(READ_AFTER, 300))

    # The page shown in a wide viewport that then shrinks to the phone's, as a
    # desktop browser's window is made narrow or a phone turns: the window
    # moves onto the screen and the form hears where, as the clicks show.
    def test_the_window_moves_onto_a_viewport_that_shrinks_and_the_form_hears_where(self):
        self.page.open(self.server.url + "host.html")
        self.page.run_async(PHONE_FRAME, self.server.url + "zhmi.html", 1024, 768)
        self.page.wait(IN_FRAME + PROGRAM_RAN, PAGE_S)
        self.assertEqual(self.page.run(IN_FRAME + GEOMETRY)["frame"][:2], list(PLACE))
        self.page.run(IN_FRAME + RESIZE_FRAME, *self.phone)
        geometry = self.page.wait(IN_FRAME + MOVED, PAGE_S, list(PLACE))
        self.assert_whole_and_placed(geometry)
        self.assertEqual(self.page.run(IN_FRAME + TWO_CLICKS, BUTTON), [geometry["frame"][:2] + list(CLIENT)] * 4)
        # Smaller than the window, the viewport shows its top left corner.
        self.page.run(IN_FRAME + RESIZE_FRAME, SMALL_PX, SMALL_PX)
        self.assertEqual(self.page.wait(IN_FRAME + MOVED, PAGE_S, geometry["frame"][:2])["frame"][:2], [0, 0])

    def test_a_tap_starts_the_cycle_and_a_second_tap_resets_it(self):
        self.require_touch()
        states = self.cycle(self.page.tap, 20)
        self.assertEqual([s["button"] for s in states], [list(b) for b in CYCLE_BOUNDS[1:21]])
        self.page.click_moving(BUTTON, "touch")
        self.assert_at_rest(self.page.run(READ))
        self.assert_at_rest(self.page.run_async(READ_AFTER, 300))

    # On a page long enough to scroll, a finger drawn up from the bottom
    # edge resizes the window rather than scrolling the page. The page's
    # scroll bar is hidden, so that it leaves the viewport's width as it is.
    def test_a_finger_drag_of_an_edge_does_not_scroll_the_page(self):
        self.require_touch()
        self.page.run("document.documentElement.style.scrollbarWidth = 'none'; document.body.style.height = '300vh';")
        self.page.drag(".zhmi-edge-bottom", 0, -40, touch=True)
        self.assertEqual(self.page.run("return [scrollX, scrollY];"), [0, 0])
        self.assertEqual(self.page.run(READ)["client"][2:], [CLIENT[0], CLIENT[1] - 40])

    # A finger lands off where it aims: its edges reach out of the frame by
    # more than a mouse's do, still inside the viewport.
    def test_a_finger_beside_the_frame_takes_its_edge(self):
        reach = self.page.run(REACH, FINGER_OFF_PX)
        if not reach.pop("coarse"):
            self.skip_for_the_platform("%s at a phone's size reports a mouse's pointer" % ENGINE)
        self.assertEqual(reach, {edge: "zhmi-edge zhmi-edge-" + edge for edge in ("right", "bottom", "corner")})
        self.assert_whole_and_placed(self.geometry())

    # Each drag resizes the client area and the form hears it: the tap's first
    # size carries the height the form last heard of (the width heard is
    # written over first), at the window's place.
    def test_a_finger_drags_the_edges_and_the_form_hears_it(self):
        self.require_touch()
        left, top = self.geometry()["frame"][:2]
        width, height = CLIENT
        for edge, dx, dy, client in (("corner", -80, -60, [width - 80, height - 60]),
                                     ("right", -100, 40, [width - 100, height]),
                                     ("bottom", 50, -90, [width, height - 90])):
            with self.subTest(edge=edge):
                self.page.drag(".zhmi-edge-" + edge, dx, dy, touch=True)
                self.assertEqual(self.page.run(READ)["client"][2:], client)
                self.assertEqual(self.bounds_given_by(self.page.tap, BUTTON),
                                 [[left, top, width, client[1]], [left, top, width, height]])
                self.assertEqual(self.page.run(READ)["client"][2:], [width, height])
                self.page.tap(BUTTON)


PHONE_CASES = ["Phone%dx%d" % phone for phone in PHONES]
for _name, _phone in zip(PHONE_CASES, PHONES):
    globals()[_name] = type(_name, (PhoneChecks, unittest.TestCase), {"phone": _phone})


def every_phone_at_once():
    """Runs each phone's checks in a process of its own, all at once, and
    prints each one's output whole; fails if any failed."""
    runs = [subprocess.Popen([sys.executable, __file__, ENGINE, PAGE, name], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True) for name in PHONE_CASES]
    failed = False
    for name, run in zip(PHONE_CASES, runs):
        output = run.communicate()[0]
        print(f"--- {name}: status {run.returncode}\n{output}", flush=True)
        failed = failed or run.returncode != 0
    return 1 if failed else 0


if __name__ == "__main__":
    if len(sys.argv) == 3:
        sys.exit(every_phone_at_once())
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
