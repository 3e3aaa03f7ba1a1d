"""steps.py LOG_DIR < PLAN: runs the steps of PLAN, each as soon as the steps
it comes after have passed, beside whatever else is running.

PLAN has a step a line, "NAME | AFTER | COMMAND", AFTER being the names of
the steps it needs, separated by spaces, or "-"; COMMAND is run by bash from
the current folder. Blank lines and lines starting with # are left out. A
step's output goes to LOG_DIR/NAME.log and is printed whole when it ends, so
that the output of steps that ran at once is not mixed. A step after one
that failed is not run. At the end a table gives each step's wall time; the
status is 1 if any step failed or was not run.
"""
import os
import signal
import subprocess
import sys
import time


class Step:
    def __init__(self, line):
        name, after, command = (part.strip() for part in line.split("|", 2))
        self.name, self.command = name, command
        self.after = [] if after == "-" else after.split()
        self.process = self.began = self.took = None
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
        for name in step.after:
            if name not in steps:
                sys.exit(f"steps.py: {step.name} comes after {name}, which the plan lacks")
    return steps


def clock(seconds):
    return f"{int(seconds) // 60}:{int(seconds) % 60:02d}"


class Run:
    def __init__(self, steps, log_dir):
        self.steps, self.log_dir, self.start = steps, log_dir, time.monotonic()

    def elapsed(self):
        return time.monotonic() - self.start

    def say(self, text):
        print(f"[{clock(self.elapsed())}] {text}", flush=True)

    def begin(self, step):
        log = open(os.path.join(self.log_dir, step.name + ".log"), "w")
        # A session of its own, so that the step's whole process group can be
        # ended if the run is interrupted.
        step.process = subprocess.Popen(["bash", "-c", step.command], stdout=log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, start_new_session=True)
        log.close()
        step.began, step.outcome = self.elapsed(), "running"
        self.say(f"{step.name}: started")

    def finish(self, step, status):
        step.took = self.elapsed() - step.began
        step.outcome = "passed" if status == 0 else f"FAILED ({status})"
        with open(os.path.join(self.log_dir, step.name + ".log"), errors="replace") as log:
            output = log.read()
        print(f"\n===== {step.name}: {step.command}\n{output}", end="" if output.endswith("\n") else "\n")
        self.say(f"{step.name}: {step.outcome} in {clock(step.took)}\n")

    def settle(self, step):
        """Starts STEP if every step it comes after has passed, or marks it
        not run if one did not; says whether it did either."""
        outcomes = [self.steps[name].outcome for name in step.after]
        if any(o not in ("passed", "running", "waiting") for o in outcomes):
            step.outcome = "not run"
            self.say(f"{step.name}: not run, since a step it comes after did not pass")
            return True
        if all(o == "passed" for o in outcomes):
            self.begin(step)
            return True
        return False

    def start_ready(self):
        # A step marked not run may leave the steps after it to be marked too.
        while any([self.settle(s) for s in self.steps.values() if s.outcome == "waiting"]):
            pass

    def go(self):
        while True:
            self.start_ready()
            running = [s for s in self.steps.values() if s.outcome == "running"]
            if not running:
                break
            pid, status = os.wait()
            step = next(s for s in running if s.process.pid == pid)
            self.finish(step, os.waitstatus_to_exitcode(status))
        self.table()
        return all(s.outcome == "passed" for s in self.steps.values())

    def table(self):
        print("step                  began   took  outcome")
        for s in self.steps.values():
            began = clock(s.began) if s.began is not None else "-"
            took = clock(s.took) if s.took is not None else "-"
            print(f"{s.name:<20} {began:>6} {took:>6}  {s.outcome}")
        print(f"all steps: {clock(self.elapsed())} of wall time", flush=True)

    def stop(self, *_):
        for s in self.steps.values():
            if s.outcome == "running":
                try:
                    os.killpg(s.process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        sys.exit(130)


def main():
    log_dir = sys.argv[1]
    os.makedirs(log_dir, exist_ok=True)
    run = Run(read_plan(sys.stdin), log_dir)
    signal.signal(signal.SIGINT, run.stop)
    signal.signal(signal.SIGTERM, run.stop)
    sys.exit(0 if run.go() else 1)


if __name__ == "__main__":
    main()
