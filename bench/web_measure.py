#!/usr/bin/python3
"""Measures the web page against its floor, bench/floor_web.html, in Debian's
headless Chromium and Firefox ESR (through tests/widgetset/web/engines.py),
and writes the report.

web_measure.py PAGE_DIR OUT.md [STARTUP_RUNS [CYCLE_RUNS]]: PAGE_DIR is the
page's folder (build/web/page), every file of which the page may load. Both
pages are served by the page's own server on 127.0.0.1 with the browser's
cache off, so that each start-up transfers the whole page; in each engine the
runs of the two alternate, so that whatever else the machine does falls on
both alike.
"""
import gzip
import os
import shutil
import statistics
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts", "lib"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "widgetset", "web"))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
from program_page import write_floor  # noqa: E402
import engines  # noqa: E402
from devtools_listener import DevToolsListener  # noqa: E402
from page_server import Handler, PageServer  # noqa: E402

# WebKitGTK draws on the X server DISPLAY names, and is measured where there is one.
ENGINES = ("chromium", "firefox") + (("webkit",) if os.environ.get("DISPLAY") else ())
TICK_MS = 50
CYCLE_TICKS = 385
SIZE_LIMIT = 30 * 1024
# The manifest's icons, which the browser fetches when the page is installed, not on a visit.
INSTALL_ICONS = ("zhmi-192.png", "zhmi-512.png")
FCP_LIMIT = 1.05
LCP_LIMIT = 1.1

# Put into every document before its own scripts: marks the moment the
# program's run time is ready (its wasm compiled and instantiated, just before
# main) and the moment the program first shows a window of its own, in the
# place of the one the build wrote into the html.
MARKS = """
window.Module = {onRuntimeInitialized: function() { performance.mark('runtime'); }};
new MutationObserver(function(records, observer) {
  if (!document.querySelector('.zhmi-window:not([hidden]):not(#zhmi-standin)')) return;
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
if (PerformanceObserver.supportedEntryTypes.includes('largest-contentful-paint')) {
  new PerformanceObserver(list => {
    for (const entry of list.getEntries()) times.lcp = entry.startTime;
  }).observe({type: 'largest-contentful-paint', buffered: true});
}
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
const button = document.querySelector('.zhmi-window:not(#zhmi-standin) .zhmi-client button') ||
               document.querySelector('button');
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
    ("html", "the page's html has arrived, the stand-in window and the program's script in it"),
    ("fcp", "first contentful paint: the stand-in window with its caption and button"),
    ("zhmi.wasm", "the program's wasm has arrived (the html preloads it; the script instantiates it)"),
    ("runtime", "the wasm is compiled and instantiated, the run time is ready"),
    ("shown", "main has created the form from its stream and shown its window in the stand-in's place"),
    ("lcp", "largest contentful paint, where the engine reports it"),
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

TITLES = {"chromium": "Chromium", "firefox": "Firefox ESR", "webkit": "WebKitGTK"}

INTRO = """# Performance of the web page

Written by `bench/run.sh` through `bench/web_measure.py`: the page's folder `build/web/page`
against its floor `bench/floor_web.html`, the same button and cycle in a few lines of
JavaScript on `setInterval`, in Debian's headless Chromium and Firefox ESR (driven through
`tests/widgetset/web/engines.py`), served by the page's own server (`scripts/lib/page_server.py`)
on 127.0.0.1 with the browser's cache off, the runs of the two alternating in each engine.
Start-up is the first contentful paint from navigation, and the largest where the engine
reports it; the ticks are the times of the button's style changes after a click, seen by a
MutationObserver.

The floor's html holds its button, so it paints as soon as its html has arrived. So does the
program's: its build runs the program's web build under node (`widgetset/web/standin.js`),
on a small document of its own that keeps what the page's script does to it, and writes the
window main shows into the html, its bounds in the page's hashed style. The browser paints
that window with the html; when the program shows its own window, the page's script puts it
in the stand-in's place in the same task, and a click on the stand-in's button before then
is given to the program's button once main has returned. The program's window is new
content, so an engine that reports the largest contentful paint reports it at the program's
window, once the wasm has arrived and main has run; what is seen does not change then.
"""

AFTER_STALLS = """After a stall of a tick or more, both skip the due points passed rather than make them up,
so each such stall lengthens the cycle by about one interval; on a shared machine they
come from the other work on it, not from the page. The ratio of the first paints moves with
the machine's load from run to run, the floor's paint waiting on as little as a page can."""

# Where Chromium's first paint goes, from its trace: written by hand, since a
# trace's figures are of one load and slowed by the tracing itself.
CHROMIUM_TRACE = """## What Chromium's first paint waits on

