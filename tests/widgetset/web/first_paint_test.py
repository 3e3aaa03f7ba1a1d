"""The window the build writes into the page's html, which the browser paints
before the program has run, and the program's own window taking its place,
in one browser engine driven through engines.py. The test's server holds the
program's script and wasm back until the test lets them through, so that the
stand-in is seen, clicked and typed on before any of the program runs.

first_paint_test.py ENGINE PAGE_DIR [SHOTS_DIR]: ENGINE is chromium, firefox
or webkit (which needs DISPLAY), PAGE_DIR the page's folder (build/web/page);
when a look differs, the two screenshots are kept in SHOTS_DIR.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

import engines
from facts import PLACE as FORM_PLACE, START
from limits import BROWSER_S, CLICK_S, PAGE_S, TOOL_S
from page_server import Handler, PageServer
from program_page import BUTTON, MAIN_HOLDS, PROGRAM_RAN, READ, READ_AFTER, placed, wait_for_tick_past, write_floor

ENGINE, PAGE = sys.argv[1:3]
SHOTS = sys.argv[3] if len(sys.argv) > 3 else None
# How far the frame's shadow reaches beyond it, in CSS pixels.
SHADOW = 12
PHONE = (390, 844)
WEBKIT_TOLERANCE = 2
STAND_IN_BUTTON = "#zhmi-standin .zhmi-client button"

# The stand-in, once its icon has loaded: its frame's rectangle. Null while
# the icon is loading.
STAND_IN = """
const frame = document.getElementById('zhmi-standin');
if (!frame) return {missing: document.querySelector('main').innerHTML};
const icon = frame.querySelector('.zhmi-icon');
if (!icon.complete || !icon.naturalWidth) return null;
const r = frame.getBoundingClientRect();
return {frame: [r.left, r.top, r.width, r.height], ratio: devicePixelRatio};
"""

# Whether the element the selector names has the focus, which the browser
# gives to the stand-in's button once the page is parsed.
FOCUSED = "return document.activeElement === document.querySelector(arguments[0]);"
FOCUS_IS_ON = "return document.activeElement.outerHTML.slice(0, 100);"

# The stand-in's place, its size with the edges that reach out of it, and the
# viewport's size without scroll bars.
PLACE = """
const frame = document.getElementById('zhmi-standin'), f = frame.getBoundingClientRect();
const reach = Array.from(frame.querySelectorAll('.zhmi-edge'), e => e.getBoundingClientRect());
const view = document.documentElement;
return {place: [f.left, f.top], outer: [Math.max(f.width, ...reach.map(r => r.right - f.left)),
                                        Math.max(f.height, ...reach.map(r => r.bottom - f.top))],
        view: [view.clientWidth, view.clientHeight]};
