#!/usr/bin/python3
"""Measures the web page against its floor, bench/floor_web.html (the same
window written by hand), in Debian's headless Chromium and Firefox ESR, and
WebKitGTK where DISPLAY names an X server (through
scripts/lib/engines.py), and writes the report through
bench/report.py and its templates.

web_measure.py PAGE_DIR OUT.md [STARTUP_RUNS [CYCLE_RUNS]]: PAGE_DIR is the
page's folder (build/web/page), every file of which the page may load. Each
start-up is from about:blank, the cache off, and is either a first visit,
every file sent whole and no service worker served, or a return visit, the
page's service worker controlling the load (each load is checked, and the run
fails on one that is not). In each engine the loads of the two visits and
the floor's alternate, so that whatever else the machine does falls on all
alike. STARTUP_RUNS below 41 count as 41. Given a file of kept figures
(RUNS.json) in their place, writes their report.
"""
import gzip
import json
import os
import random
import shutil
import statistics
import sys
import tempfile

import engines
import report
from facts import CYCLE_TICKS, INTERVAL_MS
from devtools_listener import DevToolsListener
from limits import PAGE_S
from page_server import Handler, PageServer
from program_page import write_floor

HERE = os.path.dirname(os.path.abspath(__file__))

# WebKitGTK draws on the X server DISPLAY names, and is measured where there is one.
ENGINES = ("chromium", "firefox") + (("webkit",) if os.environ.get("DISPLAY") else ())
TICK_MS = INTERVAL_MS
SIZE_LIMIT = 30 * 1024
# The files a first visit on a screen of density 1 does not load: the title
# bar's icon for twice that density, and the manifest's icons drawn at a size,
# which the browser fetches when the page is installed. Chromium takes the
# drawing (zhmi.svg) for its tab and for its check that the page can be
# installed, and Firefox ESR for its tab: it is counted as loaded.
NOT_LOADED = ("zhmi-32.png", "zhmi-192.png", "zhmi-512.png")
# Two first paints a frame apart differ by a third of the floor's: a median
# of fewer start-ups than this moves by a frame from one run to the next.
MIN_STARTUPS = 41
FCP_LIMIT = 1.05
LCP_LIMIT = 1.05
VISITS = {"first": "First visit", "return": "Return visit"}
# Resamplings of the rounds for the interval of a median, and that interval's
# share of them.
RESAMPLINGS = 2000
INTERVAL = 0.95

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
}).observe(document, {subtree: true, childList: true, attributes: true, attributeFilter: ['hidden', 'id']});
"""

# The times of one start-up, in milliseconds from navigation: first and
# largest contentful paint, the end of each file's transfer, and the marks.
# The largest paint is read once the page has been still for a while.
STARTUP = """
const done = arguments[arguments.length - 1];
const times = {controlled: !!(navigator.serviceWorker && navigator.serviceWorker.controller)};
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
    ("html", "the page's html has arrived, the stand-in window in it"),
    ("fcp", "first contentful paint: the stand-in window with its caption and button"),
    ("zhmi.js", "the program's script has arrived, asked for once the browser reported the first paint"),
    ("zhmi.wasm", "the program's wasm has arrived, asked for by the script"),
    ("runtime", "the wasm is compiled and instantiated, the run time is ready"),
    ("shown", "main has created the form from its stream, its window made of the stand-in's elements"),
    ("lcp", "largest contentful paint, where the engine reports it"),
)

TITLES = {"chromium": "Chromium", "firefox": "Firefox ESR", "webkit": "WebKitGTK"}
# The program's page has shown the program's own window.
TAKEN_OVER = "return !document.getElementById('zhmi-standin');"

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


# Whether the page's service worker is active, whether or not it controls the
# page, within the seconds given.
KEPT = """
const done = arguments[arguments.length - 1];
navigator.serviceWorker.ready.then(() => done(true));
setTimeout(() => done(false), arguments[0] * 1000);
"""
CONTROLLED = "return !!navigator.serviceWorker.controller;"


