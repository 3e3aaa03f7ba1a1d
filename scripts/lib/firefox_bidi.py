"""Firefox ESR driven over WebDriver BiDi, which it serves itself on a
WebSocket when started with --remote-debugging-port; the client is Debian's
python3-websocket. Firefox's remote agent sets the preferences automation
needs on its own, so the profile starts empty.
"""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import threading

import websocket

from engines import KEYS, EngineError, Page
from limits import BROWSER_S, END_S

LISTENING = "WebDriver BiDi listening on "
# The calls of run_async: the script's body is given its arguments and the
# callback that settles the promise BiDi waits for.
ASYNC = "function(...values) { return new Promise(done => (function() {\n%s\n}).apply(this, values.concat([done]))); }"


class BiDi:
    """One session's commands, each answered in turn; events arriving
    meanwhile are kept for whoever asks for them."""

    def __init__(self, url):
        # The remote agent refuses a handshake that names an origin, as a page's would.
        self.socket = websocket.create_connection(url, timeout=BROWSER_S, suppress_origin=True)
        self.last_id = 0
        self.events = []

    def call(self, method, **params):
        self.last_id += 1
        self.socket.send(json.dumps({"id": self.last_id, "method": method, "params": params}))
        while True:
            try:
                message = json.loads(self.socket.recv())
            except websocket.WebSocketTimeoutException:
                raise EngineError("firefox: no answer to %s within %s" % (method, BROWSER_S)) from None
            if message.get("type") == "event":
                self.events.append(message)
            elif message.get("id") == self.last_id:
                if message["type"] == "error":
                    raise EngineError("firefox: %s: %s: %s" % (method, message["error"], message["message"]))
                return message["result"]

    def close(self):
        self.socket.close()


def local(value):
    """A Python value as BiDi's LocalValue."""
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [local(v) for v in value]}
    return {"type": "object", "value": [[str(k), local(v)] for k, v in value.items()]}


def plain(remote):
    """BiDi's RemoteValue as a Python value, as WebDriver's JSON would give it."""
    kind, value = remote["type"], remote.get("value")
    if kind in ("undefined", "null"):
        return None
    if kind == "number" and isinstance(value, str):
        return float(value.replace("Infinity", "inf"))
    if kind in ("string", "boolean", "number"):
        return value
    if kind == "array":
        return [plain(v) for v in value]
    if kind == "object":
        return {k if isinstance(k, str) else plain(k): plain(v) for k, v in value}
    return {"type": kind}


class FirefoxPage(Page):
    name = "firefox"
    features = ("touch", "console", "preload", "no_cache")

    def __init__(self, phone):
        self.profile = tempfile.mkdtemp(prefix="zhmi-firefox.")
        self.process = subprocess.Popen(
            ["/usr/bin/firefox-esr", "--headless", "--no-remote", "--profile", self.profile,
             "--remote-debugging-port=0"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
            env=dict(os.environ, MOZ_HEADLESS="1"))
        try:
            self.bidi = BiDi(self.listening() + "/session")
            session = self.bidi.call("session.new", capabilities={})
            self.version = session["capabilities"]["browserVersion"]
            self.context = self.bidi.call("browsingContext.create", type="tab")["context"]
            width, height = phone or (1024, 768)
            self.bidi.call("browsingContext.setViewport", context=self.context,
                           viewport={"width": width, "height": height}, devicePixelRatio=3 if phone else 1)
            self.bidi.call("session.subscribe", events=["log.entryAdded"])
        except BaseException:
            self.stop()
            raise
        self.logged = []

    def listening(self):
        """The address Firefox prints once its remote agent listens; its error
        output is read on from then, so that it never fills."""
        lines = []
        found = threading.Event()

        def read():
            for line in self.process.stderr:
                lines.append(line.rstrip())
                if LISTENING in line:
                    found.set()
        threading.Thread(target=read, daemon=True).start()
        if not found.wait(BROWSER_S):
            raise EngineError("firefox: no BiDi address within %s; it said: %s" % (BROWSER_S, " | ".join(lines[-5:])))
        return next(line for line in lines if LISTENING in line).split(LISTENING)[1].strip()

    def leave(self):
        """Leaves the page for a new tab, closing its own: a page left by a
        navigation stays in Firefox's back-forward cache, open to its worker."""
        old, self.context = self.context, self.bidi.call("browsingContext.create", type="tab")["context"]
        self.bidi.call("browsingContext.close", context=old)

    def open(self, url):
        self.bidi.call("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def call_function(self, declaration, args, wait):
        result = self.bidi.call("script.callFunction", functionDeclaration=declaration,
                                arguments=[local(a) for a in args], target={"context": self.context},
                                awaitPromise=wait, resultOwnership="none")
        if result["type"] == "exception":
            raise EngineError("firefox: the script threw: %s" % result["exceptionDetails"]["text"])
        return plain(result["result"])

    def run(self, body, *args):
        return self.call_function("function() {\n%s\n}" % body, args, False)

    def run_async(self, body, *args):
        return self.call_function(ASYNC % body, args, True)

    def act(self, source):
        self.bidi.call("input.performActions", context=self.context, actions=[source])

    def gesture(self, pointer, css, dx=0, dy=0):
        x, y = self.centre(css)
        steps = [{"type": "pointerMove", "x": x, "y": y, "origin": "viewport"}, {"type": "pointerDown", "button": 0}]
        if dx or dy:
            steps.append({"type": "pointerMove", "x": x + dx, "y": y + dy, "origin": "viewport"})
        steps.append({"type": "pointerUp", "button": 0})
        self.act({"type": "pointer", "id": pointer, "parameters": {"pointerType": pointer}, "actions": steps})

    def press(self, key):
        self.act({"type": "key", "id": "keyboard",
                  "actions": [{"type": "keyDown", "value": KEYS[key]}, {"type": "keyUp", "value": KEYS[key]}]})

    def located(self, locator):
        nodes = self.bidi.call("browsingContext.locateNodes", context=self.context, locator=locator)["nodes"]
        return {node["sharedId"] for node in nodes}

    def named(self, css, name):
        first = self.located({"type": "css", "value": css})
        return bool(first) and first <= self.located({"type": "accessibility", "value": {"name": name}})

    def screenshot(self, path):
        data = self.bidi.call("browsingContext.captureScreenshot", context=self.context)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def console(self):
        # A command's round trip brings in the entries logged before it.
        self.run("return 0;")
        entries = [e["params"] for e in self.bidi.events if e["method"] == "log.entryAdded"]
        self.bidi.events = [e for e in self.bidi.events if e["method"] != "log.entryAdded"]
        self.logged += [{"level": e["level"], "text": e.get("text") or ""} for e in entries]
        return self.logged

    def preload(self, script):
        self.bidi.call("script.addPreloadScript", functionDeclaration="() => {%s}" % script)

    def no_cache(self):
        self.bidi.call("network.setCacheBehavior", cacheBehavior="bypass")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(END_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def quit(self):
        try:
            self.bidi.call("session.end")
            self.bidi.close()
        finally:
            self.stop()