"""

# The program's window once its icon has loaded, as STAND_IN reads the stand-in.
PROGRAM_WINDOW = """
const frame = document.querySelector('main > section.zhmi-window:not(#zhmi-standin)');
const icon = frame && frame.querySelector('.zhmi-icon');
if (!icon || !icon.complete || !icon.naturalWidth) return null;
const r = frame.getBoundingClientRect();
return {frame: [r.left, r.top, r.width, r.height], ratio: devicePixelRatio};
"""

# Once the browser has asked for the program's script: when it did, and the
# paints it has reported, by name, all from navigation.
SCRIPT_ASKED = """
const script = performance.getEntriesByType('resource').find(e => e.name.endsWith('/zhmi.js'));
if (!script) return null;
return {script: script.startTime, paints: performance.getEntriesByType('paint').map(e => [e.name, e.startTime])};
"""

# Calls back once the icon of the window that the selector names is decoded
# and a frame has been painted after it: a complete image may be drawn a
# frame later, which a busy machine shows.
ICON_PAINTED = """
const done = arguments[arguments.length - 1];
const icon = document.querySelector(arguments[0] + ' .zhmi-icon');
icon.decode().then(() => requestAnimationFrame(() => requestAnimationFrame(() => done(true))), () => done(false));
"""


def rgba_rows(path):
    """The rows of pixels of a screenshot, each as bytes of RGBA, as ImageMagick reads it."""
    def magick(*command):
        return subprocess.run(command, capture_output=True, check=True, timeout=TOOL_S).stdout
    width, height = (int(n) for n in magick("identify", "-format", "%w %h", path).split())
    data = magick("convert", path, "-depth", "8", "rgba:-")
    return [data[y * width * 4:(y + 1) * width * 4] for y in range(height)]


def differences(first, second, box, tolerance):
    """The pixels of the box (left, top, right, bottom) in which the two
    screenshots differ by more than the tolerance in a channel: how many, and
    the box they lie in, or None."""
    a, b = rgba_rows(first), rgba_rows(second)
    left, top, right, bottom = box
    bottom, seen = min(bottom, len(a), len(b)), []
    for y in range(top, bottom):
        for x in range(left, min(right, len(a[y]) // 4, len(b[y]) // 4)):
            if max(abs(p - q) for p, q in zip(a[y][4 * x:4 * x + 4], b[y][4 * x:4 * x + 4])) > tolerance:
                seen.append((x, y))
    if not seen:
        return None
    xs, ys = [x for x, _ in seen], [y for _, y in seen]
    return "%d pixels differ, within (%d, %d)-(%d, %d)" % (len(seen), min(xs), min(ys), max(xs), max(ys))


class HoldingHandler(Handler):
    """Answers each request for the program's script or wasm once the
    test's gate is open. The page's service worker is not served, so that no
    load of the page is answered from what it keeps."""
    gate = threading.Event()
    withheld = ("zhmi-sw.js",)
    held = ()

    def answer(self, with_body):
        if self.path.split("?", 1)[0] in self.held:
            # A test that fails before it lets them through must not keep
            # the server's thread for ever: it is held as long as the browser
            # is given for a command, at most.
            self.gate.wait(BROWSER_S)
        try:
            super().answer(with_body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # The browser left the page while they were held.


class HeldPageTest(unittest.TestCase):
    """The page in one tab of the engine, opened with its script and wasm
    held, or only its wasm where the engine cannot be driven before the
    page's load, which the script holds back, or where the page's look
    before its load (its hover, its focus ring) is not yet what it shows
    once loaded, as in Firefox."""
    maxDiff = None
    phone = None
    held = ("/zhmi.js", "/zhmi.wasm")

    @classmethod
    def setUpClass(cls):
        cls.floor = tempfile.mkdtemp(prefix="zhmi-floor.")
        write_floor(cls.floor)
        cls.server = PageServer(PAGE, cls.floor, handler=HoldingHandler)
        cls.page = engines.start(ENGINE, phone=cls.phone)
        if not cls.page.can("parsed"):
            cls.held = ("/zhmi.wasm",)
        HoldingHandler.held = cls.held
        if cls.page.can("no_cache"):
            cls.page.no_cache()
        cls.shots = SHOTS or os.path.join(os.environ.get("TMPDIR", "/tmp"), "zhmi-first-paint")

    @classmethod
    def tearDownClass(cls):
        HoldingHandler.gate.set()
        cls.page.quit()
        cls.server.stop()
        shutil.rmtree(cls.floor, ignore_errors=True)

    def tearDown(self):
        HoldingHandler.gate.set()

    def open_held(self):
        """Opens the page with what the class holds held; returns the stand-in as STAND_IN reads it."""
        HoldingHandler.gate.clear()
        open_page = self.page.open_parsed if "/zhmi.js" in self.held else self.page.open
        open_page(self.server.url + "zhmi.html")
        stand_in = self.page.wait(STAND_IN, PAGE_S)
        self.assertNotIn("missing", stand_in, "no stand-in on the page")
        self.assertFalse(self.page.run(PROGRAM_RAN), "the program ran while held")
        return stand_in

    def assert_focused(self, css):
        try:
            self.page.wait(FOCUSED, CLICK_S, css)
        except engines.EngineError:
            self.fail("%s has not the focus: %s has" % (css, self.page.run(FOCUS_IS_ON)))

    def let_the_program_run(self):
        """Lets what is held through; returns the program's window as PROGRAM_WINDOW reads it."""
        HoldingHandler.gate.set()
        self.page.wait(PROGRAM_RAN, PAGE_S)
        return self.page.wait(PROGRAM_WINDOW, PAGE_S)

    def screenshot(self, name):
        path = os.path.join(self.shots, "%s-%s.png" % (self.id().split(".")[-1], name))
        os.makedirs(self.shots, exist_ok=True)
        self.page.screenshot(path)
        return path

    def tolerance(self):
        """How far a channel of a pixel may differ between two paints of the same look."""
        if self.page.name != "webkit":
            return 0
        print("webkit: the window's look is compared to within %d levels of colour: WebKitGTK paints the frame's "
              "shadow in a tile it repaints up to that far from the same shadow painted whole" % WEBKIT_TOLERANCE,
              file=sys.stderr, flush=True)
        return WEBKIT_TOLERANCE

    def window_box(self, window):
        """The frame's rectangle with its shadow, in the screenshot's pixels."""
        left, top, width, height = window["frame"]
        ratio = window["ratio"]
        return (max(0, round((left - SHADOW) * ratio)), max(0, round((top - SHADOW) * ratio)),
                round((left + width + SHADOW) * ratio), round((top + height + SHADOW) * ratio))


