"""The hashes by which the page's content security policy names its one
inline script and its one inline style."""
import base64
import hashlib
import re


def source_hash(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode("ascii")


def style_of(html):
    return re.search(r"<style>(.*?)</style>", html, re.S).group(1)
