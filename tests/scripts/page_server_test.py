"""The page's server, scripts/lib/page_server.py, run as scripts/web-serve.sh runs
it: on the page's folder inside the build tree, on 127.0.0.1.

page_server_test.py BUILD_DIR: BUILD_DIR is the web build, with the page's folder
page/ in it.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.error
import urllib.parse
import urllib.request

from limits import CALL_S, END_S

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/web")
SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib", "page_server.py")


class ServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = subprocess.Popen([sys.executable, SERVER, "--port", "0", os.path.join(BUILD, "page")],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        cls.banner = cls.server.stdout.readline()
        cls.url = cls.banner.split(" on ")[1].split(" ")[0].rstrip("/")

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(END_S)
        cls.server.stdout.close()

    def get(self, path):
        try:
            with urllib.request.urlopen(self.url + path, timeout=CALL_S) as answer:
                return answer.status, answer.headers["Content-Type"]
        except urllib.error.HTTPError as error:
            return error.code, None

    def test_listens_on_the_loopback_address_unless_told_otherwise(self):
        self.assertTrue(self.url.startswith("http://127.0.0.1:"), self.banner)

    def test_serves_the_page_files_with_their_types(self):
        for path, kind in (("/zhmi.html", "text/html; charset=utf-8"), ("/zhmi.wasm", "application/wasm"),
                           ("/zhmi.js", "text/javascript; charset=utf-8"),
                           ("/zhmi-sw.js", "text/javascript; charset=utf-8"),
                           ("/zhmi.webmanifest", "application/manifest+json"), ("/zhmi-16.png", "image/png"),
                           ("/zhmi-32.png", "image/png"), ("/zhmi.svg", "image/svg+xml"),
                           ("/zhmi.html?v=1", "text/html; charset=utf-8")):
            with self.subTest(path=path):
                self.assertEqual(self.get(path), (200, kind))

    # A file is named by a tag of its content; asked for again with that
    # tag, it is answered without its body, with another, whole.
    def test_answers_a_file_unchanged_since_the_browser_s_copy_without_its_body(self):
        with urllib.request.urlopen(self.url + "/zhmi.wasm", timeout=CALL_S) as answer:
            tag, body = answer.headers["ETag"], answer.read()
        for sent, status, length in ((tag, 304, 0), ('"another"', 200, len(body))):
            with self.subTest(sent=sent):
                request = urllib.request.Request(self.url + "/zhmi.wasm", headers={"If-None-Match": sent})
                try:
                    with urllib.request.urlopen(request, timeout=CALL_S) as answer:
                        self.assertEqual((answer.status, len(answer.read())), (status, length))
                except urllib.error.HTTPError as error:
                    self.assertEqual((error.code, len(error.read())), (status, length))

    def test_answers_404_for_anything_else(self):
        # The build's own files sit beside the page's folder.
        for name in ("CMakeCache.txt", "build.ninja", "zhmi.js", "zhmi.wasm"):
            self.assertTrue(os.path.isfile(os.path.join(BUILD, name)), name)
        for path in ("/CMakeCache.txt", "/build.ninja", "/../CMakeCache.txt", "/../zhmi.wasm", "/%2e%2e/zhmi.wasm",
                     "/..%2fzhmi.wasm", "/page/zhmi.html", "//etc/passwd", "/", "/.", "/zhmi"):
            with self.subTest(path=path):
                self.assertEqual(self.get(path)[0], 404)

    # A file of each type the server serves, outside its folder, asked for by
    # its absolute path: the path's own slash, written plainly or encoded.
    def test_answers_404_for_an_absolute_path_of_a_served_type(self):
        outside = tempfile.mkdtemp(prefix="zhmi-server-test.")
        self.addCleanup(shutil.rmtree, outside)
        for name in ("outside.html", "outside.js", "outside.wasm", "outside.png"):
            path = os.path.join(outside, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write("not the page's")
            for request in ("/" + path, "/" + urllib.parse.quote(path, safe=""),
                            "/%2F" + path[1:], "/%2f" + path[1:]):
                with self.subTest(request=request):
                    self.assertEqual(self.get(request)[0], 404)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
