"""steps.py LOG_DIR [--list | STEP...] < PLAN: runs the steps of PLAN, each as
soon as the steps it comes after have passed and the cores it needs are free.

PLAN has a step a line, "NAME | NEEDS | AFTER | COMMAND". NEEDS is the number
of cores the step takes (none where it waits on the network or the disk), followed by "clock" where its tests drive real
windows, compositors or browsers against a clock; the other steps (builds,
roots) run niced, so that those tests come first. AFTER names the steps it
needs, separated by spaces, or "-"; names in brackets only order it after
those steps, where they run. COMMAND is run by bash from the current folder, with
ZHMI_JOBS, CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL set to its
cores. Blank lines and lines starting with # are left out.

The cores are those this process may run on, or ZHMI_CORES. The niced
steps share them among themselves, and the clock steps share one and a half
times as many: a clock step's tests mostly wait for what they drive to show
something, and take about half a core a slot (a suite of four slots took 1
to 1.3 cores, measured as its CPU time over its wall time), but they fail
when what they drive starves, which four suites at once on eight cores
did. So a clock step never waits for a build. A step is started only
while the running steps of its kind leave room for its cores, in the plan's order; one that needs more than there are takes them
all. Some steps load the machine beyond their cores (browsers, emulation,
a disk's writes), so a step is also held while the plan's own one-minute
load (its processes' threads running, ready or in a disk's wait, averaged
as the kernel does), what the steps begun within the last minute add,
which that average does not show yet, and what it adds would pass twice
the cores (a step adds its cores, a clock step half a core a slot),
unless nothing else runs; while one is held so, no step after it in the
plan starts. With
STEP... only those steps run, with the steps they need; --list lists the plan.

A step's output goes to LOG_DIR/NAME.log and is printed whole when it ends, so
that the output of steps that ran at once is not mixed. A step after one
that failed is not run. At the end a table gives each step's wall and CPU
time, then the highest and mean one-minute load, the machine's and the
plan's own, and the critical path; the
status is 1 if any step failed or was not run.
"""
import glob
import math
import os
import re
import signal
import subprocess
import sys
import threading
import time

LOAD_SAMPLE_SECONDS = 5
# The kernel's weight of its one-minute load's last value, sampled as often.
LOAD_DECAY = math.exp(-LOAD_SAMPLE_SECONDS / 60)
CLOCK_SLOTS_PER_CORE = 1.5
# The load a clock step's slot adds, measured.
CLOCK_SLOT_LOAD = 0.5
LOAD_PER_CORE = 2


class Step:
    def __init__(self, line):
        name, needs, after, command = (part.strip() for part in line.split("|", 3))
        self.name, self.command = name, command
        cores, *kind = needs.split()
        self.cores, self.clock = int(cores), kind == ["clock"]
        ordered = re.findall(r"\[([^]]*)\]", after)
        self.needs = [] if after == "-" else re.sub(r"\[[^]]*\]", " ", after).split()
        self.orders = " ".join(ordered).split()
        self.process = self.began = self.took = self.ready = None
        self.cpu = 0.0
        self.outcome = "waiting"


def read_plan(lines):
    steps = {}
    for line in lines:
        if line.strip() and not line.lstrip().startswith("#"):
            step = Step(line)
            if step.name in steps:
                sys.exit(f"steps.py: the plan names {step.name} twice")
            steps[step.name] = step
    for step in steps.values():
        for name in step.needs + step.orders:
            if name not in steps:
                sys.exit(f"steps.py: {step.name} comes after {name}, which the plan lacks")
    return steps


def chosen(steps, names):
    """The steps named and those they need, in the plan's order."""
    wanted, todo = set(), list(names)
    while todo:
        name = todo.pop()
        if name not in steps:
            sys.exit(f"steps.py: the plan has no step {name}; --list lists them")
        if name not in wanted:
            wanted.add(name)
            todo += steps[name].needs
    return {n: s for n, s in steps.items() if n in wanted}


def cores(n):
    return f"{n} core{'' if n == 1 else 's'}"


def list_plan(steps):
    for s in steps.values():
        after = " ".join(s.needs + ([f"[{' '.join(s.orders)}]"] if s.orders else [])) or "-"
        print(f"{s.name:<22} {cores(s.cores) + (' clock' if s.clock else ''):<14} after {after}")


