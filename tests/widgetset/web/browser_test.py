"""The page in one of the browser engines of engines.py, against the page's
own server with its policy's reports (report_server.py), which the test
starts and stops.

browser_test.py ENGINE PAGE_DIR TEST_PAGES_DIR AXE_JS [SCREENSHOT.png]:
ENGINE is chromium, firefox or webkit; PAGE_DIR holds the program's page,
TEST_PAGES_DIR zhmi_noform.html and zhmi_failing.html with their scripts,
AXE_JS is axe-core's script; a screenshot of the animating page is written to
SCREENSHOT.png when it is given. What an engine cannot be driven to show is
named in the output with "skipped for the platform".
"""
import os
import sys
import time
import unittest

import engines
from facts import BUTTON_CAPTION, CAPTION, CLIENT, CYCLE_BOUNDS, NO_FORM_MESSAGE as NO_FORM, PLACE, START
from limits import CLICK_S, CYCLE_S, PAGE_S, POLL_S
from program_page import BUTTON, MAIN_HOLDS, PROGRAM_RAN, READ, READ_AFTER, wait_for_tick_past
from report_server import ReportServer

ENGINE, PAGE, TEST_PAGES, AXE = sys.argv[1:5]
CSP_PROBES_JS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "csp_probes.js")
SCREENSHOT = sys.argv[5] if len(sys.argv) > 5 else None

# Clicks the button and reads its bounds after each of the next `ticks` ticks:
# each tick is one task of the page, so the observer hears of it once.
CYCLE_STATES = """
const done = arguments[arguments.length - 1], ticks = arguments[0];
const client = document.querySelector('.zhmi-client'), button = client.querySelector('button');
const states = [];
button.click();
new MutationObserver((records, observer) => {
  const c = client.getBoundingClientRect(), b = button.getBoundingClientRect();
  states.push([b.left - c.left, b.top - c.top, b.width, b.height]);
  if (states.length === ticks) { observer.disconnect(); done(states); }
}).observe(button, {attributes: true, attributeFilter: ['style']});
"""

# Records each size the program gives the main window from now on, as the
# page's setBounds is called with it, until TAKE_SIZES puts it back.
WATCH_SIZES = """
const page = zhmiPage, setBounds = page.setBounds, sizes = [];
page.setBounds = function(handle, left, top, width, height) {
  if (handle === page.mainWindow) sizes.push([width, height]);
  return setBounds.apply(this, arguments);
};
page.takeSizes = () => { page.setBounds = setBounds; delete page.takeSizes; return sizes; };
"""
TAKE_SIZES = "return zhmiPage.takeSizes();"

# What csp_probes.js tries, each with the directive the page's policy refuses
# it by and what it names as refused: SELF and OTHER stand for the page's
# origin and another one.
CSP_PROBES = {
    "inline script": "script-src-elem inline",
    "eval": "script-src eval",
    "script from another origin": "script-src-elem OTHER/probe.js",
    "image from another origin": "img-src OTHER/zhmi-16.png",
    "fetch from another origin": "connect-src OTHER/zhmi-16.png",
    "inline style": "style-src-elem inline",
    "style attribute": "style-src-attr inline",
    "frame": "frame-src SELF/zhmi-16.png",
    "base": "base-uri OTHER/",
}

# Runs every rule of axe-core, the experimental ones too, on the page as it is.
AXE_RUN = """
const done = arguments[arguments.length - 1];
const rules = Object.fromEntries(axe.getRules().map(rule => [rule.ruleId, {enabled: true}]));
axe.run(document, {rules}).then(result => done(result.violations.map(
  v => v.id + ': ' + v.help + ' at ' + v.nodes.map(n => n.target.join(' ')).join(', '))));
"""


# What the test reads of the window as it starts, in one script.
LAID_OUT = """
const frame = document.querySelector('.zhmi-window'), button = document.querySelector('.zhmi-client button');
const close = document.querySelector('.zhmi-close'), icon = document.querySelector('.zhmi-icon');
const r = frame.getBoundingClientRect();
return {
  frame: [r.left, r.top], caption: frame.querySelector('.zhmi-caption').textContent,
  region: [frame.parentElement.localName, frame.getAttribute('aria-label'), frame.querySelector('h1').textContent],
  button: [button.localName, button.textContent, document.activeElement === button],
  close: [close.textContent, close.title],
  icon: [icon.currentSrc === document.querySelector("link[rel=icon][sizes='16x16']").href],
};
"""
ICON_LOADED = "const icon = document.querySelector('.zhmi-icon'); return icon.complete && icon.naturalWidth === 16;"
# The error dialog on show, kept so that the test can see it leave the page.
DIALOG_SHOWN = "return (window.zhmiDialog = document.querySelector('dialog[open]')) !== null;"
DIALOG_GONE = "return !window.zhmiDialog.isConnected;"


def platform_skip(what):
    engines.skip_for_the_platform(ENGINE, what)


class PageTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.server = ReportServer(PAGE, TEST_PAGES)
        cls.page = engines.start(ENGINE)
        with open(AXE, encoding="utf-8") as f:
            cls.axe = f.read()
        with open(CSP_PROBES_JS, encoding="utf-8") as f:
            cls.csp_probes = f.read()

    @classmethod
    def tearDownClass(cls):
        cls.page.quit()
        cls.server.stop()

    def setUp(self):
        self.quiet_from = len(self.console())

    # The page runs under its own content security policy: whatever the copy
    # of the policy was refused, beyond what a test's probes caused, fails;
    # where the engine has a console, its reports of refusals do too.
    def tearDown(self):
        self.assertEqual(self.server.taken(), [])
        if self.page.can("console"):
            self.assertEqual(self.refused(self.quiet_from), [])

    def refused(self, since=0):
        """The console's reports of refusals by the policy, from its message `since` on."""
        return [m for m in self.console()[since:] if "Content Security Policy" in m or "Content-Security-Policy" in m]

    def console(self):
        """Every message on the browser's console since the test began, or
        an empty list where the engine has none."""
        return [entry["text"] for entry in self.page.console() or []]

    def violations(self):
        return self.page.run_async(self.axe + AXE_RUN)

    def open(self, page="zhmi.html"):
        self.page.open(self.server.url + page)
        self.page.wait(PROGRAM_RAN, PAGE_S)

    def read(self):
        return self.page.run(READ)

    def read_after(self, ms):
        return self.page.run_async(READ_AFTER, ms)

    def assert_at_rest(self, state):
        self.assertEqual(state["button"], list(START))
        self.assertEqual(state["client"][2:], list(CLIENT))

    def test_starts_laid_out_as_the_desktop_window(self):
        self.open()
        self.assert_at_rest(self.read())
        self.assertEqual(self.page.run(MAIN_HOLDS), ["section#.zhmi-window"])
        # The page's one main landmark holds the window's region, and the
        # region its caption, as a heading, and its focused button; the title
        # bar draws the favicon of its own size, at the screen's density.
        self.assertEqual(self.page.run(LAID_OUT), {
            "frame": list(PLACE), "caption": CAPTION, "region": ["main", CAPTION, CAPTION],
            "button": ["button", BUTTON_CAPTION, True], "close": ["✕", "Закрыть"], "icon": [True]})
        self.assertEqual(self.page.title(), CAPTION)
        self.page.wait(ICON_LOADED, CLICK_S)
        self.assertTrue(self.page.named(".zhmi-close", "Закрыть"))
        self.assertEqual(self.violations(), [])

    # The policy is in force: each thing it forbids is refused, by the
    # directive that forbids it, and takes no effect, while the page itself,
    # its script inlined or loaded from its own origin, is refused nothing:
    # the copy of its policy was refused what the probes tried, and no more.
    def test_the_content_security_policy_refuses_what_it_forbids_and_nothing_of_the_page(self):
        other = self.server.url.replace("127.0.0.1", "localhost")
        reports = sorted(r.replace("SELF/", self.server.url).replace("OTHER/", other) for r in CSP_PROBES.values())
        for page in ("zhmi.html", "zhmi_failing.html"):
            with self.subTest(page=page):
                self.open(page)
                before = len(self.console())
                probed = self.page.run_async(self.csp_probes, other, CLICK_S * 1000)
                self.assertEqual(probed, {"effects": dict.fromkeys(CSP_PROBES, False), "reports": reports})
                if self.page.can("console"):
                    self.assertGreaterEqual(len(self.refused(before)), len(CSP_PROBES))
                    self.quiet_from = len(self.console())
                copied = self.wait_for_reports(len(CSP_PROBES))
                self.assertEqual(len(copied), len(CSP_PROBES), copied)

    def wait_for_reports(self, count):
        """The copy's reports, once there are `count` of them or CLICK_S has passed."""
        taken, deadline = [], time.monotonic() + CLICK_S
        while True:
            taken += self.server.taken()
            if len(taken) >= count or time.monotonic() > deadline:
                return taken
            self.read_after(POLL_S * 1000)

    # Every state of the first three phases and into the fourth, in order:
    # growing, shrinking into the top-right corner, growing back out of it
    # (where each state repeats one of the second phase's), into the bottom right.
    def test_a_click_starts_the_cycle_and_the_next_click_resets_it(self):
        self.open()
        states = self.page.run_async(CYCLE_STATES, 150)
        self.assertEqual(states, [list(b) for b in CYCLE_BOUNDS[1:151]])
        if SCREENSHOT:
            self.page.screenshot(SCREENSHOT)
        self.page.click_moving(BUTTON)
        self.assert_at_rest(self.read())
        self.assert_at_rest(self.read_after(300))

    def test_space_and_enter_on_the_focused_button_click_it(self):
        for key in ("Space", "Enter"):
            with self.subTest(key=key):
                self.open()
                self.page.press(key)
                wait_for_tick_past(self.page, 2)
                self.page.press(key)
                self.assert_at_rest(self.read())
                self.assert_at_rest(self.read_after(300))

    def click_sizes(self):
        """Clicks the button and returns the sizes the program gave the window in the click."""
        self.page.run(WATCH_SIZES)
        self.page.click(BUTTON)
        return self.page.run(TAKE_SIZES)

    # The click sets the form's width and then its height, each keeping the
    # sides the form knows: the first size it gives carries the height the
    # form last heard of, which shows that the drag reached the form. (The
    # width heard is written over first, and does not show.)
    def test_the_form_hears_a_resize_and_a_click_restores_the_client_area(self):
        self.open()
        width, height = CLIENT
        self.page.drag(".zhmi-edge-corner", 80, 60)
        self.assertEqual(self.read()["client"][2:], [width + 80, height + 60])
        self.assertEqual(self.click_sizes(), [[width, height + 60], [width, height]])
        self.assertEqual(self.read()["client"][2:], [width, height])
        self.page.drag(".zhmi-edge-right", -100, 40)
        self.assertEqual(self.read()["client"][2:], [width - 100, height])
        self.page.drag(".zhmi-edge-bottom", 50, -90)
        self.assertEqual(self.read()["client"][2:], [width - 100, height - 90])
        self.assertEqual(self.click_sizes(), [[width, height - 90], [width, height]])
        self.assertEqual(self.read()["client"][2:], [width, height])

    def test_the_close_button_ends_the_program(self):
        self.open()
        self.page.click(BUTTON)
        wait_for_tick_past(self.page, 2)
        self.page.click(".zhmi-close")
        # Nothing of the window is left, its frame and title bar included.
        self.assertEqual(self.page.run(MAIN_HOLDS), ["h1#.zhmi-ended"])
        self.assertIsNone(self.read())
        self.assertEqual(self.page.run("return document.querySelector('.zhmi-ended').textContent;"),
                         "The program has ended.")
        self.assertIsNone(self.read_after(300))
        self.assertEqual(self.page.run(MAIN_HOLDS), ["h1#.zhmi-ended"])
        if self.page.can("console"):
            self.assertEqual([e["text"] for e in self.page.console() if e["level"] == "error"], [])
        else:
            platform_skip("no error on the console at the end: the engine's driver reads no console")
        self.assertEqual(self.violations(), [])

    def test_without_its_form_description_the_page_shows_the_message_and_no_window(self):
        self.page.open(self.server.url + "zhmi_noform.html")
        self.page.wait(DIALOG_SHOWN, PAGE_S)
        self.assertEqual(self.page.run("return zhmiDialog.querySelector('.zhmi-error-text').textContent;"), NO_FORM)
        self.assertEqual(self.page.run("return document.querySelectorAll('.zhmi-window').length;"), 0)
        if self.page.can("console"):
            self.assertIn(NO_FORM, " ".join(self.console()))
        else:
            platform_skip("the message on the console: the engine's driver reads no console")
        self.assertEqual(self.violations(), [])
        self.dismiss()
        self.assertEqual(self.page.run("return document.querySelectorAll('dialog').length;"), 0)

    def dismiss(self):
        """Presses OK on the dialog shown and waits until it has left the
        page: the browser closes a dialog in a task of its own after the click."""
        self.page.click("dialog[open] .zhmi-error-ok")
        self.page.wait(DIALOG_GONE, CLICK_S)

    # A click that fails and three ticks that fail behind its dialog: their
    # dialogs wait in a queue, each shown alone and in order once the one
    # before it is dismissed; each error is on the console as it happens.
    def test_error_dialogs_queue_one_at_a_time(self):
        self.open("zhmi_failing.html")
        self.page.run("_zhmi_fail_on_demand(3)")
        self.page.click(BUTTON)
        errors = ["click failed", "tick 1 failed", "tick 2 failed", "tick 3 failed"]
        if self.page.can("console"):
            deadline = time.monotonic() + CYCLE_S
            while "tick 3 failed" not in " ".join(self.console()) and time.monotonic() < deadline:
                self.read_after(POLL_S * 1000)
            reported = [e for m in self.console() for e in errors if "zhmi_failing: " + e in m]
            self.assertEqual(reported, errors)
        else:
            platform_skip("the errors on the console in order: the engine's driver reads no console")
        shown = []
        for _ in errors:
            self.page.wait(DIALOG_SHOWN, CLICK_S)
            self.assertEqual(self.page.run("return document.querySelectorAll('dialog').length;"), 1)
            shown.append(self.page.run("return zhmiDialog.querySelector('.zhmi-error-text').textContent;"))
            if not shown[1:]:
                self.assertEqual(self.violations(), [])
            self.dismiss()
        self.assertEqual(shown, errors)
        self.read_after(300)
        if self.page.can("console"):
            self.assertNotIn("tick 4 failed", " ".join(self.console()))
        self.assertEqual(self.page.run("return document.querySelectorAll('dialog').length;"), 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
