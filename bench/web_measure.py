#!/usr/bin/python3
"""Measures the web page against its floor, bench/floor_web.html, in Debian's
headless Chromium, and writes the report.

web_measure.py PAGE_DIR OUT.md [STARTUP_RUNS [CYCLE_RUNS]]: PAGE_DIR is the
page's folder (build/web/page), every file of which the page may load. Both
pages are served by the page's own server on 127.0.0.1 with the browser's
cache off, so that each start-up transfers the whole page; the runs of the
two alternate, so that whatever else the machine does falls on both alike.
"""
import gzip
import os
import shutil
import statistics
import struct
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts", "lib"))
from page_server import PageServer  # noqa: E402

TICK_MS = 50
CYCLE_TICKS = 385
SIZE_LIMIT = 30 * 1024
PAINT_LIMIT = 1.3

# Put into every document before its own scripts: marks the moment the
# program's run time is ready (its wasm compiled and instantiated, just before
# main) and the moment a window of the page is first shown.
MARKS = """
var Module = {onRuntimeInitialized: function() { performance.mark('runtime'); }};
new MutationObserver(function(records, observer) {
  if (!document.querySelector('.zhmi-window:not([hidden])')) return;
  performance.mark('shown');
  observer.disconnect();
}).observe(document, {subtree: true, childList: true, attributes: true, attributeFilter: ['hidden']});
"""

# The times of one start-up, in milliseconds from navigation: first and
# largest contentful paint, the end of each file's transfer, and the marks.
# The largest paint is read once the page has been still for a while.
STARTUP = """
const done = arguments[arguments.length - 1];
const times = {};
new PerformanceObserver(list => {
  for (const entry of list.getEntries()) times.lcp = entry.startTime;
}).observe({type: 'largest-contentful-paint', buffered: true});
new PerformanceObserver((list, observer) => {
  const entry = list.getEntriesByName('first-contentful-paint')[0];
  if (!entry) return;
  observer.disconnect();
  times.fcp = entry.startTime;
  setTimeout(() => {
    times.html = performance.getEntriesByType('navigation')[0].responseEnd;
    for (const r of performance.getEntriesByType('resource')) times[r.name.split('/').pop()] = r.responseEnd;
    for (const m of performance.getEntriesByType('mark')) times[m.name] = m.startTime;
    done(times);
  }, 700);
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

# The steps of a start-up, in order, as (key in the times, what happens before it).
STEPS = (
    ("html", "the page's html has arrived, the program's script inlined in it"),
    ("zhmi.wasm", "the program's wasm has arrived (the html preloads it; the script instantiates it)"),
    ("runtime", "the wasm is compiled and instantiated, the run time is ready"),
    ("shown", "main has created the form from its stream and shown its window"),
    ("fcp", "first contentful paint: the window with its caption and button"),
    ("lcp", "largest contentful paint"),
)

# How the build's options were chosen: each build of the page measured once
# with Debian's emcc 3.1.6 on 2026-12-16, the icon files apart.
BUILD_OPTIONS = """## How the web build's options were chosen

Each row is one build of the page (`cmake/toolchains/emscripten.cmake`), measured by the
gzip -9 size of its html, js and wasm, the icon files apart, with Debian's emcc 3.1.6
on 2026-12-16. Before, the wasm also held the desktop's whole `MAINICON.ico` (116,045
bytes, six images up to 256 pixels) for a 16-pixel title-bar image and the favicon;
the page now links `zhmi-16.png` and `zhmi-32.png` (`resources/hicolor`), and the
title bar takes the one of the screen's density.

| Build | html + js + wasm | gzip -9 | of it js | of it wasm |
|---|---|---|---|---|
| emscripten's JavaScript exceptions, dlmalloc, -Os (as before, without the icon) | 92,474 | 31,062 | 7,945 | 22,065 |
| WebAssembly's exceptions (`-fwasm-exceptions`) | 76,334 | 29,466 | 6,404 | 21,972 |
| and emmalloc (`-sMALLOC=emmalloc`) | 68,742 | 26,922 | 6,404 | 19,428 |
| and `-Oz` | 67,145 | 26,446 | 6,356 | 19,000 |
| and link-time optimisation (`-flto`): the build's options | 63,121 | 25,200 | 6,355 | 17,755 |
| JavaScript exceptions with emmalloc, `-Oz` and `-flto` | 73,277 | 26,085 | 7,893 | 17,102 |

