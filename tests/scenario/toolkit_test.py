"""The adapters' shared toolkit (desktop.py) on processes of the test's own:
what it says of a program's status, how it ends one, and how it retries."""

import subprocess
import sys
import unittest

from desktop import Desktop, Failure, end, exited, holds_within, retry
from limits import END_S, POLL_S


def started(script):
    return subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE)


class Toolkit(unittest.TestCase):
    def test_status_is_the_programs_own(self):
        desktop = Desktop()
        desktop.process = started("raise SystemExit(3)")
        self.assertEqual(desktop.status(1), 3)
        with self.assertRaisesRegex(Failure, "the program ended with status 3"):
            desktop.running()

    def test_no_status_while_it_runs(self):
        desktop = Desktop()
        desktop.process = started("import time; time.sleep(60)")
        self.addCleanup(end, desktop.process)
        self.assertIsNone(desktop.status(POLL_S))
        exited(desktop.process)

    def test_end_kills_what_ignores_a_term(self):
        # It outlasts the wait for its end, whatever the limits' factor.
        process = started("import signal, sys, time; signal.signal(signal.SIGTERM, signal.SIG_IGN);"
                          f" print(flush=True); time.sleep({2 * END_S})")
        # Its handler set, it says so.
        process.stdout.readline()
        end(process)
        self.assertEqual(process.returncode, -9)

    def test_retry_presses_until_it_holds(self):
        presses = []
        self.assertTrue(retry(4, lambda: presses.append(1), lambda: len(presses) == 2))
        self.assertEqual(len(presses), 2)
        self.assertFalse(retry(3, lambda: presses.append(1), lambda: False))
        self.assertEqual(len(presses), 5)

    def test_holds_within_says_whether(self):
        self.assertTrue(holds_within(POLL_S, lambda: 1))
        self.assertFalse(holds_within(POLL_S, lambda: 0))

    def test_an_option_not_taken_is_refused_by_name(self):
        with self.assertRaisesRegex(Failure, "takes no --soak-seconds"):
            Desktop(soak_seconds=5)


if __name__ == "__main__":
    unittest.main()
