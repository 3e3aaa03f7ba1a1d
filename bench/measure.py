#!/usr/bin/python3
"""Measures the program against its floor, side by side, and writes the report.

Called by bench/run.sh with two X displays already running; see that script
for the command. Runs on Debian's python3, for its psutil.
"""
import argparse
import contextlib
import os
import platform
import re
import shutil
import statistics
import subprocess
import tempfile
import threading
import time

import psutil

import report
import size_report
from facts import CAPTION, CYCLE_TICKS, HOME, INTERVAL_MS
from report import verdict

TICK_S = INTERVAL_MS / 1000
CYCLE_S = CYCLE_TICKS * TICK_S
ZHMI_TITLE = CAPTION
FLOOR_TITLE = "zhmi floor"


class Program:
    def __init__(self, name, command, title, icon=True):
        self.name, self.command, self.title, self.icon = name, command, title, icon


# The 32-bit exe's goal: at most 300 KiB.
X86_BYTES = 307_200


class WineBuild:
    """A Windows build's programs under Wine: the 64-bit build under the
    host's Wine, the 32-bit one under the Wine of the i386 root, each in the
    build tree's own prefix with a Wine server of the runner's own."""

    def __init__(self, source, arch, display, probe):
        self.tree = os.path.join(source, f"build/windows-{arch}")
        self.label, runner, boot = self.runner(source, arch)
        with open(os.path.join(source, "cmake/wine.env")) as settings:
            wine_env = ["env", f"WINEPREFIX={self.tree}/wine-prefix"] + [
                line.strip() for line in settings if line.strip() and not line.startswith("#")]
        self.wine = wine_env + runner + ["wine"]
        self.programs = (Program("zhmi.exe", self.wine + [os.path.join(self.tree, "zhmi.exe")], ZHMI_TITLE),
                         Program("floor_win32.exe", self.wine + [os.path.join(self.tree, "bench/floor_win32.exe")],
                                 FLOOR_TITLE))
        self.pacing = os.path.join(self.tree, "bench/pacing.exe")
        subprocess.run(["bash", boot, "--boot", self.tree], env=env_for(display), stdout=subprocess.DEVNULL)
        # A running wine server and one warm start keep Wine's first-start
        # set-up out of the figures.
        self.server = subprocess.Popen(wine_env + runner + ["wineserver", "-f", "-p"], env=env_for(display),
                                       stderr=subprocess.DEVNULL)
        for program in self.programs:
            startup(probe, program, display)

    def runner(self, source, arch):
        """The label, the command Wine runs under and the prefix's boot script."""
        if arch == "x64":
            return "Win32 64-bit under Wine", [], os.path.join(source, "cmake/wine-run.sh")
        root_script = os.path.join(source, "scripts/provision/i386-root.sh")
        mode = subprocess.run(["bash", root_script, "mode"], capture_output=True, text=True).stdout.strip()
        return (f"Win32 32-bit under Wine ({mode})", ["bash", root_script, "run", self.tree],
                os.path.join(source, "cmake/wine32-run.sh"))

    @staticmethod
    def found(source, arch):
        tree = os.path.join(source, f"build/windows-{arch}")
        files = [os.path.join(tree, "zhmi.exe"), os.path.join(tree, "bench/floor_win32.exe")]
        return all(map(os.path.exists, files)) and (arch == "x86" or shutil.which("wine"))

    def stop(self):
        self.server.terminate()
        self.server.wait()


def env_for(display):
    env = dict(os.environ, DISPLAY=display)
    env.setdefault("XDG_RUNTIME_DIR", tempfile.mkdtemp(prefix="zhmi-bench-"))
    return env


def run(command, display, **kwargs):
    return subprocess.run(command, env=env_for(display), check=True, capture_output=True, text=True, **kwargs)


# ---------------------------------------------------------------- process state

# psutil has neither the time on a CPU (schedstat) nor the peak resident
# size (VmHWM); those two are read from /proc.

def proc_file(*path):
    with open(os.path.join("/proc", *map(str, path))) as f:
        return f.read()


def oncpu_seconds(process):
    """Time on a CPU summed over the live threads, from schedstat (nanoseconds)."""
    total = 0
    for thread in process.threads():
        with contextlib.suppress(FileNotFoundError):
            total += int(proc_file(process.pid, "task", thread.id, "schedstat").split()[0])
    return total / 1e9


