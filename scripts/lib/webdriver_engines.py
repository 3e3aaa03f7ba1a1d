"""The engines driven through WebDriver by Selenium (Debian's python3-selenium):
Chromium through chromedriver, WebKitGTK's MiniBrowser through WebKitWebDriver."""
import glob
import os
import shutil
import subprocess
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.options import ArgOptions
from selenium.webdriver.remote.remote_connection import RemoteConnection

from engines import KEYS, EngineError, Page, await_port, free_port
from limits import BROWSER_S


# Whether the tab's document has loaded.
LOADED = "return document.readyState === 'complete';"


def eager(options):
    """OPTIONS for a session whose commands wait for a document only until it
    is parsed: with the normal strategy, a script the page is fetching holds
    every command back, and open_parsed could not return before it comes.
    WebKitGTK's driver holds a script's run back even so, until the load."""
    options.page_load_strategy = "eager"
    return options


class WebDriverPage(Page):
    """A tab driven through WebDriver by Selenium (Debian's python3-selenium)."""

    def __init__(self, driver):
        self.driver = driver
        driver.set_script_timeout(BROWSER_S)
        driver.set_page_load_timeout(BROWSER_S)
        self.version = driver.capabilities.get("browserVersion", "")

    def open(self, url):
        self.driver.get(url)
        self.wait(LOADED, BROWSER_S)

    def open_parsed(self, url):
        self.driver.get(url)

    def run(self, body, *args):
        return self.driver.execute_script(body, *args)

    def leave(self):
        self.open("about:blank")

    def run_async(self, body, *args):
        return self.driver.execute_async_script(body, *args)

    def pointer(self, kind):
        return ActionBuilder(self.driver, mouse=PointerInput(kind, kind))

    def gesture(self, kind, css, dx=0, dy=0):
        x, y = self.centre(css)
        actions = self.pointer(kind)
        actions.pointer_action.move_to_location(x, y).pointer_down()
        if dx or dy:
            actions.pointer_action.move_to_location(x + dx, y + dy)
        actions.pointer_action.pointer_up()
        actions.perform()

    def press(self, key):
        ActionChains(self.driver).send_keys(KEYS[key]).perform()

    def named(self, css, name):
        return self.driver.find_element("css selector", css).accessible_name == name

    def screenshot(self, path):
        self.driver.save_screenshot(path)

    def quit(self):
        self.driver.quit()


class ChromiumPage(WebDriverPage):
    name = "chromium"
    features = ("touch", "console", "preload", "no_cache", "devtools", "parsed")

    def __init__(self, phone):
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        self.profile = tempfile.mkdtemp(prefix="zhmi-chromium.")
        for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run", "--window-size=1024,768",
                     "--user-data-dir=" + self.profile):
            options.add_argument(flag)
        if phone:
            options.add_experimental_option("mobileEmulation", {
                "deviceMetrics": {"width": phone[0], "height": phone[1], "pixelRatio": 3, "touch": True},
                "userAgent": "Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/130.0 Mobile Safari/537.36"})
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        super().__init__(webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=eager(options)))
        self.logged = []

    LEVELS = {"SEVERE": "error", "WARNING": "warn", "INFO": "info", "DEBUG": "debug"}

    def console(self):
        self.logged += [{"level": self.LEVELS.get(e["level"], e["level"].lower()), "text": e["message"]}
                        for e in self.driver.get_log("browser")]
        return self.logged

    def preload(self, script):
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": "(() => {%s})();" % script})

    def no_cache(self):
        self.driver.execute_cdp_cmd("Network.enable", {})
        self.driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})

    def devtools(self, method, **params):
        """The answer of Chromium's DevTools protocol to the command."""
        return self.driver.execute_cdp_cmd(method, params)

    def offline(self, gone):
        """DevTools' offline mode: the tab's network is gone, or back."""
        self.devtools("Network.enable")
        self.devtools("Network.emulateNetworkConditions", offline=gone, latency=0, downloadThroughput=-1,
                      uploadThroughput=-1)

    def quit(self):
        super().quit()
        shutil.rmtree(self.profile, ignore_errors=True)


# A page at a phone's size, in WebKitGTK, whose window cannot be made that
# narrow: the page in a frame of that size at the viewport's corner.
PHONE_FRAME = """
const done = arguments[arguments.length - 1];
document.body.style.margin = '0';
const frame = document.createElement('iframe');
Object.assign(frame.style, {border: '0', display: 'block', width: arguments[1] + 'px', height: arguments[2] + 'px'});
frame.onload = () => done(true);
frame.src = arguments[0];
document.body.append(frame);
"""


class WebKitPage(WebDriverPage):
    name = "webkit"
    # WebKitGTK's WebDriver delivers a touch pointer's actions as a mouse's.
    features = ()

    def __init__(self, phone):
        if not os.environ.get("DISPLAY"):
            raise EngineError("webkit: WebKitGTK needs an X server, and DISPLAY names none")
        browsers = glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser")
        if not browsers:
            raise EngineError("webkit: no MiniBrowser under /usr/lib/*/webkit2gtk-4.1 (package webkit2gtk-driver)")
        self.port = free_port()
        self.said = tempfile.TemporaryFile(mode="w+")
        self.service = subprocess.Popen(["/usr/bin/WebKitWebDriver", "--port=%d" % self.port],
                                        stdout=self.said, stderr=subprocess.STDOUT)
        await_port(self.port, "webkit: WebKitWebDriver")
        options = ArgOptions()
        options.set_capability("webkitgtk:browserOptions", {"binary": browsers[0], "args": ["--automation"]})
        # WebKitWebDriver waits for ever for a MiniBrowser that never comes up,
        # so every request to it has a limit.
        RemoteConnection.set_timeout(BROWSER_S)
        try:
            super().__init__(webdriver.Remote("http://127.0.0.1:%d" % self.port, options=options))
        except Exception as error:
            self.said.seek(0)
            said = " | ".join(self.said.read().splitlines()[-5:])
            self.stop()
            raise EngineError("webkit: no session within %s (%s); WebKitWebDriver and MiniBrowser said: %s"
                              % (BROWSER_S, type(error).__name__, said)) from None
        self.phone = phone
        if not phone:
            self.driver.set_window_rect(width=1024, height=768)

    def open(self, url):
        if not self.phone:
            super().open(url)
            return
        self.driver.switch_to.default_content()
        super().open("about:blank")
        self.run_async(PHONE_FRAME, url, *self.phone)
        self.driver.switch_to.frame(0)

    def console(self):
        return None

    def stop(self):
        self.service.kill()
        self.service.wait()
        self.said.close()

    def quit(self):
        try:
            super().quit()
        finally:
            self.stop()