def clock(seconds):
    return f"{int(seconds) // 60}:{int(seconds) % 60:02d}"


def expected_load(step):
    """What a step adds to the load: its cores, or a clock step's slots at
    the half core a slot takes."""
    return step.cores * CLOCK_SLOT_LOAD if step.clock else step.cores


def machine_cores():
    return int(os.environ.get("ZHMI_CORES") or len(os.sched_getaffinity(0)))


def after_paren(path):
    """The fields of a /proc stat file after the command's name, or None once it is gone."""
    try:
        with open(path) as f:
            return f.read().rpartition(")")[2].split()
    except OSError:
        return None


def loading_threads(root):
    """How many threads of ROOT's descendants the kernel's load counts:
    running, ready to, or in a disk's wait."""
    children = {}
    for stat in glob.glob("/proc/[0-9]*/stat"):
        fields = after_paren(stat)
        if fields:
            children.setdefault(int(fields[1]), []).append(stat.split("/")[2])
    todo, count = list(children.get(root, [])), 0
    while todo:
        pid = todo.pop()
        todo += children.get(int(pid), [])
        count += sum((after_paren(t) or ["S"])[0] in ("R", "D") for t in glob.glob(f"/proc/{pid}/task/*/stat"))
    return count


class Load:
    """The one-minute load, the machine's and the plan's own, sampled while
    the plan runs; OWN is the plan's latest."""

    def __init__(self):
        self.machine, self.plan, self.own, self.done = [], [], 0.0, threading.Event()
        threading.Thread(target=self.sample, daemon=True).start()

    def sample(self):
        while not self.done.wait(LOAD_SAMPLE_SECONDS):
            with open("/proc/loadavg") as f:
                self.machine.append(float(f.read().split()[0]))
            self.own = self.own * LOAD_DECAY + loading_threads(os.getpid()) * (1 - LOAD_DECAY)
            self.plan.append(self.own)

    def summary(self):
        self.done.set()
        if not self.machine:
            return "no load sampled"
        said = (f"highest {max(v):.1f}, mean {sum(v) / len(v):.1f}" for v in (self.machine, self.plan))
        return "the machine's {}; the plan's own {}".format(*said)