def wakeups(process):
    """Voluntary context switches of each live thread, by thread id and name:
    each is a sleep that something ended, so a process with no timer and no
    input adds none."""
    counts = {}
    for thread in process.threads():
        with contextlib.suppress(psutil.NoSuchProcess):
            # Linux serves a thread's own /proc/TID/status, which psutil reads as a process's.
            task = psutil.Process(thread.id)
            counts[(thread.id, task.name())] = task.num_ctx_switches().voluntary
    return counts


def peak_kib(process):
    return int(re.search(r"^VmHWM:\s+(\d+)", proc_file(process.pid, "status"), re.M).group(1))


def snapshot(process):
    """utime + stime of the whole process (USER_HZ resolution), its time on a CPU and its wake-ups."""
    times = process.cpu_times()
    return {"cpu": times.user + times.system, "oncpu": oncpu_seconds(process), "wakeups": wakeups(process)}


def delta(after, before):
    """Differences of the totals; a thread born in between counts from zero."""
    woken = {thread: n - before["wakeups"].get(thread, 0) for thread, n in after["wakeups"].items()}
    return {"cpu": after["cpu"] - before["cpu"], "oncpu": after["oncpu"] - before["oncpu"],
            "wakeups": sum(woken.values()), "woken": {f"{name}/{tid}": n for (tid, name), n in woken.items() if n}}


# ---------------------------------------------------------------- measurements

def startup(probe, program, display):
    """Milliseconds from exec to the mapped window and to the window's icon, or None for no icon."""
    watch = ["--icon"] if program.icon else []
    mapped, icon = (int(field) for field in run(["timeout", "60", probe] + watch + [program.title] + program.command,
                                                display).stdout.split()[:2])
    return mapped / 1000.0, icon / 1000.0 if icon >= 0 else None


ICON_AFTER_MAP_MS = 100


def startup_samples(programs, probe, display, runs):
    """{name: [(to map, to icon)]} of each program, alternating on one display,
    after a warm start of the first."""
    startup(probe, programs[0], display)
    samples = {program.name: [] for program in programs}
    for _ in range(runs):
        for program in dict.fromkeys(programs):
            samples[program.name].append(startup(probe, program, display))
    return samples


def startup_figures(figures, label, programs, probe, display, runs):
    """programs: the program, its floor without an icon, and the floor that carries an icon."""
    samples = startup_samples(programs, probe, display, runs)
    prog, floor, icon_floor = (samples[program.name] for program in programs)
    mapped = [statistics.median(m for m, _ in s) for s in (prog, floor, icon_floor)]
    figures.row(f"Start-up to mapped window, {label} (median of {runs})",
                f"{mapped[0]:.1f} ms", f"{mapped[1]:.1f} ms", f"{mapped[0] / mapped[1]:.2f} ×", "≤ 1.05 ×",
                verdict(mapped[0] <= 1.05 * mapped[1]))
    icon_figure(figures, label, prog, icon_floor, runs)
    if programs[2] is not programs[1]:
        figures.row(f"Start-up, {label}, against the floor given the program's window icon",
                    f"{mapped[0]:.1f} ms", f"{mapped[2]:.1f} ms", f"{mapped[0] / mapped[2]:.2f} ×", "(diagnostic)", "")
    figures.notes.append(f"Start-up samples, {label}, ms to map / to icon: " + "; ".join(
        f"{name} {sorted((round(m, 1), round(i, 1) if i is not None else None) for m, i in runs_of)}"
        for name, runs_of in samples.items()))


def icon_figure(figures, label, prog, icon_floor, runs):
    goal = f"≤ {ICON_AFTER_MAP_MS} ms after the map"
    iconless = sum(icon is None for _, icon in prog)
    if iconless:
        figures.row(f"Start-up to icon present, {label}", "no icon", "", "", goal,
                    f"**not met** ({iconless} of {runs} runs had no icon)")
        return
    icons = [statistics.median(i for _, i in s if i is not None) for s in (prog, icon_floor)]
    lags = [icon - m for m, icon in prog]
    figures.row(f"Start-up to icon present (_NET_WM_ICON), {label} (median of {runs})",
                f"{icons[0]:.1f} ms", f"{icons[1]:.1f} ms", f"{icons[0] / icons[1]:.2f} ×", goal,
                verdict(max(lags) <= ICON_AFTER_MAP_MS) +
                f" (median {statistics.median(lags):.1f} ms after the map, worst {max(lags):.1f} ms)")


