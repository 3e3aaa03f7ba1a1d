#!/usr/bin/python3
"""page_server.py [--address ADDRESS] [--port PORT] FOLDER...: serves the
files at the top of each FOLDER over HTTP, and nothing else.

A page's folder holds only the page's files. A request is answered only for
the name of such a file, with the type of its kind: any other path, a folder,
a file of another kind or one outside the folders, gets 404. A name in more
than one folder is served from the first. The browser test and the benchmark
start it in a thread of their own (PageServer); scripts/web-serve.sh runs it.
"""
import argparse
import functools
import hashlib
import http.server
import os
import threading

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
         ".wasm": "application/wasm", ".png": "image/png", ".svg": "image/svg+xml",
         ".webmanifest": "application/manifest+json"}


def find(folders, path):
    """The file that answers the request path, or None."""
    name = path.split("?", 1)[0].removeprefix("/")
    if not name or "/" in name or "\\" in name or name.startswith(".") or os.path.splitext(name)[1] not in TYPES:
        return None
    for folder in folders:
        candidate = os.path.join(folder, name)
        if os.path.isfile(candidate):
            return candidate
    return None


class Handler(http.server.BaseHTTPRequestHandler):
    # The headers and the body are written apart: with Nagle's algorithm the
    # body would wait for the client's delayed acknowledgement of the headers.
    disable_nagle_algorithm = True
    # Connections are kept open, so that the page's next file comes over the
    # connection its html came by rather than waiting for a new one.
    protocol_version = "HTTP/1.1"

    # Names of the folders' files that a test's server answers 404 for.
    withheld = ()

    def __init__(self, *args, folders, quiet, **kwargs):
        self.folders, self.quiet = folders, quiet
        super().__init__(*args, **kwargs)

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def answer(self, with_body):
        path = find(self.folders, self.path)
        if path is None or os.path.basename(path) in self.withheld:
            self.send_error(404)
            return
        with open(path, "rb") as f:
            data = f.read()
        # Every answer is checked again before it is used; a file unchanged
        # since the browser's copy is answered without its body.
        tag = '"%s"' % hashlib.sha256(data).hexdigest()[:32]
        unchanged = tag in self.headers.get("If-None-Match", "")
        self.send_response(304 if unchanged else 200)
        self.send_header("Content-Type", TYPES[os.path.splitext(path)[1]])
        self.send_header("ETag", tag)
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Cache-Control", "no-cache")
        for header in self.extra_headers(path, data):
            self.send_header(*header)
        if unchanged:
            self.end_headers()
            return
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if with_body:
            self.wfile.write(data)

    def extra_headers(self, path, data):
        """The headers a test's server adds to a file's answer: none here."""
        return []

    def log_message(self, *args):
        if not self.quiet:
            super().log_message(*args)


def make_server(folders, address="127.0.0.1", port=0, quiet=True, handler=Handler):
    handler = functools.partial(handler, folders=[os.path.abspath(f) for f in folders], quiet=quiet)
    return http.server.ThreadingHTTPServer((address, port), handler)


class PageServer:
    """The folders served on 127.0.0.1, on a free port, from a thread of this process."""

    def __init__(self, *folders, handler=Handler):
        self.httpd = make_server(folders, handler=handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def main():
    parser = argparse.ArgumentParser(description="Serves a page's folder, and nothing else.")
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("folders", nargs="+")
    options = parser.parse_args()
    httpd = make_server(options.folders, options.address, options.port, quiet=False)
    print("Serving %s on http://%s:%d/ (Ctrl+C ends it)" % (", ".join(options.folders), options.address,
                                                           httpd.server_address[1]), flush=True)
    try:
        httpd.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
