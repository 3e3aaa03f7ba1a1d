"""The page in Debian's headless Chromium, driven by Selenium through
chromedriver against the page's own server (scripts/lib/page_server.py), which
the test starts and stops.

browser_test.py PAGE_DIR TEST_PAGES_DIR AXE_JS [SCREENSHOT.png]: PAGE_DIR
holds the program's page, TEST_PAGES_DIR zhmi_noform.html and
zhmi_failing.html with their scripts, AXE_JS is axe-core's script; a
screenshot of the animating page is written to SCREENSHOT.png when it is given.
"""
import os
import re
import shutil
import sys
import tempfile
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts", "lib"))
from page_server import PageServer  # noqa: E402

PAGE, TEST_PAGES, AXE = sys.argv[1:4]
CSP_PROBES_JS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "csp_probes.js")
SCREENSHOT = sys.argv[4] if len(sys.argv) > 4 else None
CAPTION = "Задание с сайта https://example.org/zhmi"
NO_FORM = ("Form resource TForm1 not found. A form without a description is made by "
           "Application->CreateFormWithoutDescription. See the global variable RequireDerivedFormResource.")
START = (5, 5, 50, 50)
CYCLE_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support", "CycleTable.h")


def cycle_phases():
    """The rows of the cycle's table that every language's tests read: per
    phase, its ticks and what each adds to the size, the left and the top."""
    with open(CYCLE_TABLE, encoding="utf-8") as table:
        return [tuple(int(n) for n in re.findall(r"[-+]?\d+", line)) for line in table if line.startswith("{")]


def cycle_bounds():
    """The button's bounds after each tick of one cycle, as the program moves it."""
    left, top, width, height = START
    bounds = [START]
    for ticks, ds, dl, dt in cycle_phases():
        for _ in range(ticks):
            left, top, width, height = left + dl, top + dt, width + ds, height + ds
            bounds.append((left, top, width, height))
    return bounds[:-1]


CYCLE_BOUNDS = cycle_bounds()

# The button's and the client area's rectangles, and whether the window is
# there, read in one script so that no tick comes between them.
READ = """
const client = document.querySelector('.zhmi-client');
if (!client) return null;
const c = client.getBoundingClientRect();
const b = client.querySelector('button').getBoundingClientRect();
return {button: [b.left - c.left, b.top - c.top, b.width, b.height], client: [c.left, c.top, c.width, c.height]};
"""

# What the page's main landmark holds, each element by its tag and class.
MAIN_HOLDS = "return Array.from(document.querySelector('main').children, e => e.localName + '.' + e.className);"

# Waits `ms` on the page's own clock, then reads as READ does.
AFTER = "const done = arguments[arguments.length - 1]; setTimeout(() => done((() => {" + READ + "})()), arguments[0]);"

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


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="zhmi-chromium.")
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run", "--window-size=1024,768",
                 "--user-data-dir=" + profile):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options), profile


