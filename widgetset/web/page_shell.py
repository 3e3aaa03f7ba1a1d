"""page_shell.py TEMPLATE OUTPUT: writes the page's shell with the hash of its
one inline style in place of @STYLE_HASH@ in its content security policy,
and the style's comments, which are for its reader here, left out."""
import re
import sys

from page_hash import source_hash, style_of

template, output = sys.argv[1:]
with open(template, encoding="utf-8") as f:
    text = re.sub(r"/\*.*?\*/\n", "", f.read(), flags=re.S)
with open(output, "w", encoding="utf-8") as f:
    f.write(text.replace("@STYLE_HASH@", source_hash(style_of(text))))