def startup(page, url, listener=None):
    """One start-up from about:blank, a page of no origin, so that each load
    is a navigation from the same place to a renderer of its own. Where a
    listener traces the load, its paints are the trace's, to the microsecond,
    and the page's own readings are kept beside them."""
    page.open("about:blank")
    if listener:
        listener.trace()
    page.open(url)
    times = page.run_async(STARTUP)
    if listener:
        times.update({key + "_page": times[key] for key in ("fcp", "lcp") if key in times})
        times.update(listener.paints(url))
    return times


def checked(times, engine, visit, side):
    """The times of a load, which a service worker controlled if and only if
    it was the program's page on a return visit."""
    wanted = visit == "return" and side == "program"
    if times["controlled"] != wanted:
        raise engines.EngineError("%s: a load of the %s on the %s visit was %s by a service worker" % (
            engine, side, visit, "not controlled" if wanted else "controlled"))
    return times


def keep(page, url):
    """Opens the page, and again once its service worker keeps it, which then
    controls that load and every later one."""
    page.open(url)
    if not page.run_async(KEPT, PAGE_S):
        raise engines.EngineError("%s: the page's service worker was not active within %s" % (page.name, PAGE_S))
    page.open(url)
    if not page.run(CONTROLLED):
        raise engines.EngineError("%s: the page's service worker did not control its second load" % page.name)


def cycle(page, url):
    startup(page, url)
    page.wait(TAKEN_OVER, 60)
    clicked, times = page.run_async(CYCLE, CYCLE_TICKS + 1)
    intervals = [b - a for a, b in zip(times, times[1:])]
    ordered = sorted(intervals)
    return {"first": times[0] - clicked, "mean": statistics.mean(intervals), "median": statistics.median(intervals),
            "p99": ordered[int(0.99 * (len(ordered) - 1))], "cycle": times[-1] - times[0],
            "stalls": sum(1 for i in intervals if i > 1.5 * TICK_MS)}


HEAD = ("Figure", "Program", "Floor", "Ratio", "Target", "")


def row(name, program, floor, unit, fmt="%.1f", limit=None):
    """A row of an engine's table: the figure of each side, their ratio, and
    the target (its text, whether it is met) where there is one."""
    cells = [name, (fmt % program + " " + unit).strip(), (fmt % floor + " " + unit).strip(),
             "%.2f ×" % (program / floor) if floor else ""]
    return cells + ([limit[0], report.verdict(limit[1])] if limit else ["", ""])


def size_table(title, rows):
    return report.table((title, "Bytes", "gzip -9"), [(name, str(raw), str(packed_size)) for name, raw, packed_size in rows],
                        right=(1, 2))


def measure(engine, visits, startup_runs, cycle_runs):
    """The start-ups of the program's page and the floor's on each visit, and
    the first visit's cycles, in one engine, alternating, after one start-up
    of each that is not counted."""
    page = start_engine(engine)
    listener = DevToolsListener(page) if page.can("devtools") else None
    try:
        keep(page, visits["return"]["program"])
        loads = [(visit, side, url) for visit, urls in visits.items() for side, url in urls.items()]
        for visit, side, url in loads:
            checked(startup(page, url), engine, visit, side)
        starts = {visit: {side: [] for side in urls} for visit, urls in visits.items()}
        for _ in range(startup_runs):
            for visit, side, url in loads:
                starts[visit][side].append(checked(startup(page, url, listener), engine, visit, side))
        cycles = {side: [] for side in visits["first"]}
        for _ in range(cycle_runs):
            for side, url in visits["first"].items():
                cycles[side].append(cycle(page, url))
        return {"starts": starts, "cycles": cycles, "version": page.version}
    finally:
        if listener:
            listener.close()
        page.quit()


def floor_folder():
    """A folder holding the floor with the page's style and the program's caption and place written in."""
    folder = tempfile.mkdtemp(prefix="zhmi-floor.")
    write_floor(folder)
    return folder


def medians(runs, key):
    """The median of the key over the runs that have it, or None where none has."""
    values = [run[key] for run in runs if key in run]
    return statistics.median(values) if values else None