class PageTest(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.server = PageServer(PAGE, TEST_PAGES)
        cls.browser, cls.profile = start_browser()
        cls.browser.set_script_timeout(60)
        with open(AXE, encoding="utf-8") as f:
            cls.axe = f.read()
        with open(CSP_PROBES_JS, encoding="utf-8") as f:
            cls.csp_probes = f.read()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.stop()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def setUp(self):
        self.logged = []

    # The page runs under its own content security policy: the browser reports
    # whatever the policy refused on the console, and any such report fails.
    def tearDown(self):
        self.assertEqual(self.refused(), [])

    def refused(self, since=0):
        """The console's reports of refusals by the policy, from its message `since` on."""
        return [m for m in self.console()[since:] if "Content Security Policy" in m]

    def console(self):
        """Every message on the browser's console since the test began."""
        self.logged += [entry["message"] for entry in self.browser.get_log("browser")]
        return self.logged

    def violations(self):
        return self.browser.execute_async_script(self.axe + AXE_RUN)

    def open(self, page="zhmi.html"):
        self.browser.get(self.server.url + page)
        return WebDriverWait(self.browser, 30).until(lambda b: b.find_elements(By.CSS_SELECTOR, ".zhmi-client button"))[0]

    def read(self):
        return self.browser.execute_script(READ)

    def read_after(self, ms):
        return self.browser.execute_async_script(AFTER, ms)

    def tick_of(self, bounds):
        """The ticks of the cycle at which the button has these bounds."""
        return [tick for tick, b in enumerate(CYCLE_BOUNDS) if list(b) == bounds]

    def wait_for_tick_past(self, tick):
        def past(browser):
            state = self.read()
            return state if min(self.tick_of(state["button"]), default=-1) > tick else None
        return WebDriverWait(self.browser, 60, poll_frequency=0.05).until(past)

    def assert_at_rest(self, state):
        self.assertEqual(state["button"], list(START))
        self.assertEqual(state["client"][2:], [300, 300])

    def test_starts_laid_out_as_the_desktop_window(self):
        button = self.open()
        state = self.read()
        self.assert_at_rest(state)
        self.assertEqual(self.browser.execute_script(MAIN_HOLDS), ["section.zhmi-window"])
        frame = self.browser.find_element(By.CSS_SELECTOR, ".zhmi-window").rect
        self.assertEqual((frame["x"], frame["y"]), (300, 129))
        self.assertEqual(self.browser.find_element(By.CSS_SELECTOR, ".zhmi-caption").text, CAPTION)
        self.assertEqual(self.browser.title, CAPTION)
        self.assertEqual(button.text, "ЖМИ")
        self.assertEqual(button.tag_name, "button")
        self.assertEqual(self.browser.switch_to.active_element, button)
        # The title bar draws the favicon of its own size, at the screen's density.
        favicon = self.browser.find_element(By.CSS_SELECTOR, "link[rel=icon][sizes='16x16']").get_attribute("href")
        icon = self.browser.find_element(By.CSS_SELECTOR, ".zhmi-icon")
        self.assertEqual(self.browser.execute_script("return arguments[0].currentSrc", icon), favicon)
        WebDriverWait(self.browser, 10).until(
            lambda b: b.execute_script("return arguments[0].complete && arguments[0].naturalWidth === 16", icon))
        # The page's one main landmark holds the window's region, and the
        # region its caption, as a heading, and its button.
        region = self.browser.find_element(By.CSS_SELECTOR, "main > section.zhmi-window")
        self.assertEqual(region.get_attribute("aria-label"), CAPTION)
        self.assertEqual(region.find_element(By.CSS_SELECTOR, "h1").text, CAPTION)
        self.assertEqual(region.find_element(By.CSS_SELECTOR, ".zhmi-client button"), button)
        close = self.browser.find_element(By.CSS_SELECTOR, ".zhmi-close")
        self.assertEqual((close.text, close.accessible_name), ("✕", "Закрыть"))
        self.assertEqual(self.violations(), [])

    # The policy is in force: each thing it forbids is refused, by the
    # directive that forbids it, and takes no effect, while the page itself,
    # its script inlined or loaded from its own origin, is refused nothing.
    def test_the_content_security_policy_refuses_what_it_forbids_and_nothing_of_the_page(self):
        other = self.server.url.replace("127.0.0.1", "localhost")
        reports = sorted(r.replace("SELF/", self.server.url).replace("OTHER/", other) for r in CSP_PROBES.values())
        for page in ("zhmi.html", "zhmi_failing.html"):
            with self.subTest(page=page):
                self.open(page)
                self.assertEqual(self.refused(), [])
                probed, refused = self.probe_policy(other)
                self.assertEqual(probed, {"effects": dict.fromkeys(CSP_PROBES, False), "reports": reports})
                # The console reports each refusal as tearDown looks for it.
                self.assertGreaterEqual(len(refused), len(CSP_PROBES))

    def probe_policy(self, other):
        """Runs csp_probes.js; returns what it found, and the refusals it
        caused on the console, which are taken out of the test's console."""
        before = len(self.console())
        try:
            return self.browser.execute_async_script(self.csp_probes, other, 5000), self.refused(before)
        finally:
            del self.logged[before:]

    # Every state of the first three phases and into the fourth, in order:
    # growing, shrinking into the top-right corner, growing back out of it
    # (where each state repeats one of the second phase's), into the bottom right.
    def test_a_click_starts_the_cycle_and_the_next_click_resets_it(self):
        button = self.open()
        states = self.browser.execute_async_script(CYCLE_STATES, 150)
        self.assertEqual(states, [list(b) for b in CYCLE_BOUNDS[1:151]])
        if SCREENSHOT:
            self.browser.save_screenshot(SCREENSHOT)
        button.click()
        self.assert_at_rest(self.read())
        self.assert_at_rest(self.read_after(300))

    def test_space_on_the_focused_button_clicks_it(self):
        self.open()
        self.browser.switch_to.active_element.send_keys(Keys.SPACE)
        self.wait_for_tick_past(2)
        self.browser.switch_to.active_element.send_keys(Keys.SPACE)
        self.assert_at_rest(self.read())
        self.assert_at_rest(self.read_after(300))

    def drag(self, edge, dx, dy):
        grip = self.browser.find_element(By.CSS_SELECTOR, ".zhmi-edge-" + edge)
        ActionChains(self.browser).click_and_hold(grip).move_by_offset(dx, dy).release().perform()

    def click_sizes(self, button):
        """Clicks the button and returns the sizes the program gave the window in the click."""
        self.browser.execute_script(WATCH_SIZES)
        button.click()
        return self.browser.execute_script(TAKE_SIZES)

    # The click sets the form's width and then its height, each keeping the
    # sides the form knows: the first size it gives carries the height the
    # form last heard of, which shows that the drag reached the form. (The
    # width heard is written over first, and does not show.)
    def test_the_form_hears_a_resize_and_a_click_restores_the_client_area(self):
        button = self.open()
        self.drag("corner", 80, 60)
        self.assertEqual(self.read()["client"][2:], [380, 360])
        self.assertEqual(self.click_sizes(button), [[300, 360], [300, 300]])
        self.assertEqual(self.read()["client"][2:], [300, 300])
        self.drag("right", -100, 40)
        self.assertEqual(self.read()["client"][2:], [200, 300])
        self.drag("bottom", 50, -90)
        self.assertEqual(self.read()["client"][2:], [200, 210])
        self.assertEqual(self.click_sizes(button), [[300, 210], [300, 300]])
        self.assertEqual(self.read()["client"][2:], [300, 300])

    def test_the_close_button_ends_the_program(self):
        self.open().click()
        self.wait_for_tick_past(2)
        self.browser.find_element(By.CSS_SELECTOR, ".zhmi-close").click()
        # Nothing of the window is left, its frame and title bar included.
        self.assertEqual(self.browser.execute_script(MAIN_HOLDS), ["h1.zhmi-ended"])
        self.assertIsNone(self.read())
        ended = self.browser.find_element(By.CSS_SELECTOR, ".zhmi-ended")
        self.assertEqual(ended.text, "The program has ended.")
        self.assertIsNone(self.read_after(300))
        self.assertEqual(self.browser.execute_script(MAIN_HOLDS), ["h1.zhmi-ended"])
        errors = [e["message"] for e in self.browser.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual(errors, [])
        self.assertEqual(self.violations(), [])

    def test_without_its_form_description_the_page_shows_the_message_and_no_window(self):
        self.browser.get(self.server.url + "zhmi_noform.html")
        dialog = WebDriverWait(self.browser, 30).until(lambda b: b.find_elements(By.CSS_SELECTOR, "dialog[open]"))[0]
        self.assertEqual(dialog.find_element(By.CSS_SELECTOR, ".zhmi-error-text").text, NO_FORM)
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, ".zhmi-window"), [])
        self.assertIn(NO_FORM, " ".join(self.console()))
        self.assertEqual(self.violations(), [])
        self.dismiss(dialog)
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, "dialog"), [])

    def dismiss(self, dialog):
        """Presses OK on the dialog and waits until it has left the page: the
        browser closes a dialog in a task of its own after the click."""
        dialog.find_element(By.CSS_SELECTOR, ".zhmi-error-ok").click()
        WebDriverWait(self.browser, 10).until(expected_conditions.staleness_of(dialog))

    # A click that fails and three ticks that fail behind its dialog: their
    # dialogs wait in a queue, each shown alone and in order once the one
    # before it is dismissed; each error is on the console as it happens.
    def test_error_dialogs_queue_one_at_a_time(self):
        button = self.open("zhmi_failing.html")
        self.browser.execute_script("_zhmi_fail_on_demand(3)")
        button.click()
        errors = ["click failed", "tick 1 failed", "tick 2 failed", "tick 3 failed"]
        WebDriverWait(self.browser, 30).until(lambda b: "tick 3 failed" in " ".join(self.console()))
        reported = [e for m in self.console() for e in errors if "zhmi_failing: " + e in m]
        self.assertEqual(reported, errors)
        shown = []
        for _ in errors:
            dialog = WebDriverWait(self.browser, 10).until(lambda b: b.find_elements(By.CSS_SELECTOR, "dialog[open]"))[0]
            self.assertEqual(len(self.browser.find_elements(By.CSS_SELECTOR, "dialog")), 1)
            shown.append(dialog.find_element(By.CSS_SELECTOR, ".zhmi-error-text").text)
            if not shown[1:]:
                self.assertEqual(self.violations(), [])
            self.dismiss(dialog)
        self.assertEqual(shown, errors)
        self.read_after(300)
        self.assertNotIn("tick 4 failed", " ".join(self.console()))
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, "dialog"), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
