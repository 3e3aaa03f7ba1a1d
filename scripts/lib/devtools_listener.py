"""A second client of a Chromium tab's DevTools protocol, beside the
chromedriver that drives the tab, that only traces its loads: the times the
browser itself notes of a load, on its own clock and to the microsecond,
where a script in the page reads the page's, which Chromium rounds to 4 ms.
The benchmark reads both of each load, so that the two can be seen to agree.

    listener = DevToolsListener(chromium_page)
    listener.trace(); chromium_page.open(url)
    listener.paints(url)   # {"fcp": ms, "lcp": ms} from the navigation's start
"""
import json
import time
import urllib.request

import websocket

from engines import EngineError
from limits import BROWSER_S, POLL_S

# The trace's categories that hold a load's start and its paints, and the
# names of its paints' events.
TRACED = ("loading", "blink.user_timing")
PAINTS = {"firstContentfulPaint": "fcp", "largestContentfulPaint::Candidate": "lcp"}


class DevToolsListener:
    def __init__(self, page):
        address = page.driver.capabilities["goog:chromeOptions"]["debuggerAddress"]
        with urllib.request.urlopen("http://%s/json/list" % address, timeout=BROWSER_S) as answer:
            targets = json.load(answer)
        url = next(t["webSocketDebuggerUrl"] for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(url, timeout=BROWSER_S, suppress_origin=True)
        self.last_id = 0
        self.events = []

    def call(self, method, **params):
        self.last_id += 1
        self.socket.send(json.dumps({"id": self.last_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.last_id:
                return message.get("result")
            self.events.append(message)

    def clear(self):
        self.drain(POLL_S)
        self.events = []

    def drain(self, wait_s):
        self.socket.settimeout(wait_s)
        try:
            while True:
                self.events.append(json.loads(self.socket.recv()))
        except websocket.WebSocketTimeoutException:
            pass
        finally:
            self.socket.settimeout(BROWSER_S)

    def trace(self):
        """Starts a trace of the tab's loading, which paints() ends."""
        self.clear()
        self.call("Tracing.start", transferMode="ReportEvents",
                  traceConfig={"includedCategories": list(TRACED), "excludedCategories": ["*"]})

    def traced(self):
        """The events of the trace since trace(), once it has ended."""
        self.call("Tracing.end")
        deadline = time.monotonic() + BROWSER_S
        while not any(e.get("method") == "Tracing.tracingComplete" for e in self.events):
            if time.monotonic() > deadline:
                raise EngineError("chromium: DevTools did not end its trace within %s" % BROWSER_S)
            self.drain(POLL_S)
        return [event for e in self.events if e.get("method") == "Tracing.dataCollected" for event in e["params"]["value"]]

    def paints(self, url):
        """Milliseconds from the start of the navigation to url to its first
        and to its largest contentful paint, on the browser's clock, since trace()."""
        events = self.traced()
        starts = [e for e in events if e["name"] == "navigationStart" and
                  e["args"]["data"].get("documentLoaderURL") == url]
        if not starts:
            raise EngineError("chromium: the trace holds no navigation to %s" % url)
        navigation, start = starts[-1]["args"]["data"]["navigationId"], starts[-1]["ts"]
        ours = [e for e in events if e["name"] in PAINTS and e["args"].get("data", {}).get("navigationId") == navigation]
        times = {key: [e["ts"] for e in ours if e["name"] == name] for name, key in PAINTS.items()}
        if not times["fcp"]:
            raise EngineError("chromium: the trace holds no first contentful paint of %s" % url)
        return {"fcp": (times["fcp"][0] - start) / 1000, "lcp": (max(times["lcp"] or times["fcp"]) - start) / 1000}

    def close(self):
        self.socket.close()