def resampled(rounds, statistic):
    """The INTERVAL of the statistic over RESAMPLINGS draws of the rounds, as
    (low, high); a draw picks each round's loads together, so that a ratio's
    two sides stay paired as they were measured."""
    draw = random.Random(0)
    estimates = sorted(statistic([draw.randrange(rounds) for _ in range(rounds)]) for _ in range(RESAMPLINGS))
    tail = int((1 - INTERVAL) / 2 * RESAMPLINGS)
    return estimates[tail], estimates[-1 - tail]


def median_of(values):
    return lambda picks: statistics.median(values[i] for i in picks)


def paint_row(name, program, floor, limit=None):
    """A row of a paint's medians over the rounds and their ratio, each with its interval."""
    rounds = len(program)
    ratio = statistics.median(program) / statistics.median(floor)
    low, high = resampled(rounds, lambda picks: median_of(program)(picks) / median_of(floor)(picks))
    cells = [name] + ["%.1f ms (%.1f–%.1f)" % (statistics.median(side), *resampled(rounds, median_of(side)))
                      for side in (program, floor)] + ["%.2f × (%.2f–%.2f)" % (ratio, low, high)]
    return cells + (["≤ %.2f ×" % limit, report.verdict(ratio <= limit)] if limit else ["", ""])


def series(runs, key):
    """The key's value in each run, or None where a run lacks it."""
    return [run[key] for run in runs] if all(key in run for run in runs) else None


def visit_rows(title, starts):
    def paint(key):
        return series(starts["program"], key), series(starts["floor"], key)

    rows = [paint_row(title + ": navigation to first contentful paint", *paint("fcp"), limit=FCP_LIMIT)]
    if paint("fcp_page")[0]:
        rows.append(paint_row(title + ": the same loads' first paint as the page reads it, to 4 ms",
                              *paint("fcp_page")))
    if paint("lcp")[0]:
        rows.append(paint_row(title + ": navigation to largest contentful paint", *paint("lcp"), limit=LCP_LIMIT))
        rows.append([title + ": loads whose largest contentful paint was their first"] +
                    ["%d of %d" % (sum(r["lcp"] == r["fcp"] for r in starts[side]), len(starts[side]))
                     for side in ("program", "floor")] + ["", "", ""])
    return rows


def step_time(runs, key):
    value = medians(runs, key)
    return "" if value is None else "%.1f ms" % value


def engine_section(name, result, cycle_runs):
    starts, cycles = result["starts"], result["cycles"]

    def median(side, key):
        return medians(cycles[side], key)

    rows = [r for visit, title in VISITS.items() for r in visit_rows(title, starts[visit])]
    rows += [
        row("Click to first tick (median of %d)" % cycle_runs, median("program", "first"), median("floor", "first"), "ms"),
        row("Tick interval mean (median of %d cycles)" % cycle_runs, median("program", "mean"), median("floor", "mean"),
            "ms", "%.3f"),
        row("Tick interval median", median("program", "median"), median("floor", "median"), "ms", "%.3f"),
        row("Tick interval p99", median("program", "p99"), median("floor", "p99"), "ms", "%.3f"),
        row("One whole cycle, %d intervals (nominal %.2f s)" % (CYCLE_TICKS, CYCLE_TICKS * TICK_MS / 1000),
            median("program", "cycle") / 1000, median("floor", "cycle") / 1000, "s", "%.4f"),
        row("Intervals over 75 ms in a cycle, each a stall of the machine (median)",
            median("program", "stalls"), median("floor", "stalls"), "", "%d"),
    ]
    steps = [[what] + [step_time(starts[visit]["program"], key) for visit in VISITS] for key, what in STEPS
             if medians(starts["first"]["program"], key) is not None]
    floor = starts["first"]["floor"]
    return report.render("web_engine.md", title="%s %s" % (TITLES[name], result["version"]),
                         figures=report.table(HEAD, rows, right=(1, 2, 3)),
                         floor_html="%.1f" % medians(floor, "html"), floor_fcp="%.1f" % medians(floor, "fcp"),
                         steps=report.table(("Step",) + tuple(VISITS.values()), steps, right=(1, 2)))