Traced on 2026-12-17 through chromedriver's `perfLoggingPrefs`, one load of each page after
warming, Chromium 156 on two cores; the tracing slows every step, so the figures say where
the time goes rather than how long a load takes. Chromium gives each load a renderer of its
own, so every load starts with an empty font cache.

| Step before the first frame is drawn | Program | Floor |
|---|---|---|
| layout, with loading the fonts | 11 to 16 ms: three fonts and a search for one with ✕ (5.4 ms, one font, with `system-ui`) | 8.5 to 11 ms: one font |
| shaping the text | 3 to 6 ms: the caption, ✕ and the button | under 1 ms: the button |
| raster of what the frame shows | 6 to 8.5 ms: the window, its title bar and its shadow | 2 to 3 ms: the button |
| drawing the frame | 5.3 ms: the window lies across four of the page's tiles (1.2 to 3.1 ms as a layer of its own) | 1.3 ms |

Made a layer of its own (`will-change: transform`), the window is drawn from one tile and the
tiles around it are of one colour: in alternating runs that took about 4 ms off the page's
first paint in Chromium, in each of three rounds. The page does not do it: in WebKitGTK the
stand-in and the program's window then differed, by 41 pixels of the button, in three of six
runs of the first-paint test. What was tried and did not move the first paint beyond the
runs' spread: running the program's script only after the first paint (from a file of its
own, loaded by a few lines inlined in the html), leaving out the wasm's preload, the
platform's font (`system-ui`) for the page's, and taking out in turn the policy, the icon,
the shadow and ✕. The rest is the window's own: the floor paints a button, the program a
window with its title bar, and the stand-in must look as the program's window does.
"""

WASM_SECTIONS = {0: "custom", 1: "type", 2: "import", 3: "function", 4: "table", 5: "memory", 6: "global",
                 7: "export", 8: "start", 9: "element", 10: "code", 11: "data", 12: "data count", 13: "tag"}


def start_engine(name):
    page = engines.start(name)
    if page.can("preload"):
        page.preload(MARKS)
    if page.can("no_cache"):
        page.no_cache()
    return page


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


class FirstVisitHandler(Handler):
    """Serves every start-up as a first visit: each file whole, whatever copy
    the browser holds (the cache off, in an engine whose driver cannot turn
    it off too), and the page's service worker not at all, so that no
    start-up is answered from what it would keep."""
    withheld = ("zhmi-sw.js",)

    def answer(self, with_body):
        del self.headers["If-None-Match"]
        super().answer(with_body)


def startup(page, url, listener=None):
    """One start-up from about:blank, a page of no origin, so that each load
    is a navigation from the same place to a renderer of its own."""
    page.open("about:blank")
    if listener:
        listener.clear()
    page.open(url)
    times = page.run_async(STARTUP)
    if listener:
        times["fcp_devtools"] = listener.first_paint(url)
    return times


def cycle(page, url):
    startup(page, url)
    clicked, times = page.run_async(CYCLE, CYCLE_TICKS + 1)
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


def measure(engine, urls, startup_runs, cycle_runs):
    """The start-ups and cycles of the program's page and the floor's in one
    engine, alternating, after one start-up of each that is not counted."""
    page = start_engine(engine)
    listener = DevToolsListener(page) if page.can("devtools") else None
    try:
        for url in urls.values():
            startup(page, url)
        starts, cycles = {side: [] for side in urls}, {side: [] for side in urls}
        for _ in range(startup_runs):
            for side, url in urls.items():
                starts[side].append(startup(page, url, listener))
        for _ in range(cycle_runs):
            for side, url in urls.items():
                cycles[side].append(cycle(page, url))
        return {"starts": starts, "cycles": cycles, "version": page.version}
    finally:
        if listener:
            listener.close()
        page.quit()


def floor_folder():
    """A folder holding the floor with the program's caption written in."""
    folder = tempfile.mkdtemp(prefix="zhmi-floor.")
    write_floor(folder)
    return folder


