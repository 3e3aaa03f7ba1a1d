"""page_shell.py TEMPLATE OUTPUT: writes the page's shell with the hash of its
one inline style in place of @STYLE_HASH@ in its content security policy."""
import base64
import hashlib
import re
import sys

template, output = sys.argv[1:]
with open(template, encoding="utf-8") as f:
    text = f.read()
style = re.search(r"<style>(.*?)</style>", text, re.S).group(1)
digest = base64.b64encode(hashlib.sha256(style.encode("utf-8")).digest()).decode("ascii")
with open(output, "w", encoding="utf-8") as f:
    f.write(text.replace("@STYLE_HASH@", "'sha256-%s'" % digest))
