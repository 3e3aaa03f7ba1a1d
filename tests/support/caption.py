"""CAPTION: the main window's caption, read from the form description, which
says it once for the program and its tests."""
import os
import re

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "Unit1.form"), encoding="utf-8") as _form:
    CAPTION = re.search(r"^  Caption = '(.*)'$", _form.read(), re.M)[1]