def size_section(page, files):
    program_size = (sum(r[1] for r in files), sum(r[2] for r in files))
    folder = floor_folder()
    with open(os.path.join(folder, "floor_web.html"), "rb") as f:
        floor_data = f.read()
    shutil.rmtree(folder)
    rows = [row("Transferred size, every file a first visit loads", program_size[0] / 1024, len(floor_data) / 1024,
                "KiB"),
            row("Transferred size, gzip -9", program_size[1] / 1024, packed(floor_data) / 1024, "KiB",
                limit=("≤ 30 KiB", program_size[1] <= SIZE_LIMIT))]
    not_loaded = [r for r in file_sizes(page) if r[0] in NOT_LOADED]
    packed_of = {r[0]: r[2] for r in files + not_loaded}
    dense_total = program_size[1] - packed_of["zhmi-16.png"] + packed_of["zhmi-32.png"]
    return report.render("web_size.md", figures=report.table(HEAD, rows, right=(1, 2, 3)),
                         files=size_table("File a first visit loads", files + [("total", *program_size)]),
                         not_loaded=size_table("File a first visit does not load", not_loaded),
                         dense_total="%.1f" % (dense_total / 1024),
                         sections=size_table("Section of zhmi.wasm (gzip of the section alone)",
                                             wasm_sections(os.path.join(page, "zhmi.wasm"))))


def run_all(page, startup_runs, cycle_runs):
    """Every engine's runs; their figures are also kept in a file of their
    own, so that a report that cannot be written loses no run."""
    floor = floor_folder()
    first, kept = PageServer(page, floor, handler=FirstVisitHandler), PageServer(page)
    load = [os.getloadavg()[0]]
    try:
        floor_url = first.url + "floor_web.html"
        visits = {"first": {"program": first.url + "zhmi.html", "floor": floor_url},
                  "return": {"program": kept.url + "zhmi.html", "floor": floor_url}}
        results = {"engines": {name: measure(name, visits, startup_runs, cycle_runs) for name in ENGINES}}
    finally:
        first.stop()
        kept.stop()
        shutil.rmtree(floor, ignore_errors=True)
    results["load"] = load + [os.getloadavg()[0]]
    with tempfile.NamedTemporaryFile("w", prefix="zhmi-web-measure.", suffix=".json", delete=False) as f:
        json.dump(results, f)
    print("web_measure.py: the runs' figures are kept in %s (web_measure.py %s OUT.md %s writes their report again)"
          % (f.name, page, f.name), file=sys.stderr)
    return results


def write_report(page, out, results):
    measured = results["engines"]
    startup_runs = len(next(iter(measured.values()))["starts"]["first"]["program"])
    cycle_runs = len(next(iter(measured.values()))["cycles"]["program"])
    first_visit = [r for r in file_sizes(page) if r[0] not in NOT_LOADED]
    parts = [report.render("performance_web.md", runs=startup_runs, interval="%g" % (INTERVAL * 100),
                           resamplings=RESAMPLINGS,
                           engines=", ".join(TITLES[name] for name in measured),
                           load="%.1f at the start and %.1f at the end" % tuple(results["load"]))]
    parts += [engine_section(name, measured[name], cycle_runs) for name in measured]
    parts += [report.render(name) for name in ("web_stalls.md", "web_first_frame.md", "web_harnesses.md")]
    parts += [size_section(page, first_visit), report.render("web_build_options.md")]
    text = "\n".join(parts)
    print(text)
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    page, out = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 3 and sys.argv[3].endswith(".json"):
        with open(sys.argv[3], encoding="utf-8") as f:
            results = json.load(f)
    else:
        startup_runs = max(MIN_STARTUPS, int(sys.argv[3]) if len(sys.argv) > 3 else 0)
        cycle_runs = int(sys.argv[4]) if len(sys.argv) > 4 else 1
        results = run_all(page, startup_runs, cycle_runs)
    write_report(page, out, results)


if __name__ == "__main__":
    main()
