"""The page as an installed web app: Chromium finds it installable, at a
desktop's size and a phone's; it starts with the network gone and runs the
cycle, from what its service worker keeps; a second build's page replaces
the first whole; and a wasm of an older build beside a new html is refused.
Each test has a browser and a copy of the page's folder of its own, served
by a server that can be made to answer nothing, as a network that is gone.

installed_test.py ENGINE PAGE_DIR LINKED_HTML STANDIN: ENGINE is chromium,
firefox or webkit (which needs DISPLAY); only Chromium is asked whether the
page is installable, and taken offline by DevTools as well as by its server;
PAGE_DIR the page's folder (build/web/page); LINKED_HTML and
STANDIN what the build wrote the folder from (build/web/zhmi.html and
build/web/widgetset/web/standin.json), from which the test writes a second
build.
"""
import base64
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import engines
from facts import START
from limits import PAGE_S, TOOL_S
from page_server import Handler, PageServer
from program_page import BUTTON, PROGRAM_RAN, READ, wait_for_tick_past

ENGINE, PAGE, LINKED_HTML, STANDIN = sys.argv[1:5]
PAGE_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "widgetset", "web",
                           "page_folder.py")
PHONE = (390, 844)
# The manifest's icons drawn at a size, which an installed page's launcher takes.
LARGE_ICONS = ("zhmi-192.png", "zhmi-512.png")
DENSE_TITLE_ICON = "zhmi-32.png"
# How many visits the browser is given to let the first build's worker go.
LATER_VISITS = 20
# Appended to the second build's script and wasm: a global the page can be
# asked for, and a custom section, which the wasm's engine passes over.
SECOND_SCRIPT = b"\nvar zhmiSecondBuild = true;\n"
SECOND_WASM = b"\x00\x0d\x06second" + b"build!"

# The worker that controls the page, and the one waiting to, by the hash of
# the build they keep; the kept builds.
WORKERS = """
const done = arguments[arguments.length - 1];
navigator.serviceWorker.getRegistration().then(async registration => done({
  controlled: !!navigator.serviceWorker.controller,
  active: registration && registration.active ? registration.active.state : null,
  waiting: registration && registration.waiting ? registration.waiting.state : null,
  kept: (await caches.keys()).sort()}));
"""
# The build of the page shown: the hash its html names its script by, and
# whether the script is the second build's.
BUILD = "return [document.querySelector('script[src]').integrity, typeof zhmiSecondBuild !== 'undefined'];"
# Where the engine tells how a worker's routes answered each load, the source
# that answered each of the page's own files, by name; null where it does not.
SOURCES = """
if (!('workerFinalSourceType' in PerformanceResourceTiming.prototype)) return null;
const loads = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
return Object.fromEntries(loads.map(e => [e.name.split('/').pop(), e.workerFinalSourceType]));
"""
# The page's own files, which the worker keeps whole from its install on.
ROUTED = ("zhmi.html", "zhmi.js", "zhmi.wasm")
ICON_SHOWN = "const icon = document.querySelector('.zhmi-icon'); return icon.complete && icon.naturalWidth > 0;"
ERROR = "const text = document.querySelector('dialog[open] .zhmi-error-text'); return text && text.textContent;"


def integrity(path):
    with open(path, "rb") as f:
        return "sha256-" + base64.b64encode(hashlib.sha256(f.read()).digest()).decode("ascii")


class GoneHandler(Handler):
    """Answers nothing while the test's network is gone: the connection is
    closed unanswered. Notes the name of each file asked for."""
    gone = False
    asked = []

    def answer(self, with_body):
        self.asked.append(self.path.split("?", 1)[0].removeprefix("/"))
        if self.gone:
            self.close_connection = True
            return
        try:
            super().answer(with_body)
        except (BrokenPipeError, ConnectionResetError):
            pass  # The browser left the page while a file was on its way.