def click(window, display):
    """Clicks the middle of the button at home."""
    left, top, side = HOME
    run(["xdotool", "mousemove", "--window", window, str(left + side // 2), str(top + side // 2), "click", "1"], display)


@contextlib.contextmanager
def started(program, display):
    """Starts the program and yields its process (psutil's) and its window,
    once shown; ends it after."""
    child = subprocess.Popen(program.command, env=env_for(display),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = run(["timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--name", program.title],
                     display).stdout.split()[0]
        yield psutil.Process(child.pid), window
    finally:
        child.kill()
        child.wait()


def cycle_run(program, display, result):
    """Animates one whole cycle, stops, then idles as long; measures both."""
    with started(program, display) as (process, window):
        time.sleep(1.0)
        before = snapshot(process)
        click(window, display)
        time.sleep(CYCLE_S)
        animated = snapshot(process)
        click(window, display)
        time.sleep(1.0)
        quiet = snapshot(process)
        time.sleep(CYCLE_S)
        idle = snapshot(process)
        result.update(animate=delta(animated, before), idle=delta(idle, quiet), peak=peak_kib(process))


def wine_peak_run(program, display, result):
    """Peak memory of a Wine program, after a click and 5 s of animation."""
    with started(program, display) as (process, window):
        click(window, display)
        time.sleep(5.0)
        result.update(peak=peak_kib(process))


def pacing_run(command, display, result):
    # One retry: a Wine test elsewhere that stops the shared prefix's server
    # ends whatever Wine program is running at that moment.
    try:
        out = run(["timeout", "120"] + command, display).stdout
    except subprocess.CalledProcessError:
        out = run(["timeout", "120"] + command, display).stdout
    ticks = [int(line) for line in out.split()]  # split() also drops Wine's carriage returns
    intervals = [(b - a) / 1e6 for a, b in zip(ticks, ticks[1:])]
    result.update(mean=statistics.fmean(intervals), median=statistics.median(intervals),
                  p99=sorted(intervals)[int(0.99 * (len(intervals) - 1))],
                  cycle=(ticks[CYCLE_TICKS] - ticks[0]) / 1e9)


def side_by_side(work, pairs):
    """Runs each (target, args) at once in its own thread, each on its own display."""
    results = [{} for _ in pairs]
    workers = [threading.Thread(target=work, args=args + (result,)) for args, result in zip(pairs, results)]
    for worker in workers:
        worker.start()
    for worker in workers:
        worker.join()
    return results


def pacing(figures, label, program, floor, displays, runs):
    ticks = str(CYCLE_TICKS + 1)
    paced = [side_by_side(pacing_run, [(program + [ticks], displays[0]), (floor + ["--pace", ticks], displays[1])])
             for _ in range(runs)]
    prog_runs, floor_runs = [p[0] for p in paced], [p[1] for p in paced]
    for stat in ("mean", "median", "p99"):
        p, f = median_of(prog_runs, stat), median_of(floor_runs, stat)
        figures.row(f"Tick interval {stat}, {label} (median of {runs} cycles)", f"{p:.3f} ms", f"{f:.3f} ms",
                    f"{p / f:.3f} ×", "", "")
    p, f = median_of(prog_runs, "cycle"), median_of(floor_runs, "cycle")
    worst = max(abs(r["cycle"] - CYCLE_S) for r in prog_runs) / CYCLE_S * 100
    figures.row(f"One whole cycle ({CYCLE_TICKS} intervals), {label} (median of {runs})", f"{p:.4f} s", f"{f:.4f} s",
                f"{p / f:.4f} ×", f"within 0.2 % of {CYCLE_S} s",
                verdict(abs(p - CYCLE_S) <= 0.002 * CYCLE_S) +
                f" (median off by {abs(p - CYCLE_S) / CYCLE_S * 100:.3f} %, worst run {worst:.3f} %)")
    figures.notes.append(f"Cycle lengths, {label}, s: program " + ", ".join(f"{r['cycle']:.4f}" for r in prog_runs) +
                 "; floor " + ", ".join(f"{r['cycle']:.4f}" for r in floor_runs))


def stripped_kib(path, strip):
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "exe")
        subprocess.run([strip, "--strip-all", "-o", copy, path], check=True)
        return os.path.getsize(copy) / 1024


# ---------------------------------------------------------------- the report

def machine(build):
    cpu = re.search(r"^model name\s*:\s*(.*)$", proc_file("cpuinfo"), re.M)
    cache = open(os.path.join(build, "CMakeCache.txt")).read()
    compiler = re.search(r"^CMAKE_CXX_COMPILER:\w+=(.*)$", cache, re.M).group(1)
    qt = subprocess.run(["qtpaths6", "--qt-version"], capture_output=True, text=True).stdout.strip()
    return {
        "CPUs (nproc)": str(os.cpu_count()),
        "CPU model": cpu.group(1) if cpu else "unknown",
        "Kernel": platform.release(),
        "Qt": qt or "unknown",
        "Compiler": subprocess.run([compiler, "--version"], capture_output=True, text=True).stdout.splitlines()[0],
        "Build type": re.search(r"^CMAKE_BUILD_TYPE:\w+=(.*)$", cache, re.M).group(1),
    }


def median_of(runs, *path):
    values = []
    for r in runs:
        for key in path:
            r = r[key]
        values.append(r)
    return statistics.median(values)


class Report:
    """The figures' rows, the report's further sections and the raw samples' notes."""
    HEAD = ("Figure", "Program", "Floor", "Ratio", "Goal", "Status")

    def __init__(self):
        self.rows, self.sections, self.notes = [], [], []

    def row(self, figure, program, floor, ratio, goal, status):
        self.rows.append((figure, program, floor, ratio, goal, status))

    def table(self):
        return report.table(self.HEAD, self.rows)


class Bench:
    """What a run measures: the Linux build's programs, the Windows builds
    found, the displays and the number of runs."""

    def __init__(self, args):
        self.source = args.source
        self.build = os.path.join(self.source, "build/linux")
        self.bench = os.path.join(self.build, "bench")
        self.displays = tuple(args.displays.split(","))
        self.probe = os.path.join(self.bench, "startup_probe")
        self.startup_runs, self.cycle_runs = args.startup_runs, args.cycle_runs
        floor = os.path.join(self.bench, "floor_qt")
        self.linux = (Program("zhmi", [os.path.join(self.build, "zhmi")], ZHMI_TITLE),
                      Program("floor_qt", [floor], FLOOR_TITLE, icon=False),
                      Program("floor_qt --window-icon", [floor, "--window-icon",
                                                         os.path.join(self.source, "resources/MAINICON.ico")],
                              FLOOR_TITLE))
        self.wines = {arch: WineBuild(self.source, arch, self.displays[0], self.probe)
                      if WineBuild.found(self.source, arch) else None for arch in ("x64", "x86")}

    def found_wines(self):
        return [wine for wine in self.wines.values() if wine]


def arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--displays", required=True, help="two X displays, comma-separated")
    parser.add_argument("--startup-runs", type=int, default=9)
    parser.add_argument("--cycle-runs", type=int, default=3)
    parser.add_argument("--command", required=True, help="how the run was started, for the report")
    parser.add_argument("--out", required=True)
    parser.add_argument("--startup-only", action="store_true", help="measure start-up, print it, write nothing")
    return parser.parse_args()


def startups(bench, figures):
    """Start-up, alternating program and floors on one display. Under Wine the
    floor given an icon is the plain floor, which Wine gives its default icon."""
    for arch, wine in bench.wines.items():
        if not wine:
            figures.row(f"Win32 under Wine, build/windows-{arch}", "not measured", "", "", "",
                        f"not measured: no build/windows-{arch} with bench/floor_win32.exe")
    pairs = [("Qt", bench.linux)] + [(wine.label, wine.programs + wine.programs[1:]) for wine in bench.found_wines()]
    for label, programs in pairs:
        startup_figures(figures, label, programs, bench.probe, bench.displays[0], bench.startup_runs)


def cycle_figures(bench, figures):
    """CPU, idle wake-ups and peak memory: program and floor at once, each on
    its own display. Returns the runs, whose peaks are reported with the sizes."""
    cycles = [side_by_side(cycle_run, [(bench.linux[0], bench.displays[0]), (bench.linux[1], bench.displays[1])])
              for _ in range(bench.cycle_runs)]
    runs = bench.cycle_runs
    prog_runs, floor_runs = [c[0] for c in cycles], [c[1] for c in cycles]
    for what, key in (("CPU over one animated cycle, utime+stime", "cpu"),
                      ("CPU over one animated cycle, on-CPU time (schedstat)", "oncpu")):
        p, f = median_of(prog_runs, "animate", key) * 1000, median_of(floor_runs, "animate", key) * 1000
        figures.row(f"{what} (median of {runs})", f"{p:.1f} ms", f"{f:.1f} ms",
                    f"{p / f:.2f} ×", "≤ 1.2 ×", verdict(p <= 1.2 * f))
    p, f = median_of(prog_runs, "animate", "wakeups"), median_of(floor_runs, "animate", "wakeups")
    figures.row("Wake-ups over one animated cycle (voluntary context switches, all threads)",
                f"{p:.0f}", f"{f:.0f}", f"{p / f:.2f} ×", f"≥ {CYCLE_TICKS} (one per tick)", verdict(p >= CYCLE_TICKS))
    p, f = median_of(prog_runs, "idle", "cpu") * 1000, median_of(floor_runs, "idle", "cpu") * 1000
    figures.row(f"CPU over {CYCLE_S} s idle after a stop, utime+stime", f"{p:.1f} ms", f"{f:.1f} ms", "", "≈ 0",
                verdict(p <= 10))
    worst, worst_floor = (max(r["idle"]["wakeups"] for r in side) for side in (prog_runs, floor_runs))
    figures.row(f"Wake-ups over {CYCLE_S} s idle after a stop (worst of {runs})",
                f"{worst}", f"{worst_floor}", "", "0", verdict(worst == 0))
    for label, side in (("program", prog_runs), ("floor", floor_runs)):
        figures.notes.append(f"Cycle runs, {label}: " + "; ".join(map(cycle_note, side)))
    return cycles


def cycle_note(r):
    return (f"animate {r['animate']['cpu'] * 1000:.0f} ms / {r['animate']['oncpu'] * 1000:.1f} ms on-CPU / "
            f"{r['animate']['wakeups']} wake-ups, idle {r['idle']['cpu'] * 1000:.0f} ms / {r['idle']['wakeups']} "
            f"wake-ups {r['idle']['woken'] or ''}, VmHWM {r['peak']} KiB")


def pacings(bench, figures):
    """Pacing: the real form and widget set, and the floor, at once."""
    pacing(figures, "Qt", [os.path.join(bench.bench, "pacing")], [os.path.join(bench.bench, "floor_qt")],
           bench.displays, bench.cycle_runs)
    for arch, wine in bench.wines.items():
        if wine and os.path.exists(wine.pacing):
            pacing(figures, wine.label, wine.wine + [wine.pacing], wine.programs[1].command,
                   bench.displays, bench.cycle_runs)
        else:
            figures.row(f"Tick pacing and cycle, build/windows-{arch} under Wine", "not measured", "", "",
                        f"within 0.2 % of {CYCLE_S} s", f"not measured: no build/windows-{arch}/bench/pacing.exe")


def sizes(bench, figures):
    size = stripped_kib(os.path.join(bench.build, "zhmi"), "strip")
    floor_size = stripped_kib(os.path.join(bench.bench, "floor_qt"), "strip")
    figures.row("Stripped size, build/linux/zhmi", f"{size:.1f} KiB", f"{floor_size:.1f} KiB",
                f"{size / floor_size:.2f} ×", "", "")
    for arch, strip in (("x86", "i686-w64-mingw32-strip"), ("x64", "x86_64-w64-mingw32-strip")):
        exe_size(figures, os.path.join(bench.source, f"build/windows-{arch}"), arch, strip)
    figures.sections.append(size_section(bench.source))


def exe_size(figures, tree, arch, strip):
    exe, floor_exe = os.path.join(tree, "zhmi.exe"), os.path.join(tree, "bench/floor_win32.exe")
    figure = f"Stripped size, build/windows-{arch}/zhmi.exe"
    goal = f"≤ {X86_BYTES:,} bytes" if arch == "x86" else ""
    if not os.path.exists(exe):
        figures.row(figure, "not measured", "", "", goal, f"not measured: no build/windows-{arch}")
        return
    kib = stripped_kib(exe, strip)
    floor_kib = stripped_kib(floor_exe, strip) if os.path.exists(floor_exe) else None
    figures.row(figure, f"{kib:.1f} KiB", f"{floor_kib:.1f} KiB" if floor_kib else "",
                f"{kib / floor_kib:.2f} ×" if floor_kib else "",
                goal, verdict(os.path.getsize(exe) <= X86_BYTES) if goal else "")


def peaks(bench, figures, cycles):
    p, f = median_of(cycles, 0, "peak"), median_of(cycles, 1, "peak")
    figures.row(f"Peak memory (VmHWM after a cycle and the idle time, median of {bench.cycle_runs})",
                f"{p / 1024:.1f} MiB", f"{f / 1024:.1f} MiB", f"{p / f:.2f} ×", "≤ 1.1 ×", verdict(p <= 1.1 * f))
    for wine in bench.found_wines():
        runs = [side_by_side(wine_peak_run, [(wine.programs[0], bench.displays[0]),
                                             (wine.programs[1], bench.displays[1])])
                for _ in range(bench.cycle_runs)]
        p, f = median_of(runs, 0, "peak"), median_of(runs, 1, "peak")
        figures.row(f"Peak memory, {wine.label} (VmHWM after a click and 5 s, median of {bench.cycle_runs})",
                    f"{p / 1024:.1f} MiB", f"{f / 1024:.1f} MiB", f"{p / f:.2f} ×", "", "")


def per_tick_checks(bench, figures):
    """The checks the per-tick claims rest on."""
    for folder, exe, claim, count in (
            ("lib", "zhmi_tick_alloc_tests", "Heap allocations per tick after warm-up (3 whole cycles, headless)", "0"),
            ("widgetset/qt", "zhmi_tick_paint_checks", "Paint events on the QPushButton per tick (Qt, Xvfb)", "1")):
        outcome = subprocess.run([os.path.join(bench.build, "tests", folder, exe)], env=env_for(bench.displays[0]),
                                 capture_output=True, text=True)
        passed = outcome.returncode == 0
        figures.row(claim, count, "", "", count,
                    verdict(passed) + f" (tests/{folder}/{exe}: {'passed' if passed else 'FAILED'})")


def main():
    args = arguments()
    figures = Report()
    print("start-up ...", flush=True)
    bench = Bench(args)
    startups(bench, figures)
    if args.startup_only:
        print(figures.table())
        print("\n".join(figures.notes))
        return
    print("cpu over whole cycles ...", flush=True)
    cycles = cycle_figures(bench, figures)
    print("pacing ...", flush=True)
    pacings(bench, figures)
    sizes(bench, figures)
    peaks(bench, figures, cycles)
    per_tick_checks(bench, figures)
    for wine in bench.found_wines():
        wine.stop()
    write(args, figures, machine(bench.build))


def size_section(source):
    """The Markdown section that says what each part of each Windows exe costs,
    from the exe and the link map beside it."""
    columns = []
    for arch in ("x86", "x64"):
        exe, link_map = (os.path.join(source, f"build/windows-{arch}/zhmi.{ext}") for ext in ("exe", "map"))
        if os.path.exists(exe) and os.path.exists(link_map):
            columns.append((f"windows-{arch}", *size_report.attribute(exe, link_map)))
    if not columns:
        return report.render("windows_sizes_unmeasured.md")
    return report.render("windows_sizes.md", table=size_report.markdown_table(columns))


def write(args, figures, info):
    with open(args.out, "w") as out:
        out.write(report.render(
            "performance.md", cycle_ticks=CYCLE_TICKS, cycle_s=CYCLE_S, figures=figures.table(),
            sections="".join(section + "\n" for section in figures.sections),
            machine="\n".join(f"- {key}: {value}" for key, value in info.items()),
            measured=time.strftime('%Y-%m-%d %H:%M %Z'), command=args.command,
            samples="\n".join(f"- {n}" for n in figures.notes)))
    print(figures.table())
    for section in figures.sections:
        print("\n" + section)


if __name__ == "__main__":
    main()
