"""page_inline.py HTML SCRIPT STANDIN OUTPUT: writes the page HTML with its
script SCRIPT inlined in place of the element that loads it, and named by its
hash in the page's content security policy instead of the page's own origin;
and with the window that standin.js wrote to STANDIN in its main landmark,
that window's bounds in its style (rehashed) and its caption as its title.

The script then runs as soon as the html is parsed, while the wasm it needs
is still arriving, instead of after a request of its own; and the window is
painted as soon as the html has arrived, until the program shows its own.
"""
import html as markup
import json
import os
import sys

from page_hash import source_hash, style_of


def expect(condition, what):
    if not condition:
        sys.exit("page_inline.py: %s %s" % (html_file, what))


def inline_script(page, script):
    loader = '<script async type="text/javascript" src="%s"></script>' % os.path.basename(script_file)
    expect(page.count(loader) == 1 and page.count("script-src 'self'") == 1 and "</script" not in script,
           "does not load %s as expected" % script_file)
    page = page.replace(loader, "<script>" + script + "</script>")
    return page.replace("script-src 'self'", "script-src " + source_hash(script))


def write_stand_in(page, stand_in):
    style = style_of(page)
    expect(page.count("<main></main>") == 1 and page.count("<title>") == 1 and
           page.count("style-src " + source_hash(style)) == 1, "has no empty main, title or hashed style")
    page = page.replace("<main></main>", "<main>" + stand_in["html"] + "</main>")
    page = page.replace("<style>" + style + "</style>", "<style>" + style + stand_in["style"] + "\n</style>")
    page = page.replace("style-src " + source_hash(style), "style-src " + source_hash(style_of(page)))
    return page.replace(page[page.index("<title>"):page.index("</title>")], "<title>" + markup.escape(stand_in["caption"]))


html_file, script_file, stand_in_file, output = sys.argv[1:]
with open(html_file, encoding="utf-8") as f:
    page = f.read()
with open(script_file, encoding="utf-8") as f:
    script = f.read()
with open(stand_in_file, encoding="utf-8") as f:
    stand_in = json.load(f)
page = inline_script(write_stand_in(page, stand_in), script)
with open(output, "w", encoding="utf-8") as f:
    f.write(page)
