"""How the test command's plan runner (scripts/lib/steps.py) chooses what
to start: the steps' cores against the machine's, what each needs or is only
ordered after, and the steps a run of a few names takes with them. Nothing
is started: the runner's start of a step is recorded instead."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
import steps  # noqa: E402

PLAN = """
# step | needs   | after             | command
root   | 1       | -                 | make root
build  | 2       | -                 | build
suite  | 2 clock | build             | test
web    | 2 clock | build             | test in a browser
phone  | 1 clock | build             | test on a phone
asan   | 2       | build [suite]     | sanitize
pack   | 1       | root build [asan] | pack
"""


class Recorded(steps.Run):
    def begin(self, step):
        step.outcome, step.began = "running", self.elapsed()
        self.started.append(step.name)

    def end(self, name, outcome="passed"):
        self.steps[name].outcome = outcome
        self.start_ready()


class Load:
    def __init__(self, own):
        self.own = own


def run(cores, names=()):
    plan = steps.read_plan(PLAN.splitlines())
    if names:
        plan = steps.chosen(plan, names)
    runner = Recorded(plan, "/nonexistent", cores)
    runner.started = []
    runner.start_ready()
    return runner


class Scheduling(unittest.TestCase):
    def test_steps_start_while_their_cores_are_free(self):
        cases = [  # cores, what ends, in turn, and what has started after each
            (8, [], ["root", "build"]),
            (2, [], ["root"]),
            (2, ["root"], ["root", "build"]),
            (2, ["root", "build"], ["root", "build", "suite", "phone"]),
            (2, ["root", "build", "suite"], ["root", "build", "suite", "phone", "web", "asan"]),
            (3, ["build"], ["root", "build", "suite", "web"]),
            (8, ["build"], ["root", "build", "suite", "web", "phone"]),
            (4, ["build", "suite"], ["root", "build", "suite", "web", "phone", "asan"]),
            (4, ["build", "suite", "root", "asan"], ["root", "build", "suite", "web", "phone", "asan", "pack"]),
        ]
        for cores, ended, started in cases:
            with self.subTest(cores=cores, ended=ended):
                runner = run(cores)
                for name in ended:
                    runner.end(name)
                self.assertEqual(runner.started, started)

    def test_a_step_is_held_while_the_plan_s_own_load_and_its_cores_pass_twice_the_cores(self):
        # Once the build has ended, the root runs, begun within the minute
        # (1 core); the suite and web add a core each (2 clock slots), the
        # phone half a core, against 16.
        cases = [  # the plan's own load, and what has started by then
            (0.0, ["root", "build", "suite", "web", "phone"]),
            (12.5, ["root", "build", "suite", "web", "phone"]),
            (13.0, ["root", "build", "suite", "web"]),
            (14.0, ["root", "build", "suite"]),
            (14.5, ["root", "build"]),
            (15.5, ["root", "build"]),
        ]
        for own, started in cases:
            with self.subTest(own=own):
                runner = run(8)
                runner.load = Load(own)
                runner.end("build")
                self.assertEqual(runner.started, started)

    def test_a_step_is_started_whatever_the_load_when_nothing_else_runs(self):
        runner = run(8, ["build"])
        runner.load = Load(40.0)
        runner.steps["build"].outcome = "waiting"
        runner.started = []
        runner.start_ready()
        self.assertEqual(runner.started, ["build"])

    def test_a_step_needing_more_cores_than_there_are_takes_them_all(self):
        runner = run(1)
        runner.end("root")
        self.assertEqual((runner.started, runner.steps["build"].cores), (["root", "build"], 1))

    def test_a_failed_step_stops_what_needs_it_but_not_what_is_only_ordered_after_it(self):
        runner = run(8)
        runner.end("build")
        runner.end("suite", "FAILED (1)")
        self.assertEqual(runner.started, ["root", "build", "suite", "web", "phone", "asan"])
        runner.end("build", "FAILED (1)")
        self.assertEqual(runner.steps["pack"].outcome, "not run")

    def test_a_few_steps_run_with_what_they_need_and_no_more(self):
        cases = [
            (["suite"], ["build", "suite"]),
            (["pack"], ["root", "build", "pack"]),
            (["asan", "root"], ["root", "build", "asan"]),
        ]
        for names, chosen in cases:
            with self.subTest(names=names):
                self.assertEqual(list(run(8, names).steps), chosen)

    def test_a_step_only_ordered_after_one_left_out_of_the_run_is_not_held(self):
        runner = run(8, ["pack"])
        runner.end("root")
        runner.end("build")
        self.assertEqual(runner.started, ["root", "build", "pack"])


if __name__ == "__main__":
    unittest.main()
