"""A second client of a Chromium tab's DevTools protocol, beside the
chromedriver that drives the tab, that only listens: the times the browser
itself notes of a load, on its own clock, where a script in the page reads
the page's. The benchmark reads both of each load, so that the two can be
seen to agree.

    listener = DevToolsListener(chromium_page)
    listener.clear(); chromium_page.open(url)
    listener.first_paint(url)   # ms from the document's request to its first contentful paint
"""
import json
import time
import urllib.request

import websocket

from engines import EngineError
from limits import BROWSER_S, POLL_S


class DevToolsListener:
    def __init__(self, page):
        address = page.driver.capabilities["goog:chromeOptions"]["debuggerAddress"]
        with urllib.request.urlopen("http://%s/json/list" % address, timeout=BROWSER_S) as answer:
            targets = json.load(answer)
        url = next(t["webSocketDebuggerUrl"] for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(url, timeout=BROWSER_S, suppress_origin=True)
        self.last_id = 0
        self.events = []
        for method, params in (("Network.enable", {}), ("Page.enable", {}),
                               ("Page.setLifecycleEventsEnabled", {"enabled": True})):
            self.call(method, **params)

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

    def first_paint(self, url):
        """Milliseconds from the request of the document at url to its first
        contentful paint, as the browser notes them, since clear()."""
        deadline = time.monotonic() + BROWSER_S
        while time.monotonic() < deadline:
            requests = [e["params"] for e in self.events if e.get("method") == "Network.requestWillBeSent" and
                        e["params"].get("type") == "Document" and e["params"]["request"]["url"] == url]
            if requests:
                loader = requests[-1]["loaderId"]
                paints = [e["params"]["timestamp"] for e in self.events if e.get("method") == "Page.lifecycleEvent" and
                          e["params"]["name"] == "firstContentfulPaint" and e["params"]["loaderId"] == loader]
                if paints:
                    return (paints[0] - requests[-1]["timestamp"]) * 1000
            self.drain(0.1)
        raise EngineError("chromium: DevTools noted no first contentful paint of %s within %s" % (url, BROWSER_S))

    def close(self):
        self.socket.close()