class FirstPaintTest(HeldPageTest):
    # The stand-in is focused as the program's window is, and looks pixel for
    # pixel as the program's window does once it has taken the stand-in's place.
    def test_the_stand_in_looks_as_the_program_s_window_at_rest(self):
        stand_in = self.open_held()
        self.assert_focused(STAND_IN_BUTTON)
        before = self.painted("stand-in", "#zhmi-standin")
        window = self.let_the_program_run()
        after = self.painted("program", "main > section.zhmi-window")
        self.assertEqual(window["frame"], stand_in["frame"])
        self.assert_alike(before, after, window)

    # The benchmark's floor, the same window written by hand, looks pixel for
    # pixel as the stand-in, and stands where it does.
    def test_the_floor_looks_as_the_stand_in(self):
        self.page.open(self.server.url + "floor_web.html")
        floor = self.page.wait(STAND_IN.replace("getElementById('zhmi-standin')", "querySelector('.floor')"), PAGE_S)
        floor_shot = self.painted("floor", "section.floor")
        stand_in = self.open_held()
        stand_in_shot = self.painted("stand-in", "#zhmi-standin")
        self.assertEqual(floor["frame"], stand_in["frame"])
        self.assert_alike(floor_shot, stand_in_shot, stand_in)

    def painted(self, name, window):
        """A screenshot named NAME once the icon of the WINDOW the selector names has decoded."""
        self.assertTrue(self.page.run_async(ICON_PAINTED, window), f"the {name}'s icon did not decode")
        return self.screenshot(name)

    def assert_alike(self, first, second, window):
        """The screenshots FIRST and SECOND are alike where WINDOW stands."""
        differ = differences(first, second, self.window_box(window), self.tolerance())
        self.assertIsNone(differ, "%s; the screenshots are %s and %s" % (differ, first, second))
        os.remove(first)
        os.remove(second)

    # Nothing of the program is asked for until the browser has reported the
    # stand-in's first paint, which the program's script would compete with.
    def test_the_program_s_script_is_asked_for_once_the_first_paint_is_reported(self):
        self.open_held()
        self.let_the_program_run()
        asked = self.page.wait(SCRIPT_ASKED, PAGE_S)
        self.assertTrue(asked["paints"], "the engine reported no paint")
        first = min(at for _, at in asked["paints"])
        self.assertGreaterEqual(asked["script"], first, "the script was asked for at %.1f ms, before the first "
                                "paint reported, %r" % (asked["script"], asked["paints"]))

    # The program's window takes the stand-in's place: the page holds it
    # alone, and its button has the focus.
    def test_after_the_takeover_the_page_holds_the_program_s_window_alone(self):
        self.open_held()
        self.assertEqual(self.page.run(MAIN_HOLDS), ["section#zhmi-standin.zhmi-window"])
        self.let_the_program_run()
        self.assertEqual(self.page.run(MAIN_HOLDS), ["section#.zhmi-window"])
        self.assert_focused(BUTTON)

    # A click on the stand-in's button, or Space or Enter on it, before the
    # program runs, is given to the program's button: the cycle runs, and the
    # next click stops it and puts everything back.
    def test_a_click_on_the_stand_in_is_given_to_the_program(self):
        ways = {"a click": lambda: self.page.click(STAND_IN_BUTTON),
                "Space": lambda: self.page.press("Space"), "Enter": lambda: self.page.press("Enter")}
        for way, act in ways.items():
            with self.subTest(way=way):
                self.open_held()
                self.assert_focused(STAND_IN_BUTTON)
                act()
                self.assertFalse(self.page.run(PROGRAM_RAN), "the program ran while held")
                self.let_the_program_run()
                wait_for_tick_past(self.page, 2)
                self.page.click(BUTTON)
                self.assertEqual(self.page.run(READ)["button"], list(START))
                self.assertEqual(self.page.run_async(READ_AFTER, 300)["button"], list(START))


class PhoneTest(HeldPageTest):
    """A phone's viewport, too narrow for the form's place."""
    phone = PHONE
    # WebKitGTK's phone is a frame, whose opening waits for its load.
    held = ("/zhmi.wasm",)

    # The stand-in is placed as the program places its window on a viewport
    # too narrow for the form's place: as far towards it as the frame and its
    # edges fit, and never off the top left; the program's window then takes
    # its place without a jump.
    def test_the_stand_in_fits_the_viewport_where_the_program_s_window_goes(self):
        self.open_held()
        where = self.page.run(PLACE)
        (width, height), (outer_width, outer_height) = where["view"], where["outer"]
        self.assertEqual(where["place"], [placed(FORM_PLACE[0], width, outer_width),
                                          placed(FORM_PLACE[1], height, outer_height)])
        self.assertLess(where["place"][0], FORM_PLACE[0])
        self.assertEqual(self.let_the_program_run()["frame"][:2], where["place"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