class InstalledPageTest(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="zhmi-installed.")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.served = os.path.join(self.folder, "served")
        shutil.copytree(PAGE, self.served)
        GoneHandler.gone = False
        GoneHandler.asked = []
        self.server = PageServer(self.served, handler=GoneHandler)
        self.addCleanup(self.server.stop)
        self.page = None

    def start(self, phone=None):
        self.page = engines.start(ENGINE, phone=phone)
        self.addCleanup(self.page.quit)

    def require_devtools(self):
        if not self.page.can("devtools"):
            self.skipTest(engines.skip_for_the_platform(ENGINE, "the installability is asked of Chromium's DevTools"))

    def open(self):
        self.page.open(self.server.url + "zhmi.html")

    def workers(self):
        return self.page.run_async(WORKERS)

    def wait_for_workers(self, condition, what):
        """The workers, as WORKERS reads them, once the condition holds of them."""
        deadline = time.monotonic() + PAGE_S
        while True:
            workers = self.workers()
            if condition(workers):
                return workers
            if time.monotonic() > deadline:
                self.fail("%s within %s: the page's workers are %r" % (what, PAGE_S, workers))
            self.page.run_async("const done = arguments[arguments.length - 1]; setTimeout(done, 100);")

    def open_kept(self):
        """Opens the page, and again once its worker keeps it, until the worker controls it."""
        self.open()
        if not self.workers()["controlled"]:
            self.wait_for_workers(lambda w: w["active"] == "activated", "no service worker keeps the page")
            self.open()
        self.wait_for_workers(lambda w: w["controlled"], "no service worker controls the page")
        self.page.wait(PROGRAM_RAN, PAGE_S)

    def second_build(self):
        """The second build's folder: the script and the wasm changed, and the
        html, manifest and worker written for them as the build writes them."""
        changed = {}
        for name, tail in (("zhmi.js", SECOND_SCRIPT), ("zhmi.wasm", SECOND_WASM)):
            changed[name] = os.path.join(self.folder, name)
            with open(os.path.join(PAGE, name), "rb") as f, open(changed[name], "wb") as out:
                out.write(f.read() + tail)
        folder = os.path.join(self.folder, "second")
        icons = [os.path.join(PAGE, name) for name in sorted(os.listdir(PAGE)) if name.endswith((".png", ".svg"))]
        subprocess.run([sys.executable, PAGE_FOLDER, LINKED_HTML, STANDIN, changed["zhmi.js"], changed["zhmi.wasm"],
                        folder] + icons, check=True, timeout=TOOL_S)
        return folder

    def serve(self, folder, *names):
        for name in names or os.listdir(folder):
            shutil.copyfile(os.path.join(folder, name), os.path.join(self.served, name))

    def assert_the_cycle_runs(self):
        self.page.wait(PROGRAM_RAN, PAGE_S)
        self.page.click(BUTTON)
        wait_for_tick_past(self.page, 2)
        self.page.click_moving(BUTTON)
        self.assertEqual(self.page.run(READ)["button"], list(START))

    # No installability errors, as Chromium's DevTools report them, at a
    # desktop's size and at a phone's; Chromium has taken the icon's drawing
    # to check with and for its tab, fetching neither the manifest's large
    # icons nor, on the desktop's screen of density 1, the title bar's icon
    # for twice that density.
    def test_the_page_is_installable(self):
        for phone in (None, PHONE):
            with self.subTest(phone=phone):
                GoneHandler.asked = []
                self.start(phone)
                self.require_devtools()
                self.open_kept()
                self.assertEqual(self.page.devtools("Page.getInstallabilityErrors"), {"installabilityErrors": []})
                self.assertIn("zhmi.svg", GoneHandler.asked)
                unasked = LARGE_ICONS + (() if phone else (DENSE_TITLE_ICON,))
                self.assertFalse(set(GoneHandler.asked) & set(unasked), GoneHandler.asked)

    # A return visit's own files are answered from what the worker keeps by
    # the browser itself, where it takes routes, without the worker started
    # for them, so that the html comes as soon as from the network.
    def test_a_return_visit_is_answered_from_what_the_worker_keeps_by_the_browser(self):
        self.start()
        self.open_kept()
        sources = self.page.run(SOURCES)
        if sources is None:
            self.skipTest(engines.skip_for_the_platform(ENGINE, "the engine does not say how a worker's routes "
                                                                "answered a load"))
        self.assertEqual({name: sources.get(name) for name in ROUTED}, dict.fromkeys(ROUTED, "cache"), sources)

    # Loaded again with the network gone (DevTools' offline mode where the
    # engine has it, and a server that answers nothing), the page starts
    # from what its worker keeps and runs the cycle.
    def test_the_page_starts_offline_and_runs_the_cycle(self):
        self.start()
        self.open_kept()
        GoneHandler.gone = True
        if self.page.can("devtools"):
            self.page.offline(True)
        try:
            self.open()
        except Exception as error:  # noqa: BLE001 (each engine's driver has its own kind of failure to load)
            self.fail("the page did not load with the network gone: %s" % str(error).splitlines()[0])
        self.assert_the_cycle_runs()
        self.page.wait(ICON_SHOWN, PAGE_S)

    # The page is served from what the first build's worker keeps while the
    # second's keeps its own; once no page of the first is open, the second
    # build is served whole and the first's files are dropped. The browser
    # lets the first build's worker go a while after its last page has gone
    # (Chromium mostly before the next visit, Firefox a visit or more later),
    # and each visit meanwhile is of the first build whole.
    def test_a_second_build_replaces_the_first_whole(self):
        self.start()
        self.open_kept()
        first = self.page.run(BUILD)
        kept = self.workers()["kept"]
        self.serve(self.second_build())
        self.open()
        self.page.wait(PROGRAM_RAN, PAGE_S)
        self.assertEqual(self.page.run(BUILD), first)
        self.wait_for_workers(lambda w: w["waiting"] == "installed", "the second build's worker is not installed")
        visits = []
        while not visits or (visits[-1] == first and len(visits) < LATER_VISITS):
            self.page.leave()
            self.open_kept()
            visits.append(self.page.run(BUILD))
        second = [integrity(os.path.join(self.folder, "zhmi.js")), True]
        self.assertNotEqual(second[0], first[0])
        self.assertEqual(visits, [first] * (len(visits) - 1) + [second])
        self.assert_the_cycle_runs()
        now = self.workers()
        self.assertEqual(len(now["kept"]), 1)
        self.assertNotEqual(now["kept"], kept)

    # A new html and script with the old build's wasm: the page says the wasm
    # is not of its build and does not run it, and no worker keeps the mix.
    def test_a_stale_wasm_beside_a_new_html_is_refused(self):
        self.start()
        self.serve(self.second_build(), "zhmi.html", "zhmi.js", "zhmi-sw.js", "zhmi.webmanifest")
        self.open()
        error = self.page.wait(ERROR, PAGE_S)
        self.assertIn("zhmi.wasm is not of the build of this page", error)
        self.assertFalse(self.page.run(PROGRAM_RAN), "the program ran with a wasm of another build")
        self.page.run_async("const done = arguments[arguments.length - 1]; setTimeout(done, 2000);")
        workers = self.workers()
        self.assertEqual((workers["active"], workers["waiting"], workers["kept"]), (None, None, []), workers)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
