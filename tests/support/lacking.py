"""What a Python test does when the machine lacks what it needs (an X
display, a browser): run alone it is skipped (status 77, which ctest counts
as a skip); in CI, or when scripts/test.sh runs the suite (ZHMI_STRICT), it
fails, since nothing there may be skipped silently. The shell scripts'
counterpart is `lacking` in tests/support/lacking.sh."""

import os
import shutil
import sys


def lacking(what):
    if os.environ.get("CI") or os.environ.get("ZHMI_STRICT"):
        print(f"FAIL: no {what}, and this run may skip nothing")
        sys.exit(1)
    print(f"SKIP: no {what}")
    sys.exit(77)


def lacking_tools(tools, packages):
    """Ends as lacking unless every program of TOOLS is on PATH; PACKAGES
    names the packages that bring them."""
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        lacking(f"{' '.join(missing)} ({packages})")
