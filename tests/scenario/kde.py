"""The scenario's adapters for KDE Plasma's window manager, kwin, each in a
D-Bus session of its own as an unprivileged user: on X11, kwin_x11 managing
the test's own X server, the window driven and read back as under openbox;
on Wayland, kwin_wayland's virtual output, clicked and typed to through its
fake-input protocol (kwin_fake_input.c), its windows listed by a KWin script
and read back through its screenshots on D-Bus (kwin_bus.py). On both, the
title bar that kwin's Breeze decoration draws is read by OCR."""

import json
import os
import re
import select
import shutil
import subprocess
import tempfile
import time

import facts
from compositor import Compositor
from desktop import SCREEN, Desktop, Failure, TitleBar, end, ocr_line, read_client, retry, wait_for
from lacking import lacking
from limits import CALL_S, CLICK_S, COMPOSITOR_S, TEXT_S, TOOL_S
from openbox import Openbox
from x11 import BareX, family, x

HERE = os.path.dirname(os.path.abspath(__file__))
OCR_TOOLS = ["tesseract", "convert"]
OCR_PACKAGES = "breeze, tesseract-ocr-rus, imagemagick"
# Breeze's title bar holds the window's icon in a square at its left end and
# three buttons (minimise, maximise, close) at its right end, each narrower
# than the bar is high; the caption is drawn between them.
BUTTONS = 3
# The rounded corners of Breeze's frame, in pixels, where what is behind the window shows.
CORNER = 3
# The program's icon, as the package installs it for the desktop, at its largest.
ICON = os.path.join(HERE, "..", "..", "resources", "hicolor", "zhmi-256.png")
# An icon cut to what it shows against the bar and scaled down, as compared.
ICON_CUT = ["-fuzz", "10%", "-trim", "+repage", "-resize", "16x16!"]
# The root mean square of the difference of two icons so cut, of full scale,
# below which they are one: zhmi's as Breeze draws it stands 0.06 off, kwin's
# own icon for a Wayland window 0.56.
ICON_LIMIT = 0.2
KEY_CODES = "/usr/include/linux/input-event-codes.h"
# Debian's own Python, for which python3-dbus is installed, whatever python3 a PATH finds first.
PYTHON = "/usr/bin/python3"


def caption_in(png, height):
    """The caption in PNG, a screenshot of a Breeze title bar HEIGHT pixels
    high, read by OCR between the icon and the buttons, upscaled for
    tesseract, whose Cyrillic is poor at the bar's size."""
    return ocr_line(png, "-chop", f"{height}x0", "-gravity", "east", "-chop", f"{BUTTONS * height}x0", "-resize", "400%",
                    "-colorspace", "gray")


def caption_read(title_bar):
    """The caption on the title bar that TITLE_BAR, a desktop's method,
    takes a screenshot of, read again for TEXT_S at most until it starts as
    the program's caption does, since kwin may draw a bar before its text
    (on a loaded machine read once as "О"); else the last reading."""
    deadline = time.monotonic() + TEXT_S
    while True:
        png, _, height = settled(title_bar)
        text = caption_in(png, height)
        if text.split()[:1] == facts.CAPTION.split()[:1] or time.monotonic() >= deadline:
            return text


def settled(title_bar):
    """What TITLE_BAR, a desktop's method, returns once kwin has drawn the
    bar whole (its close button there) and two looks 0.2 s apart show the
    same pixels: a bar read as the window is mapped may not be drawn yet."""
    def look_twice():
        first = title_bar()
        time.sleep(0.2)
        again = title_bar()
        close_button_in(again[0])
        return again if magick(first[0], "-depth", "8", "rgb:-") == magick(again[0], "-depth", "8", "rgb:-") else None
    return wait_for(CLICK_S, "the title bar drawn whole and settled", look_twice, lambda seen: seen is not None)


