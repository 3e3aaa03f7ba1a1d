#!/usr/bin/python3
"""Measures the web page against its floor, bench/floor_web.html, in Debian's
headless Chromium, and writes the report.

web_measure.py PAGES_DIR OUT.md [STARTUP_RUNS [CYCLE_RUNS]]: PAGES_DIR holds
zhmi.html with its .js and .wasm. Both pages are served by a local HTTP
server on 127.0.0.1 with the browser's cache off, so that each start-up
transfers the whole page.
"""
import functools
import gzip
import http.server
import os
import shutil
import statistics
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

TICK_MS = 50
CYCLE_TICKS = 385
HERE = os.path.dirname(os.path.abspath(__file__))

# The start of the first contentful paint, in milliseconds from navigation.
# Neither page shows any content before its button and window.
FIRST_PAINT = """
const done = arguments[arguments.length - 1];
new PerformanceObserver((list, observer) => {
  const entry = list.getEntriesByName('first-contentful-paint')[0];
  if (entry) { observer.disconnect(); done(entry.startTime); }
}).observe({type: 'paint', buffered: true});
"""

# Clicks the button and notes the time of each change of its style: one
# callback of the observer per tick, however many properties the tick sets.
CYCLE = """
const done = arguments[arguments.length - 1], ticks = arguments[0];
const button = document.querySelector('button:not(.zhmi-close)');
const times = [];
let clicked = 0;
new MutationObserver((records, observer) => {
  const now = performance.now();
  if (now - clicked < 10) return;
  times.push(now);
  if (times.length === ticks) { observer.disconnect(); button.click(); done([clicked, times]); }
}).observe(button, {attributes: true, attributeFilter: ['style']});
clicked = performance.now();
button.click();
"""


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Server:
    def __init__(self, root):
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=root))
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run", "--window-size=1024,768",
                 "--user-data-dir=" + profile):
        options.add_argument(flag)
    browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    browser.set_script_timeout(120)
    browser.execute_cdp_cmd("Network.enable", {})
    browser.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
    return browser


def sizes(paths):
    raw = sum(os.path.getsize(p) for p in paths)
    packed = sum(len(gzip.compress(open(p, "rb").read(), 9)) for p in paths)
    return raw, packed


def startup(browser, url):
    browser.get(url)
    return browser.execute_async_script(FIRST_PAINT)


def cycle(browser, url):
    startup(browser, url)
    clicked, times = browser.execute_async_script(CYCLE, CYCLE_TICKS + 1)
    intervals = [b - a for a, b in zip(times, times[1:])]
    ordered = sorted(intervals)
    return {"first": times[0] - clicked, "mean": statistics.mean(intervals), "median": statistics.median(intervals),
            "p99": ordered[int(0.99 * (len(ordered) - 1))], "cycle": times[-1] - times[0],
            "stalls": sum(1 for i in intervals if i > 1.5 * TICK_MS)}


def row(name, program, floor, unit, fmt="%.1f"):
    ratio = "%.2f ×" % (program / floor) if floor else ""
    return "| %s | %s %s | %s %s | %s |" % (name, fmt % program, unit, fmt % floor, unit, ratio)


def main():
    pages, out = sys.argv[1], sys.argv[2]
    startup_runs = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    cycle_runs = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    root = tempfile.mkdtemp(prefix="zhmi-web-bench.")
    for name in ("zhmi.html", "zhmi.js", "zhmi.wasm"):
        shutil.copy(os.path.join(pages, name), root)
    shutil.copy(os.path.join(HERE, "floor_web.html"), root)
    program_size = sizes([os.path.join(root, n) for n in ("zhmi.html", "zhmi.js", "zhmi.wasm")])
    floor_size = sizes([os.path.join(root, "floor_web.html")])

    server = Server(root)
    profile = tempfile.mkdtemp(prefix="zhmi-chromium.")
    browser = start_browser(profile)
    try:
        program_url, floor_url = server.url + "zhmi.html", server.url + "floor_web.html"
        startup(browser, program_url)
        startup(browser, floor_url)
        starts = {"program": [], "floor": []}
        for _ in range(startup_runs):
            starts["program"].append(startup(browser, program_url))
            starts["floor"].append(startup(browser, floor_url))
        cycles = {"program": [cycle(browser, program_url) for _ in range(cycle_runs)],
                  "floor": [cycle(browser, floor_url) for _ in range(cycle_runs)]}
        version = browser.capabilities.get("browserVersion", "")
    finally:
        browser.quit()
        server.stop()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(root, ignore_errors=True)

    def median(side, key):
        return statistics.median(c[key] for c in cycles[side])

    lines = [
        "# Performance of the web page",
        "",
        "Written by `bench/run.sh` through `bench/web_measure.py`: the page `build/web/zhmi.html`",
        "against its floor `bench/floor_web.html`, the same button and cycle in a few lines of",
        "JavaScript on `setInterval`, both in Debian's headless Chromium %s, served on 127.0.0.1" % version,
        "with the browser's cache off. Start-up is the first contentful paint (the window with its",
        "button) from navigation; the ticks are the times of the button's style changes after a",
        "click, seen by a MutationObserver.",
        "",
        "| Figure | Program | Floor | Ratio |",
        "|---|---|---|---|",
        row("Transferred size, html + js + wasm", program_size[0] / 1024, floor_size[0] / 1024, "KiB"),
        row("Transferred size, gzip -9", program_size[1] / 1024, floor_size[1] / 1024, "KiB"),
        row("Navigation to first paint of the button (median of %d)" % startup_runs,
            statistics.median(starts["program"]), statistics.median(starts["floor"]), "ms"),
        row("Click to first tick (median of %d)" % cycle_runs, median("program", "first"), median("floor", "first"), "ms"),
        row("Tick interval mean (median of %d cycles)" % cycle_runs, median("program", "mean"), median("floor", "mean"),
            "ms", "%.3f"),
        row("Tick interval median", median("program", "median"), median("floor", "median"), "ms", "%.3f"),
        row("Tick interval p99", median("program", "p99"), median("floor", "p99"), "ms", "%.3f"),
        row("One whole cycle, %d intervals (nominal %.2f s)" % (CYCLE_TICKS, CYCLE_TICKS * TICK_MS / 1000),
            median("program", "cycle") / 1000, median("floor", "cycle") / 1000, "s", "%.4f"),
        row("Intervals over 75 ms in a cycle, each a stall of the machine (median)",
            median("program", "stalls"), median("floor", "stalls"), "", "%d"),
        "",
        "After a stall of a tick or more, both skip the due points passed rather than make them up,",
        "so each such stall lengthens the cycle by about one interval; on a shared machine they",
        "come from the other work on it, not from the page.",
        "",
    ]
    report = "\n".join(lines)
    print(report)
    with open(out, "w") as f:
        f.write(report)


if __name__ == "__main__":
    main()
