"""One browser tab in any of the three engines the page's users have, from
Debian's packages, behind one interface for the web tests and the benchmark:

- Chromium, through chromedriver (WebDriver), with mobile emulation for a phone;
- Firefox ESR, over WebDriver BiDi, which it speaks itself (Debian has no
  geckodriver), with a small client of its own here;
- WebKitGTK's MiniBrowser, through WebKitWebDriver (WebDriver), on the X
  server that DISPLAY names.

    page = engines.start("firefox", phone=(390, 844))

Scripts are function bodies that read `arguments`, as in WebDriver; an async
one is given a callback as its last argument. A preloaded script is the body
of a function too, so its globals are set on `window` in every engine.
Every call fails within a limit of tests/support/limits.py, saying what it
waited for and which limit it hit.
"""
import socket
import sys
import time

from limits import BROWSER_S, CALL_S, HIT_S, PAGE_S, POLL_S

ENGINES = ("chromium", "firefox", "webkit")
KEYS = {"Space": "\ue00d", "Enter": "\ue007", "Tab": "\ue004"}


class EngineError(AssertionError):
    pass


# The centre of the first element a selector matches, in the viewport's
# pixels, once it has been scrolled into view as WebDriver's click does.
CENTRE = """
const element = document.querySelector(arguments[0]);
if (!element) return null;
element.scrollIntoView({block: 'nearest', inline: 'nearest'});
const r = element.getBoundingClientRect();
return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
"""

# Counts from now on the clicks that reach the first element the selector
# matches, in zhmiHits; one listener an element, however often it is asked.
HITS = """
const element = document.querySelector(arguments[0]);
window.zhmiHits = 0;
if (!element.zhmiCounted) element.addEventListener('click', () => zhmiHits++);
element.zhmiCounted = true;
"""
HIT = "return zhmiHits > 0;"


class Page:
    """What every engine's tab offers; each subclass drives one engine with
    open(url), which waits for the load event; open_parsed(url), which waits
    only until the document is parsed, not for a script it asks for as it
    loads; leave(), which leaves the page
    as a user who has done with it; run(body, *args) and
    run_async(body, *args); click(css), tap(css), drag(css, dx, dy, touch)
    and press(key), real input at the centre of the first element the
    selector matches, or to the focused one; click_moving(css, pointer), a
    click or tap that follows a moving element; named(css, name), whether
    the browser computes that accessible name for it; screenshot(path), of the viewport; console(), the messages so far as {"level", "text"}, or None
    where the engine gives none; preload(script) and no_cache(); quit()."""
    name = ""
    features = ()

    def can(self, feature):
        """Whether the engine can be driven so: "touch", "console", "preload", "no_cache", "devtools"
        (Chromium's protocol: devtools(method, **params) and offline(gone)), "parsed" (open_parsed)."""
        return feature in self.features

    def wait(self, body, limit, *args):
        """Runs the script until it returns something true, and returns that;
        fails at LIMIT, one of limits.py's."""
        deadline = time.monotonic() + limit
        while True:
            value = self.run(body, *args)
            if value:
                return value
            if time.monotonic() > deadline:
                raise EngineError("%s: waited %s for %r, which last gave %r" % (self.name, limit, body, value))
            time.sleep(POLL_S)

    def centre(self, css):
        point = self.run(CENTRE, css)
        if point is None:
            raise EngineError("%s: nothing on the page matches %r" % (self.name, css))
        return point

    # Each engine's gesture(pointer, css, dx, dy) presses a "mouse" or "touch"
    # pointer at the element's centre, moves it by (dx, dy) and releases it.
    def click(self, css):
        self.gesture("mouse", css)

    def tap(self, css):
        self.gesture("touch", css)

    def click_moving(self, css, pointer="mouse"):
        """A click (or, with "touch", a tap) on an element that may be moving,
        as a user's hand follows it: aimed again, three times at most, while
        none has reached it within HIT_S. Between the reading of its centre
        and the press, a tick may take it away from under the point."""
        self.run(HITS, css)
        for _ in range(3):
            self.gesture(pointer, css)
            try:
                self.wait(HIT, HIT_S)
                return
            except EngineError:
                pass
        raise EngineError("%s: three %ss at the centre of %r missed it" % (self.name, pointer, css))

    def drag(self, css, dx, dy, touch=False):
        self.gesture("touch" if touch else "mouse", css, dx, dy)

    def title(self):
        return self.run("return document.title;")


def skip_for_the_platform(where, what):
    """Names, in the test's output, a check the engine cannot be driven to
    make, and returns the reason as a test's skip gives it."""
    reason = "skipped for the platform: " + what
    print("%s: %s" % (where, reason), file=sys.stderr, flush=True)
    return reason


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def await_port(port, what):
    deadline = time.monotonic() + BROWSER_S
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=CALL_S).close()
            return
        except OSError:
            time.sleep(POLL_S)
    raise EngineError("%s did not listen on port %d within %s" % (what, port, BROWSER_S))


def start(engine, phone=None):
    """A tab of the engine, at the size of a phone's viewport (width, height) if given."""
    if engine == "firefox":
        from firefox_bidi import FirefoxPage as page
    elif engine in ("chromium", "webkit"):
        import webdriver_engines
        page = {"chromium": webdriver_engines.ChromiumPage, "webkit": webdriver_engines.WebKitPage}[engine]
    else:
        raise EngineError("no engine %r: the engines are %s" % (engine, ", ".join(ENGINES)))
    return page(phone)