def close_button_in(png):
    """The middle of the close button's glyph, the rightmost thing drawn in
    the text's dark colour on the title bar in PNG: its x, from the bar's
    left. Only the bar's middle rows are read, below the rounded corners,
    where what is behind the window shows."""
    dark = subprocess.run(["convert", "png:-", "-gravity", "center", "-crop", "100%x50%+0+0", "+repage", "-colorspace",
                           "gray", "-negate", "-threshold", "50%", "-scale", "x1!", "-depth", "8", "gray:-"],
                          input=png, capture_output=True, check=True, timeout=TOOL_S).stdout
    columns = [i for i, level in enumerate(dark) if level]
    if not columns:
        raise Failure("no button drawn on the title bar")
    right = columns[-1]
    left = right
    while left - 1 in columns:
        left -= 1
    return (left + right) // 2


def icon_shown(scenario):
    """The title bar carries the program's icon where Breeze draws it, in a
    square at its left end: what is drawn there, cut to itself and scaled
    down, stands within ICON_LIMIT of the program's icon on the bar's colour
    scaled alike. Other icons (kwin's for a Wayland window it knows no
    desktop entry of) stand several times further off."""
    png, _, height = settled(scenario.desktop.title_bar)
    square = height - 2 * CORNER
    background = subprocess.run(["convert", "png:-", "-format", f"%[pixel:p{{{CORNER},{height // 2}}}]", "info:"],
                                input=png, capture_output=True, check=True, timeout=TOOL_S).stdout.decode()
    drawn = magick(png, "-crop", f"{square}x{square}+{CORNER}+{CORNER}", "+repage", *ICON_CUT)
    own = magick(open(ICON, "rb").read(), "-background", background, "-flatten", *ICON_CUT)
    with tempfile.TemporaryDirectory() as folder:
        for name, image in (("drawn.png", drawn), ("own.png", own)):
            with open(os.path.join(folder, name), "wb") as out:
                out.write(image)
        said = subprocess.run(["compare", "-metric", "RMSE", "drawn.png", "own.png", "null:"], cwd=folder,
                              capture_output=True, timeout=TOOL_S).stderr.decode()
    difference = float(re.search(r"\(([\d.e-]+)\)", said)[1])
    if difference > ICON_LIMIT:
        raise Failure(f"the title bar's icon differs from the program's by {difference:.3f} (at most {ICON_LIMIT}): "
                      f"another icon, or none")
    print(f"icon: the title bar's differs from the program's by {difference:.3f}")


def magick(png, *options):
    """The image PNG converted by ImageMagick's OPTIONS, as a PNG unless the last option names another output."""
    output = [] if options and options[-1].endswith(":-") else ["png:-"]
    return subprocess.run(["convert", "png:-", *options, *output], input=png, capture_output=True, check=True,
                          timeout=TOOL_S).stdout


class Session(Compositor):
    """kwin in a D-Bus session of its own: the session's address is kept in
    the private folder for the tools that talk to kwin on its bus."""

    def _start(self, command, **env):
        self.server = self.start(["dbus-run-session", "--", "sh", "-c",
                                  'printf %s "$DBUS_SESSION_BUS_ADDRESS" > bus.address && exec "$@"', "sh", *command],
                                 "compositor.log", QT_LOGGING_RULES="kwin_scripting.debug=true", **env)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.await_(COMPOSITOR_S, "the D-Bus session of kwin", self._bus_address)

    def await_(self, limit, what, probe, done=bool):
        """wait_for, failing with kwin's log: kwin says there why it is not ready."""
        try:
            return wait_for(limit, what, probe, done)
        except Failure as failure:
            raise Failure(f"{failure}\nkwin's log:\n{self.log('compositor.log')}") from None

    def _bus_address(self):
        self._alive()
        try:
            with open(os.path.join(self.folder, "bus.address")) as address:
                return address.read()
        except FileNotFoundError:
            return None

    def close(self):
        # dbus-run-session, terminated, may leave kwin and its bus behind:
        # the whole family ends. What the bus started (kglobalaccel5 on X11)
        # is no child of it, and ends as the bus goes.
        if getattr(self, "server", None):
            for pid in reversed(family(self.server.pid)):
                subprocess.run(["kill", str(pid)], capture_output=True)
        super().close()


