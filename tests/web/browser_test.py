"""The page in Debian's headless Chromium, driven by Selenium through
chromedriver against a local HTTP server that the test starts and stops.

browser_test.py PAGES_DIR [SCREENSHOT.png]: PAGES_DIR holds zhmi.html and
zhmi_noform.html with their scripts; a screenshot of the animating page is
written to SCREENSHOT.png when it is given.
"""
import functools
import http.server
import shutil
import sys
import tempfile
import threading
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

PAGES = sys.argv[1] if len(sys.argv) > 1 else "."
SCREENSHOT = sys.argv[2] if len(sys.argv) > 2 else None
CAPTION = "Задание с сайта https://example.org/zhmi"
NO_FORM = ("Form resource TForm1 not found. A form without a description is made by "
           "Application->CreateFormWithoutDescription. See the global variable RequireDerivedFormResource.")
START = (5, 5, 50, 50)
CYCLE = 385


def cycle_bounds():
    """The button's bounds after each tick of one cycle, as the program moves it."""
    left, top, width, height = START
    bounds = [START]
    # Per phase of 48 ticks: the change of left, top and size.
    for dl, dt, ds in ((0, 0, 5), (5, 0, -5), (-5, 0, 5), (5, 5, -5), (-5, -5, 5), (0, 5, -5), (0, -5, 5), (0, 0, -5)):
        for _ in range(48):
            left, top, width, height = left + dl, top + dt, width + ds, height + ds
            bounds.append((left, top, width, height))
    return bounds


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

# Waits `ms` on the page's own clock, then reads as READ does.
AFTER = "const done = arguments[arguments.length - 1]; setTimeout(() => done((() => {" + READ + "})()), arguments[0]);"


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Server:
    """The pages over HTTP on 127.0.0.1, on a free port."""

    def __init__(self, root):
        handler = functools.partial(QuietHandler, directory=root)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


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
    @classmethod
    def setUpClass(cls):
        cls.server = Server(PAGES)
        cls.browser, cls.profile = start_browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.stop()
        shutil.rmtree(cls.profile, ignore_errors=True)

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
        frame = self.browser.find_element(By.CSS_SELECTOR, ".zhmi-window").rect
        self.assertEqual((frame["x"], frame["y"]), (300, 129))
        self.assertEqual(self.browser.find_element(By.CSS_SELECTOR, ".zhmi-caption").text, CAPTION)
        self.assertEqual(self.browser.title, CAPTION)
        self.assertEqual(button.text, "ЖМИ")
        self.assertEqual(button.tag_name, "button")
        self.assertEqual(self.browser.switch_to.active_element, button)
        favicon = self.browser.find_element(By.CSS_SELECTOR, "link[rel=icon]").get_attribute("href")
        self.assertEqual(self.browser.find_element(By.CSS_SELECTOR, ".zhmi-icon").get_attribute("src"), favicon)

    def test_a_click_starts_the_cycle_and_the_next_click_resets_it(self):
        button = self.open()
        button.click()
        seen = []
        # Samples across the first three phases: growing, shrinking into the
        # top-right corner, growing back out of it.
        for past in (10, 60, 110):
            state = self.wait_for_tick_past(past)
            ticks = self.tick_of(state["button"])
            self.assertTrue(ticks, "bounds %s are no state of the cycle" % state["button"])
            seen.append(ticks[0])
        self.assertEqual(seen, sorted(seen))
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

    def test_a_click_restores_the_client_area_after_a_resize(self):
        button = self.open()
        corner = self.browser.find_element(By.CSS_SELECTOR, ".zhmi-edge-corner")
        ActionChains(self.browser).click_and_hold(corner).move_by_offset(80, 60).release().perform()
        self.assertEqual(self.read()["client"][2:], [380, 360])
        right = self.browser.find_element(By.CSS_SELECTOR, ".zhmi-edge-right")
        ActionChains(self.browser).click_and_hold(right).move_by_offset(-100, 40).release().perform()
        self.assertEqual(self.read()["client"][2:], [280, 360])
        button.click()
        self.assertEqual(self.read()["client"][2:], [300, 300])

    def test_the_close_button_ends_the_program(self):
        self.open().click()
        self.wait_for_tick_past(2)
        self.browser.find_element(By.CSS_SELECTOR, ".zhmi-close").click()
        self.assertIsNone(self.read())
        ended = self.browser.find_element(By.CSS_SELECTOR, ".zhmi-ended")
        self.assertEqual(ended.text, "The program has ended.")
        self.assertIsNone(self.read_after(300))
        errors = [e["message"] for e in self.browser.get_log("browser") if e["level"] == "SEVERE"]
        self.assertEqual(errors, [])

    def test_without_its_form_description_the_page_shows_the_message_and_no_window(self):
        self.browser.get(self.server.url + "zhmi_noform.html")
        dialog = WebDriverWait(self.browser, 30).until(lambda b: b.find_elements(By.CSS_SELECTOR, "dialog[open]"))[0]
        self.assertEqual(dialog.find_element(By.CSS_SELECTOR, ".zhmi-error-text").text, NO_FORM)
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, ".zhmi-window"), [])
        console = " ".join(e["message"] for e in self.browser.get_log("browser"))
        self.assertIn(NO_FORM, console)
        dialog.find_element(By.CSS_SELECTOR, ".zhmi-error-ok").click()
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, "dialog"), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
