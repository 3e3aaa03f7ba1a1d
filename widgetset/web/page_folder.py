"""page_folder.py HTML STANDIN SCRIPT WASM FOLDER ICON...: writes the page's
folder FOLDER from the linked page HTML, its script SCRIPT and WASM, the
window that standin.js wrote to STANDIN and the icon files ICON...:

- the html, with that window in its main landmark, its bounds in its style
  (rehashed) and its caption as its title, and in place of the element that
  loads the script, the loader (page_loader.js), which names the script and
  the wasm by their hashes and is named by its own in the page's policy;
- the script, the wasm and the icons as they are;
- the web app manifest (page.webmanifest, with the caption as its name);
- the service worker (page_worker.js), with the hash of every file it keeps.

The window is painted as soon as the html has arrived; the program's script
comes after that first frame.
"""
import base64
import hashlib
import html as markup
import json
import os
import shutil
import sys

from page_hash import source_hash, style_of

HERE = os.path.dirname(os.path.abspath(__file__))
WORKER = "zhmi-sw.js"
MANIFEST = "zhmi.webmanifest"
# The title bar's icons, which the worker keeps as the page shows them; the
# manifest's large ones are fetched by the browser itself when the page is
# installed, and not kept, nor is the drawing (zhmi.svg), which the browser
# fetches itself for its tab and its manifest.
TITLE_ICONS = ("zhmi-16.png", "zhmi-32.png")


def expect(condition, what):
    if not condition:
        sys.exit("page_folder.py: %s %s" % (html_file, what))


def integrity(data):
    return "sha256-" + base64.b64encode(hashlib.sha256(data).digest()).decode("ascii")


def read(path, mode="r"):
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        return f.read()


def uncommented(name):
    """One of the page's scripts here, without its comment lines, which are for its reader here."""
    return "".join(line for line in read(os.path.join(HERE, name)).splitlines(True) if not line.lstrip().startswith("//"))


def write_stand_in(page, stand_in):
    style = style_of(page)
    expect(page.count("<main></main>") == 1 and page.count("<title>") == 1 and
           page.count("style-src " + source_hash(style)) == 1, "has no empty main, title or hashed style")
    page = page.replace("<main></main>", "<main>" + stand_in["html"] + "</main>")
    page = page.replace("<style>" + style + "</style>", "<style>" + style + stand_in["style"] + "\n</style>")
    page = page.replace("style-src " + source_hash(style), "style-src " + source_hash(style_of(page)))
    return page.replace(page[page.index("<title>"):page.index("</title>")], "<title>" + markup.escape(stand_in["caption"]))


def write_loader(page, script_name, script, wasm):
    tag = '<script async type="text/javascript" src="%s"></script>' % script_name
    expect(page.count(tag) == 1 and page.count("script-src 'self'") == 1, "does not load %s as expected" % script_name)
    loader = uncommented("page_loader.js")
    for name, value in (("SCRIPT", script_name), ("SCRIPT_HASH", integrity(script)), ("WASM_HASH", integrity(wasm)),
                        ("WORKER", WORKER)):
        loader = loader.replace("@%s@" % name, value)
    page = page.replace(tag, "<script>" + loader + "</script>")
    return page.replace("script-src 'self'", "script-src 'self' " + source_hash(loader))


def manifest(caption, program, start):
    fields = json.loads(read(os.path.join(HERE, "page.webmanifest")))
    fields.update(name=caption, short_name=program, start_url=start, scope="./", id=start)
    return json.dumps(fields, ensure_ascii=False, separators=(",", ":"))


def worker(folder, names):
    files = {name: integrity(read(os.path.join(folder, name), "rb")) for name in names}
    build = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    text = uncommented("page_worker.js")
    return text.replace("@FILES@", json.dumps(files)).replace("@ICONS@", json.dumps(TITLE_ICONS)).replace("@BUILD@", build)


def write(folder, name, text):
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        f.write(text)


html_file, stand_in_file, script_file, wasm_file, folder, *icons = sys.argv[1:]
stand_in = json.loads(read(stand_in_file))
script, wasm = read(script_file, "rb"), read(wasm_file, "rb")
page_name, script_name, wasm_name = (os.path.basename(f) for f in (html_file, script_file, wasm_file))
page = write_loader(write_stand_in(read(html_file), stand_in), script_name, script, wasm)

shutil.rmtree(folder, ignore_errors=True)
os.makedirs(folder)
write(folder, page_name, page)
for path in [script_file, wasm_file] + icons:
    shutil.copyfile(path, os.path.join(folder, os.path.basename(path)))
write(folder, MANIFEST, manifest(stand_in["caption"], os.path.splitext(page_name)[0], page_name))
write(folder, WORKER, worker(folder, [page_name, script_name, wasm_name, MANIFEST, *TITLE_ICONS]))