WebAssembly's exceptions need no `invoke_*` wrapper in JavaScript around each call
that may throw, so they take 1.5 KiB off the script for 0.6 KiB more of wasm;
emmalloc is 2.5 KiB smaller than dlmalloc, and the program allocates little and
mostly at start-up.
"""

WASM_SECTIONS = {0: "custom", 1: "type", 2: "import", 3: "function", 4: "table", 5: "memory", 6: "global",
                 7: "export", 8: "start", 9: "element", 10: "code", 11: "data", 12: "data count", 13: "tag"}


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
    browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": MARKS})
    return browser


def packed(data):
    return len(gzip.compress(data, 9))


def file_sizes(folder):
    """(name, raw, gzip -9) for each file of the folder."""
    rows = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        rows.append((name, len(data), packed(data)))
    return rows


def uleb(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def wasm_sections(path):
    """(section, raw, gzip -9 of that section alone) for each section of the wasm file."""
    with open(path, "rb") as f:
        data = f.read()
    at, rows = 8, []
    while at < len(data):
        kind = data[at]
        size, body = uleb(data, at + 1)
        name = WASM_SECTIONS.get(kind, str(kind))
        if kind == 0:
            length, start = uleb(data, body)
            name = "custom: " + data[start:start + length].decode("utf-8", "replace")
        rows.append((name, body + size - at, packed(data[at:body + size])))
        at = body + size
    return rows


def startup(browser, url):
    browser.get(url)
    return browser.execute_async_script(STARTUP)


def cycle(browser, url):
    startup(browser, url)
    clicked, times = browser.execute_async_script(CYCLE, CYCLE_TICKS + 1)
    intervals = [b - a for a, b in zip(times, times[1:])]
    ordered = sorted(intervals)
    return {"first": times[0] - clicked, "mean": statistics.mean(intervals), "median": statistics.median(intervals),
            "p99": ordered[int(0.99 * (len(ordered) - 1))], "cycle": times[-1] - times[0],
            "stalls": sum(1 for i in intervals if i > 1.5 * TICK_MS)}


def row(name, program, floor, unit, fmt="%.1f", limit=None):
    ratio = "%.2f ×" % (program / floor) if floor else ""
    verdict = "| %s | %s " % (limit[0], "met" if limit[1] else "**not met**") if limit else "|  |  "
    return "| %s | %s %s | %s %s | %s %s|" % (name, fmt % program, unit, fmt % floor, unit, ratio, verdict)


def size_table(title, rows):
    lines = ["| %s | Bytes | gzip -9 |" % title, "|---|---|---|"]
    lines += ["| %s | %d | %d |" % r for r in rows]
    return lines


def measure(page, floor_dir, startup_runs, cycle_runs):
    server = PageServer(page, floor_dir)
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
        cycles = {"program": [], "floor": []}
        for _ in range(cycle_runs):
            cycles["program"].append(cycle(browser, program_url))
            cycles["floor"].append(cycle(browser, floor_url))
        version = browser.capabilities.get("browserVersion", "")
    finally:
        browser.quit()
        server.stop()
        shutil.rmtree(profile, ignore_errors=True)
    return starts, cycles, version


def main():
    page, out = sys.argv[1], sys.argv[2]
    startup_runs = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    cycle_runs = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    files = file_sizes(page)
    program_size = (sum(r[1] for r in files), sum(r[2] for r in files))
    with open(os.path.join(HERE, "floor_web.html"), "rb") as f:
        floor_data = f.read()
    floor_size = (len(floor_data), packed(floor_data))
    starts, cycles, version = measure(page, HERE, startup_runs, cycle_runs)

    def start(side, key):
        return statistics.median(s[key] for s in starts[side])

    def median(side, key):
        return statistics.median(c[key] for c in cycles[side])

    fcp, lcp = (start("program", k) / start("floor", k) for k in ("fcp", "lcp"))
    lines = [
        "# Performance of the web page",
        "",
        "Written by `bench/run.sh` through `bench/web_measure.py`: the page's folder `build/web/page`",
        "against its floor `bench/floor_web.html`, the same button and cycle in a few lines of",
        "JavaScript on `setInterval`, both in Debian's headless Chromium %s, served by the page's own" % version,
        "server (`scripts/lib/page_server.py`) on 127.0.0.1 with the browser's cache off, the runs of the two",
        "alternating. Start-up is the first and the largest contentful paint from navigation; the ticks",
        "are the times of the button's style changes after a click, seen by a MutationObserver.",
        "",
        "| Figure | Program | Floor | Ratio | Target | |",
        "|---|---|---|---|---|---|",
        row("Transferred size, every file of the page", program_size[0] / 1024, floor_size[0] / 1024, "KiB"),
        row("Transferred size, gzip -9", program_size[1] / 1024, floor_size[1] / 1024, "KiB",
            limit=("≤ 30 KiB", program_size[1] <= SIZE_LIMIT)),
        row("Navigation to first contentful paint (median of %d)" % startup_runs, start("program", "fcp"),
            start("floor", "fcp"), "ms", limit=("≤ %.1f ×" % PAINT_LIMIT, fcp <= PAINT_LIMIT)),
        row("Navigation to largest contentful paint (median of %d)" % startup_runs, start("program", "lcp"),
            start("floor", "lcp"), "ms", limit=("≤ %.1f ×" % PAINT_LIMIT, lcp <= PAINT_LIMIT)),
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
        "## What sits between navigation and the first paint",
        "",
        "The medians of the same start-ups, in milliseconds from navigation. The floor's html holds",
        "its button, so it paints as soon as its html has arrived (%.1f ms, first paint at %.1f ms)."
        % (start("floor", "html"), start("floor", "fcp")),
        "The program's window is made by the program from its form, so its first paint waits for",
        "everything the program needs to run:",
        "",
        "| Step | At | After the step before |",
        "|---|---|---|",
    ]
    before = 0.0
    for key, what in STEPS:
        at = start("program", key)
        lines.append("| %s | %.1f ms | %+.1f ms |" % (what, at, at - before))
        before = at
    lines += [
        "",
        "From the window shown to its first paint the browser lays out, paints and presents a",
        "frame, as it does for the floor once its html has arrived. What the program adds before",
        "that is the transfer of its wasm, which the html's preload starts as soon as its head is",
        "parsed, the wasm's compilation and instantiation, and main reading the form's stream and",
        "making the window; the figures are medians of each step on its own, so they need not add up.",
        "On a machine shared with other work the ratio of the first paints moves with its load from",
        "run to run, since the program's paint waits on more of the machine than the floor's.",
        "",
        "## Size by part",
        "",
    ]
    lines += size_table("File of the page", files + [("total", program_size[0], program_size[1])])
    lines += [""]
    lines += size_table("Section of zhmi.wasm (gzip of the section alone)",
                        wasm_sections(os.path.join(page, "zhmi.wasm")))
    lines += ["", BUILD_OPTIONS]
    report = "\n".join(lines)
    print(report)
    with open(out, "w") as f:
        f.write(report)


if __name__ == "__main__":
    main()
