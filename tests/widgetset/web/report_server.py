"""The page's own server, as the web tests start it, with one thing added:
each html file's content security policy is also sent as a report-only
header naming a place on this server to report to. A policy in a <meta>
cannot ask for reports, and not every engine puts its refusals on a console
a driver can read; the copy is refused what the page is, and every engine
sends its reports here, from the first byte of the page on.
"""
import json
import re
import threading

import page_server

POLICY = re.compile(rb'<meta http-equiv="Content-Security-Policy" content="([^"]*)"')
REPORTS = "/csp-reports"


class ReportingHandler(page_server.Handler):
    reports = None
    lock = threading.Lock()

    def extra_headers(self, path, data):
        policy = POLICY.search(data) if path.endswith(".html") else None
        if not policy:
            return []
        return [("Content-Security-Policy-Report-Only", "%s; report-uri %s" % (policy.group(1).decode(), REPORTS))]

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if self.path != REPORTS:
            self.send_error(404)
            return
        with self.lock:
            self.reports.append(json.loads(body or b"null"))
        self.send_response(204)
        self.send_header("Content-Length", "0")
        self.end_headers()


class ReportServer(page_server.PageServer):
    """The folders served as the page's server serves them, and the reports
    of refusals by the copy of each page's policy, in the order they came."""

    def __init__(self, *folders):
        handler = type("Handler", (ReportingHandler,), {"reports": []})
        self.reports = handler.reports
        super().__init__(*folders, handler=handler)

    def taken(self):
        """The reports so far, each as what it names refused, taken off the list."""
        with ReportingHandler.lock:
            taken, self.reports[:] = list(self.reports), []
        return [refused(report) for report in taken]


def refused(report):
    body = (report or {}).get("csp-report", report) or {}
    return "%s %s" % (body.get("effective-directive") or body.get("violated-directive"), body.get("blocked-uri"))
