"""page_inline.py HTML SCRIPT OUTPUT: writes the page HTML with its script
SCRIPT inlined in place of the element that loads it, and named by its hash
in the page's content security policy instead of the page's own origin.

The script then runs as soon as the html is parsed, while the wasm it needs
is still arriving, instead of after a request of its own.
"""
import base64
import hashlib
import os
import sys

html_file, script_file, output = sys.argv[1:]
with open(html_file, encoding="utf-8") as f:
    html = f.read()
with open(script_file, encoding="utf-8") as f:
    script = f.read()
loader = '<script async type="text/javascript" src="%s"></script>' % os.path.basename(script_file)
digest = base64.b64encode(hashlib.sha256(script.encode("utf-8")).digest()).decode("ascii")
if html.count(loader) != 1 or html.count("script-src 'self'") != 1 or "</script" in script:
    sys.exit("page_inline.py: %s does not load %s as expected" % (html_file, script_file))
html = html.replace(loader, "<script>" + script + "</script>")
html = html.replace("script-src 'self'", "script-src 'sha256-%s'" % digest)
with open(output, "w", encoding="utf-8") as f:
    f.write(html)