class Run:
    def __init__(self, steps, log_dir, cores):
        self.steps, self.log_dir, self.cores = steps, log_dir, cores
        self.start = time.monotonic()
        self.load = None
        for step in steps.values():
            step.cores = min(step.cores, cores)

    def elapsed(self):
        return time.monotonic() - self.start

    def say(self, text):
        print(f"[{clock(self.elapsed())}] {text}", flush=True)

    def environment(self, step):
        jobs = str(max(step.cores, 1))
        return dict(os.environ, ZHMI_JOBS=jobs, CMAKE_BUILD_PARALLEL_LEVEL=jobs, CTEST_PARALLEL_LEVEL=jobs)

    def begin(self, step):
        log = open(os.path.join(self.log_dir, step.name + ".log"), "w")
        # A session of its own, so that the step's whole process group can be
        # ended if the run is interrupted.
        step.process = subprocess.Popen(["bash", "-c", step.command], stdout=log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, start_new_session=True,
                                        env=self.environment(step), preexec_fn=None if step.clock else lambda: os.nice(10))
        log.close()
        step.began, step.outcome = self.elapsed(), "running"
        self.say(f"{step.name}: started on {cores(step.cores)}")

    def finish(self, step, status, usage):
        step.took = self.elapsed() - step.began
        step.cpu = usage.ru_utime + usage.ru_stime
        step.outcome = "passed" if status == 0 else f"FAILED ({status})"
        with open(os.path.join(self.log_dir, step.name + ".log"), errors="replace") as log:
            output = log.read()
        print(f"\n===== {step.name}: {step.command}\n{output}", end="" if output.endswith("\n") else "\n")
        self.say(f"{step.name}: {step.outcome} in {clock(step.took)}, {clock(step.cpu)} of CPU time\n")

    def free_cores(self, clock):
        return self.cores * (CLOCK_SLOTS_PER_CORE if clock else 1) - sum(s.cores for s in self.steps.values() if s.outcome == "running" and s.clock == clock)

    def overloaded(self, step):
        """Whether the plan's own load, with what the steps begun within its
        last minute add, which it does not show yet, and what STEP adds
        would pass the bound, while another step runs."""
        running = [s for s in self.steps.values() if s.outcome == "running"]
        if self.load is None or not running:
            return False
        unseen = sum(expected_load(s) for s in running if self.elapsed() - s.began < 60)
        return self.load.own + unseen + expected_load(step) > LOAD_PER_CORE * self.cores

    def settle(self, step):
        """Starts STEP if every step it needs has passed, those it is only
        ordered after are done, and its cores are free; or marks it not run
        if a step it needs did not pass. Says whether it did either."""
        outcomes = [self.steps[name].outcome for name in step.needs]
        if any(o not in ("passed", "running", "waiting") for o in outcomes):
            step.outcome = "not run"
            self.say(f"{step.name}: not run, since a step it comes after did not pass")
            return True
        ordered = [self.steps[n].outcome for n in step.orders if n in self.steps]
        if not all(o == "passed" for o in outcomes) or any(o in ("running", "waiting") for o in ordered):
            return False
        if step.ready is None:
            step.ready = self.elapsed()
        if step.cores > self.free_cores(step.clock):
            return False
        # Under load the plan's order holds: a smaller step after one held
        # would otherwise keep taking what the load leaves.
        self.held_by_load = self.held_by_load or self.overloaded(step)
        if self.held_by_load:
            return False
        self.begin(step)
        return True

    def start_ready(self):
        self.held_by_load = False
        # A step marked not run may leave the steps after it to be marked too.
        while any([self.settle(s) for s in self.steps.values() if s.outcome == "waiting"]):
            pass

    def go(self):
        self.load = Load()
        while True:
            self.start_ready()
            running = [s for s in self.steps.values() if s.outcome == "running"]
            if not running:
                break
            # Looked at every second, for a step held while the load was high.
            pid, status, usage = os.wait4(-1, os.WNOHANG)
            if not pid:
                time.sleep(1)
            step = next((s for s in running if s.process.pid == pid), None)
            if step:
                self.finish(step, os.waitstatus_to_exitcode(status), usage)
        self.table(self.load.summary())
        return all(s.outcome == "passed" for s in self.steps.values())

    def table(self, load):
        print("step                  began   took    cpu  outcome")
        for s in self.steps.values():
            began = clock(s.began) if s.began is not None else "-"
            took = clock(s.took) if s.took is not None else "-"
            print(f"{s.name:<20} {began:>6} {took:>6} {clock(s.cpu):>6}  {s.outcome}")
        cpu = sum(s.cpu for s in self.steps.values())
        print(f"all steps: {clock(self.elapsed())} of wall time, {clock(cpu)} of CPU time, on {self.cores} cores")
        print(f"the one-minute load: {load}")
        print(f"the critical path: {self.critical_path()}", flush=True)

    def critical_path(self):
        """The chain of steps that ended last: each after the step it
        needed that ended last, with any wait for cores between them."""
        done = [s for s in self.steps.values() if s.took is not None]
        if not done:
            return "none"
        step, chain = max(done, key=lambda s: s.began + s.took), []
        while step:
            wait = step.began - step.ready
            chain.append(f"{step.name} {clock(step.began)}+{clock(step.took)}"
                         + (f" (waited {clock(wait)} for cores or load)" if wait >= 1 else ""))
            before = [self.steps[n] for n in step.needs + step.orders if n in self.steps]
            before = [s for s in before if s.took is not None]
            step = max(before, key=lambda s: s.began + s.took, default=None)
        return ", then ".join(reversed(chain))

    def stop(self, *_):
        for s in self.steps.values():
            if s.outcome == "running":
                try:
                    os.killpg(s.process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        sys.exit(130)


def main():
    log_dir, names = sys.argv[1], sys.argv[2:]
    steps = read_plan(sys.stdin)
    if names == ["--list"]:
        list_plan(steps)
        return
    if names:
        steps = chosen(steps, names)
    os.makedirs(log_dir, exist_ok=True)
    run = Run(steps, log_dir, machine_cores())
    signal.signal(signal.SIGINT, run.stop)
    signal.signal(signal.SIGTERM, run.stop)
    sys.exit(0 if run.go() else 1)


if __name__ == "__main__":
    main()