def medians(runs, key):
    """The median of the key over the runs that have it, or None where none has."""
    values = [run[key] for run in runs if key in run]
    return statistics.median(values) if values else None


def engine_section(name, result, startup_runs, cycle_runs):
    starts, cycles = result["starts"], result["cycles"]

    def start(side, key):
        return medians(starts[side], key)

    def median(side, key):
        return medians(cycles[side], key)

    fcp = start("program", "fcp") / start("floor", "fcp")
    lcp = start("program", "lcp") / start("floor", "lcp") if start("program", "lcp") is not None else None
    lines = [
        "## %s %s" % (TITLES[name], result["version"]),
        "",
        "| Figure | Program | Floor | Ratio | Target | |",
        "|---|---|---|---|---|---|",
        row("Navigation to first contentful paint (median of %d)" % startup_runs, start("program", "fcp"),
            start("floor", "fcp"), "ms", limit=("≤ %.2f ×" % FCP_LIMIT, fcp <= FCP_LIMIT)),
    ]
    if start("program", "fcp_devtools") is not None:
        lines.append(row("The same loads' first contentful paint from the document's request, as DevTools notes it",
                         start("program", "fcp_devtools"), start("floor", "fcp_devtools"), "ms"))
    if lcp is not None:
        lines.append(row("Navigation to largest contentful paint (median of %d)" % startup_runs,
                         start("program", "lcp"), start("floor", "lcp"), "ms",
                         limit=("≤ %.2f ×" % LCP_LIMIT, lcp <= LCP_LIMIT)))
    lines += [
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
        "The steps of the program's start-up, medians in milliseconds from navigation; the floor's",
        "html arrived at %.1f ms and it painted at %.1f ms." % (start("floor", "html"), start("floor", "fcp")),
        "",
        "| Step | At |",
        "|---|---|",
    ]
    lines += ["| %s | %.1f ms |" % (what, start("program", key)) for key, what in STEPS
              if start("program", key) is not None]
    return lines + [""]


def size_section(page, files):
    program_size = (sum(r[1] for r in files), sum(r[2] for r in files))
    with open(os.path.join(HERE, "floor_web.html"), "rb") as f:
        floor_data = f.read()
    lines = [
        "## Size",
        "",
        "| Figure | Program | Floor | Ratio | Target | |",
        "|---|---|---|---|---|---|",
        row("Transferred size, every file a first visit loads", program_size[0] / 1024, len(floor_data) / 1024, "KiB"),
        row("Transferred size, gzip -9", program_size[1] / 1024, packed(floor_data) / 1024, "KiB",
            limit=("≤ 30 KiB", program_size[1] <= SIZE_LIMIT)),
        "",
    ]
    lines += size_table("File of the page", files + [("total", program_size[0], program_size[1])])
    lines += [""]
    lines += size_table("Section of zhmi.wasm (gzip of the section alone)",
                        wasm_sections(os.path.join(page, "zhmi.wasm")))
    return lines + [""]


def main():
    page, out = sys.argv[1], sys.argv[2]
    startup_runs = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    cycle_runs = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    floor = floor_folder()
    server = PageServer(page, floor, handler=FirstVisitHandler)
    try:
        urls = {"program": server.url + "zhmi.html", "floor": server.url + "floor_web.html"}
        results = {name: measure(name, urls, startup_runs, cycle_runs) for name in ENGINES}
    finally:
        server.stop()
        shutil.rmtree(floor, ignore_errors=True)
    lines = [INTRO]
    for name in ENGINES:
        lines += engine_section(name, results[name], startup_runs, cycle_runs)
    first_visit = [row for row in file_sizes(page) if row[0] not in INSTALL_ICONS]
    lines += [AFTER_STALLS, "", CHROMIUM_TRACE] + size_section(page, first_visit) + [BUILD_OPTIONS]
    report = "\n".join(lines)
    print(report)
    with open(out, "w") as f:
        f.write(report)


if __name__ == "__main__":
    main()
