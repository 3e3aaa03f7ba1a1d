"""installed_gnome.py PROGRAM: the installed PROGRAM, started through a link
of another name, in GNOME's shell on Wayland (headless, in Russian), as the
desktop meets it: the shell tracks
its window as the application of the installed desktop entry, and its top
bar shows that application's name in the session's language, read from a
screenshot, beside the icon the entry names, which the icon theme holds."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scenario"))
import facts  # noqa: E402
from desktop import SCREEN, Failure, exited, wait_for  # noqa: E402
from gnome import Mutter, RemoteDesktop, session_env, title_text  # noqa: E402
from limits import TEXT_S, WINDOW_S  # noqa: E402

ENTRY = "/usr/share/applications/zhmi.desktop"
LANGUAGE = "ru"
# The top bar's left end: the overview's button, then the focused application's icon and name.
TOP_BAR = (0, 0, SCREEN[0] // 2, 32)


def entry(key):
    with open(ENTRY, encoding="utf-8") as text:
        return next(line.split("=", 1)[1].strip() for line in text if line.startswith(f"{key}="))


def windows(remote):
    """The shell's windows as Shell.Introspect lists them: title, app id."""
    listed = remote.call(None, "/org/gnome/Shell/Introspect", "GetWindows", "()",
                         interface="org.gnome.Shell.Introspect", destination="org.gnome.Shell.Introspect")[0]
    return [(w.get("title"), w.get("app-id")) for w in listed.values()]


def main(program):
    with Mutter(True, {"LANGUAGE": LANGUAGE}) as shell:
        return in_shell(shell, program)


def in_shell(shell, program):
    remote = None
    try:
        remote = RemoteDesktop(shell)
        # The shell lets only the desktop's portal introspect its windows.
        remote.call(None, "/org/freedesktop/DBus", "RequestName", "(su)", "org.freedesktop.impl.portal.desktop.gnome", 0,
                    interface="org.freedesktop.DBus", destination="org.freedesktop.DBus")
        # Started through a link of another name, the window keeps the class
        # by which the shell finds its desktop entry.
        link = os.path.join(shell.folder, "Other")
        os.symlink(program, link)
        process = shell.start([link], "program.log", **session_env("wayland", {}))
        try:
            check(remote, process)
        except Failure as failure:
            print(f"FAIL: {failure}\nthe shell's log:\n{shell.log('compositor.log')}\n"
                  f"the program's output:\n{shell.log('program.log')}")
            return 1
    finally:
        if remote:
            remote.close()
    print("PASS")
    return 0


def check(remote, process):
    def own():
        exited(process)
        return [w for w in windows(remote) if w[0] == facts.CAPTION]
    window = wait_for(WINDOW_S, f"a window titled '{facts.CAPTION}' among the shell's", own)[0]
    wanted = os.path.basename(ENTRY)
    if window[1] != wanted:
        raise Failure(f"the shell tracks the window as the application {window[1]!r}, not as {wanted!r}")
    print(f"the shell tracks the window as {window[1]}")
    name = entry(f"Name[{LANGUAGE}]")
    # The shell starts in its overview, which Escape leaves for the desktop.
    remote.key("escape")
    # The top bar sets the name in small capitals, which OCR reads as small letters.
    text = wait_for(TEXT_S, f"the top bar showing the application's name {name!r}",
                    lambda: title_text(remote.screenshot(*TOP_BAR)), lambda seen: name.lower() in seen.lower().split())
    print(f"the top bar reads {text!r}")
    icon = themed_icon(entry("Icon"))
    owner = subprocess.run(["dpkg-query", "-S", icon or "-"], capture_output=True, text=True).stdout.split(":")[0]
    if owner != "zhmi":
        raise Failure(f"the icon theme finds the entry's icon {entry('Icon')!r} at {icon}, not in the package zhmi")
    print(f"beside it the entry's icon, from the package: {icon}")


def themed_icon(name):
    """The file that GTK's icon theme, the shell's, gives for the icon NAME at the top bar's size."""
    import gi
    gi.require_version("Gtk", "3.0")
    from gi.repository import Gtk
    found = Gtk.IconTheme.new().lookup_icon(name, 16, 0)
    return found and found.get_filename()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