class KWinX11(Session):
    """kwin_x11 replacing any window manager of the X server DISPLAY; what
    else starts in its session is shown there too."""

    def _start(self, display):
        self.env["DISPLAY"] = display
        super()._start(["kwin_x11", "--replace"])


class KdeX11(Openbox):
    """kwin_x11 as the window manager of the test's own X server, as a
    Plasma session on X11 starts it; the Breeze frame, which kwin draws only
    with Debian's breeze package installed, checked as openbox's."""

    name = "KDE Plasma on X11"
    tools = [*BareX.tools, "kwin_x11", *OCR_TOOLS]
    packages = f"{BareX.packages}, kwin-x11, {OCR_PACKAGES}"
    takes = {"wine": False, "close": "key"}

    def setup(self, guard):
        self.kwin = guard.enter_context(KWinX11(os.environ["DISPLAY"]))
        self.kwin.await_(COMPOSITOR_S, "kwin_x11 managing the display", self.manager, lambda name: name == '"KWin"')

    def manager(self):
        """The name of the window manager on the display, as it says it."""
        self.kwin._alive()
        check = x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").rpartition(" ")[2].strip()
        if not check.startswith("0x"):
            return "no window manager on the display"
        return x("xprop", "-id", check, "_NET_WM_NAME").partition("= ")[2].strip() or f"an unnamed window manager ({check})"

    def start(self, program):
        self.process = self.kwin.start_program(program)

    def title_bar(self):
        """A screenshot of the title bar, as the screen shows it, its place and height."""
        left, right, top, _ = self.extents()
        cx, cy, width, _ = self.client()
        png = subprocess.run(["import", "-window", "root", "-crop", f"{width + left + right}x{top}+{cx - left}+{cy - top}",
                              "+repage", "png:-"], capture_output=True, check=True, timeout=TOOL_S).stdout
        return TitleBar(png, (cx - left, cy - top), top)

    def focus(self):
        """The focus given as a user gives it, by a click on the title bar:
        kwin keeps it from a window that asks for it (wmctrl), and may not
        give it to one mapped on a busy machine."""
        _, (left, top), height = self.title_bar()
        x("xdotool", "mousemove", str(left + self.client()[2] // 3), str(top + height // 2), "click", "1", check=True)

    def title_text(self):
        # Breeze draws an inactive window's caption faint, which OCR misreads.
        self.focus()
        return caption_read(self.title_bar)

    def close(self):
        if self.option.close == "key":
            # kwin takes its global shortcuts only once kglobalaccel, which
            # it starts on the session bus, has them: on a busy machine that
            # may be seconds after it manages windows.
            retry(4, lambda: self.focus() or x("xdotool", "key", "alt+F4", check=True),
                  lambda: self.status(CLICK_S) is not None)
            return
        png, (left, top), height = self.title_bar()
        x("xdotool", "mousemove", str(left + close_button_in(png)), str(top + height // 2), "click", "1", check=True)

    def named_steps(self):
        return [("icon", icon_shown)]

    def logs(self):
        return f"the display: {self.seen()}\n{self.kwin.logs('kwin')}"


def key_codes(name):
    """The Linux input codes of the keys of NAME, X keysym names joined by
    "+" (such as "alt+F4"), as the kernel's header numbers them."""
    with open(KEY_CODES) as header:
        codes = dict(re.findall(r"^#define KEY_(\w+)\s+(\d+)", header.read(), re.M))
    names = ["LEFTALT" if key == "alt" else key.upper() for key in name.split("+")]
    if not all(key in codes for key in names):
        raise Failure(f"no input code for the key {name!r} in {KEY_CODES}")
    return [codes[key] for key in names]


class FakeInput:
    """The compositor's fake-input protocol, through kwin_fake_input run
    for the whole test: a command a line, each answered once handled."""

    def __init__(self, kwin, tool):
        with open(os.path.join(kwin.folder, "fake_input.log"), "w") as log:
            self.process = subprocess.Popen([tool], env=kwin.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            stderr=log, cwd=kwin.folder, text=True, **kwin._as_user())
        kwin.processes.append(self.process)
        self.log = lambda: kwin.log("fake_input.log")

    def send(self, command):
        try:
            self.process.stdin.write(command + "\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            pass
        ready, _, _ = select.select([self.process.stdout], [], [], CALL_S)
        answer = self.process.stdout.readline().strip() if ready else f"no answer within {CALL_S}"
        if answer != "ok":
            raise Failure(f"kwin's fake input did not take {command!r}: {answer or 'it ended'}; {self.log()}")

    def click(self, x_, y):
        self.send(f"click {x_} {y}")

    def move(self, x_, y):
        self.send(f"move {x_} {y}")

    def key(self, name):
        self.send("key " + " ".join(key_codes(name)))

    def close(self):
        self.process.stdin.close()
        end(self.process)


# A KWin script that writes every window kwin manages to its log, a line
# each after MARK: the process, kwin's id, caption and application id, the
# frame's and the client's rectangles in layout pixels; then MARK and end.
LIST_WINDOWS = """workspace.clientList().forEach(function (w) {
    print("MARK " + JSON.stringify({pid: w.pid, id: w.internalId.toString(), caption: w.caption,
                                    app: w.desktopFileName, frame: [w.x, w.y, w.width, w.height],
                                    client: String(w.bufferGeometry)}));
});
print("MARK end");
"""


class KWinWayland(Session):
    """kwin_wayland on a virtual output, with no Xwayland: permission to
    take screenshots and to send fake input granted to any client."""

    def _start(self, fake_input):
        # /usr/bin/kwin_wayland carries a file capability (cap_sys_resource)
        # that a machine may refuse to grant, which then refuses to run it at
        # all ("Operation not permitted"); kwin runs without it. A plain copy
        # carries no capability, which copy2 would copy as an attribute.
        kwin = os.path.join(self.folder, "kwin_wayland")
        shutil.copyfile(shutil.which("kwin_wayland"), kwin)
        os.chmod(kwin, 0o755)
        super()._start([kwin, "--virtual", "--width", str(SCREEN[0]), "--height", str(SCREEN[1]), "--socket",
                        "wayland-zhmi", "--no-lockscreen", "--no-kactivities"],
                       KWIN_WAYLAND_NO_PERMISSION_CHECKS="1", KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1")
        self.env["WAYLAND_DISPLAY"] = self.await_(COMPOSITOR_S, "a Wayland socket of kwin", self.socket,
                                                  lambda seen: seen.startswith("wayland-"))
        self.await_(COMPOSITOR_S, "kwin's screenshots on its D-Bus session", lambda: self.bus("area", 0, 0, 1, 1))
        self.pointer = FakeInput(self, self.reachable(os.path.abspath(fake_input)))
        self.pointer.move(SCREEN[0] - 1, SCREEN[1] - 1)
        self.scripts = 0

    def socket(self):
        return self._wayland_socket() or f"kwin running, its folder holding only {sorted(os.listdir(self.folder))}"

    def bus(self, *arguments):
        """What kwin_bus.py answers, run as kwin's user on its session bus."""
        try:
            return self.run(PYTHON, self.reachable(os.path.join(HERE, "kwin_bus.py"), "-r"), *map(str, arguments))
        except subprocess.CalledProcessError as error:
            said = (error.stderr.decode().strip().splitlines() or ["nothing"])[-1]
            raise Failure(f"kwin_bus.py {' '.join(map(str, arguments))} failed, saying {said}") from None

    def windows(self):
        """The windows kwin manages, as LIST_WINDOWS writes them."""
        self._alive()
        self.scripts += 1
        mark = f"zhmi-windows-{self.scripts}"
        script = os.path.join(self.folder, f"{mark}.js")
        with open(script, "w") as out:
            out.write(LIST_WINDOWS.replace("MARK", mark))
        self.bus("script", script, mark)
        return wait_for(CALL_S, f"the list of kwin's windows from its script {mark}", lambda: self.listed(mark),
                        lambda seen: seen is not None)

    def listed(self, mark):
        with open(os.path.join(self.folder, "compositor.log"), errors="replace") as log:
            lines = [line.partition(mark + " ")[2] for line in log if mark + " " in line]
        if "end\n" not in lines:
            return None
        return [json.loads(line) for line in lines[:lines.index("end\n")]]


def rectangle(text):
    """(x, y, width, height) of a rectangle as a KWin script writes it: QRectF(x, y, width, height)."""
    return tuple(round(float(v)) for v in re.findall(r"-?[\d.]+", text))


class KdeWayland(Desktop):
    """kwin_wayland as a Plasma session on Wayland runs it; the window
    placed by kwin, with the Breeze frame that kwin draws for it."""

    name = "KDE Plasma on Wayland"
    tools = ["kwin_wayland", "dbus-run-session", *OCR_TOOLS]
    packages = f"kwin-wayland, dbus, {OCR_PACKAGES}"
    takes = {"close": "key"}
    node = None

    def lacks(self):
        super().lacks()
        fake_input = os.environ.get("ZHMI_KWIN_FAKE_INPUT")
        if not fake_input or not os.path.exists(fake_input):
            lacking("kwin_fake_input in ZHMI_KWIN_FAKE_INPUT (the build's, made where wayland-scanner, wayland-client "
                    "and plasma-wayland-protocols are found)")
        if subprocess.run([PYTHON, "-c", "import dbus"], capture_output=True).returncode:
            lacking(f"dbus module of {PYTHON} (python3-dbus)")

    def setup(self, guard):
        self.kwin = guard.enter_context(KWinWayland(os.environ["ZHMI_KWIN_FAKE_INPUT"]))

    def start(self, program):
        # A Wayland session of KDE, as its login sets it, from which Qt picks its platform.
        self.process = self.kwin.start_program(program, XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="KDE")

    def window(self):
        """The program's window as kwin lists it: found only among those of the process started."""
        self.running()
        listed = self.kwin.windows()
        self.node = next((w for w in listed if w["pid"] == self.process.pid), None)
        return self.node or listed

    def await_window(self, seconds):
        node = wait_for(seconds, f"a window of process {self.process.pid} among kwin's", self.window,
                        lambda seen: isinstance(seen, dict))
        if node["app"] != "zhmi" or not node["caption"].startswith(facts.CAPTION):
            raise Failure(f"the window is not one of application id zhmi titled '{facts.CAPTION}': {node}")
        # kwin draws the frame with its Breeze decoration, and without the
        # package breeze none at all.
        if node["frame"][1] >= rectangle(node["client"])[1]:
            raise Failure(f"kwin drew no title bar above the window: {node}")
        return f"app id {node['app']} '{node['caption']}', frame {node['frame']}, client {node['client']}"

    def client(self):
        """The client area's place in the layout and size, (x, y, width, height)."""
        if not isinstance(self.window(), dict):
            raise Failure("the program's window is gone from kwin's list")
        return rectangle(self.node["client"])

    def look(self):
        self.running()
        return read_client(self.kwin.bus("window", self.node["id"]), self.fuzz)

    def click(self, x_, y):
        left, top = self.client()[:2]
        self.kwin.pointer.click(left + x_, top + y)
        self.kwin.pointer.move(SCREEN[0] - 1, SCREEN[1] - 1)

    def key(self, name):
        self.kwin.pointer.key(name)

    def title_bar(self):
        """A screenshot of the title bar, as the screen shows it, its place and height."""
        frame_x, frame_y, width, _ = self.node["frame"]
        height = self.client()[1] - frame_y
        return TitleBar(self.kwin.bus("area", frame_x, frame_y, width, height), (frame_x, frame_y), height)

    def title_text(self):
        return caption_read(self.title_bar)

    def named_steps(self):
        return [("icon", icon_shown)]

    def close(self):
        if self.option.close == "key":
            self.kwin.pointer.key("alt+F4")
            return
        png, (left, top), height = self.title_bar()
        self.kwin.pointer.click(left + close_button_in(png), top + height // 2)

    def logs(self):
        return self.kwin.logs("kwin")
