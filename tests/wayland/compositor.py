"""A Wayland compositor of the test's own: sway on wlroots' headless backend,
run as an unprivileged user (sway refuses to run as root) with a private
runtime folder, and the tools that drive and read it: swaymsg for its tree
and commands, wtype for keys, wayvnc with the project's RFB client for the
pointer, grim for screenshots."""

import fcntl
import glob
import json
import os
import re
import pwd
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from rfb import Pointer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from lacking import lacking  # noqa: E402

USER = "zhmi-wayland"


class Failure(Exception):
    pass


def wait_for(seconds, what, probe, done=bool):
    """Polls PROBE until DONE holds of what it returns, and returns that; at
    the limit fails saying WHAT was awaited and what the last probe saw."""
    limit = time.monotonic() + seconds
    while True:
        try:
            seen = probe()
        except (Failure, subprocess.CalledProcessError, json.JSONDecodeError, OSError) as error:
            seen = error
        else:
            if done(seen):
                return seen
        if time.monotonic() >= limit:
            raise Failure(f"{what} within {seconds} s; the last look saw: {seen}")
        time.sleep(0.05)


# What the compositors show where no window is: sway clears the output to a
# quarter of white, and weston's background is given that colour.
BACKGROUND = "srgb(63,63,63)"


def read_surface(png):
    """What the screenshot PNG shows, in device pixels: the surface, told
    from the background around it by a border of that colour, and in it the
    button, told from the form's colour at its corner. Returns the
    surface's place (x, y) in the screenshot, its size and the button's box
    as ImageMagick writes them (WxH, WxH+X+Y)."""
    seen = subprocess.run(["convert", "png:-", "-bordercolor", BACKGROUND, "-border", "1", "-fuzz", "1%", "-trim",
                           "-format", "%X %Y ", "-write", "info:", "+repage", "-fuzz", "3%", "-format", "%wx%h %@",
                           "info:"], input=png, capture_output=True, check=True, timeout=20).stdout.decode().split()
    return (int(seen[0]) - 1, int(seen[1]) - 1), seen[2], seen[3]


def run_scenario(tools, packages, make, scenario):
    """Makes a compositor with MAKE and runs SCENARIO on it; returns the exit
    status, having printed PASS, or FAIL with what failed and the logs.
    Lacking any of TOOLS (from PACKAGES) it ends as lacking.py says."""
    missing = [tool for tool in tools if not shutil.which(tool)]
    if missing:
        lacking(f"{' '.join(missing)} ({packages})")
    compositor = None
    try:
        compositor = make()
        scenario(compositor)
    except Failure as failure:
        print(f"FAIL: {failure}")
        if compositor:
            print(f"the compositor's log:\n{compositor.log('compositor.log')}\n"
                  f"the program's output:\n{compositor.log('program.log')}")
        return 1
    finally:
        if compositor:
            compositor.close()
    print("PASS")
    return 0


def unprivileged_user():
    """The user the compositor and the program run as: the caller, unless
    root, then a system user of the test's own, made if missing. Tests run
    at once make it one at a time, under a lock."""
    if os.getuid() != 0:
        return None
    with open("/tmp/zhmi-wayland-user.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            return pwd.getpwnam(USER)
        except KeyError:
            subprocess.run(["useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", USER], check=True)
            return pwd.getpwnam(USER)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Compositor:
    """What the compositors of the tests share: an unprivileged user, a
    private runtime folder that holds the sockets and the logs, and the
    processes started in it, which end with it. A subclass starts the
    compositor itself, as server, in _start."""

    def __init__(self, *options):
        self.user = unprivileged_user()
        self.folder = tempfile.mkdtemp(prefix="zhmi-wayland-")
        os.chmod(self.folder, 0o700)
        if self.user:
            os.chown(self.folder, self.user.pw_uid, self.user.pw_gid)
        self.processes = []
        self.pointer = None
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.folder,
                    "XDG_RUNTIME_DIR": self.folder, "LANG": "C.UTF-8"}
        # A sanitizer build's program keeps the options its suite gives it,
        # such as the suppressions of the system libraries' own leaks.
        self.env.update({k: re.sub(r"(?<!_)suppressions=([^:]+)", lambda m: "suppressions=" + self.reachable(m[1], "-r"), v)
                         for k, v in os.environ.items() if k.endswith("SAN_OPTIONS")})
        try:
            self._start(*options)
        except BaseException:
            self.close()
            raise

    def start(self, command, log, **env):
        """Starts COMMAND as the compositor's user, its output to LOG in the
        private folder."""
        with open(os.path.join(self.folder, log), "w") as out:
            process = subprocess.Popen(command, env={**self.env, **env}, stdin=subprocess.DEVNULL, stdout=out,
                                       stderr=subprocess.STDOUT, cwd=self.folder, **self._as_user())
        self.processes.append(process)
        return process

    def run(self, *command):
        return subprocess.run(command, env=self.env, check=True, capture_output=True, timeout=20, cwd=self.folder,
                              **self._as_user()).stdout

    def reachable(self, path, test="-x"):
        """PATH, or a copy of it in the private folder where the compositor's
        user cannot run it (or, with test "-r", read it) in place, as in a
        checkout in root's home."""
        if not self.user or subprocess.run(["test", test, path], **self._as_user()).returncode == 0:
            return path
        copy = os.path.join(self.folder, os.path.basename(path))
        shutil.copy2(path, copy)
        os.chown(copy, self.user.pw_uid, self.user.pw_gid)
        return copy

    def _as_user(self):
        if not self.user:
            return {}
        return {"user": self.user.pw_uid, "group": self.user.pw_gid, "extra_groups": []}

    def log(self, name):
        try:
            with open(os.path.join(self.folder, name)) as log:
                return log.read()[-2000:]
        except OSError as error:
            return str(error)

    def _alive(self):
        if self.server.poll() is not None:
            raise Failure(f"the compositor ended with status {self.server.returncode}:\n{self.log('compositor.log')}")

    def _wayland_socket(self):
        self._alive()
        found = [os.path.basename(p) for p in glob.glob(os.path.join(self.folder, "wayland-*")) if not p.endswith(".lock")]
        return found[0] if found else None

    def close(self):
        if self.pointer:
            self.pointer.close()
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class Sway(Compositor):
    """sway on a headless output of 1280 by 1024, floating zhmi's window when
    FLOATING, at SCALE."""

    def _start(self, floating, scale):
        config = os.path.join(self.folder, "config")
        with open(config, "w") as out:
            out.write("xwayland disable\noutput HEADLESS-1 resolution 1280x1024\n")
            if floating:
                out.write('for_window [app_id="zhmi"] floating enable\n')
        self.server = self.start(["sway", "-c", config], "compositor.log", WLR_BACKENDS="headless",
                                 WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        self.env["SWAYSOCK"] = wait_for(30, "no IPC socket of sway", self._ipc_socket)
        self.env["WAYLAND_DISPLAY"] = wait_for(30, "no Wayland socket of sway", self._wayland_socket)
        wait_for(30, "no output HEADLESS-1", lambda: any(o["name"] == "HEADLESS-1" for o in self.msg("-t", "get_outputs")))
        if scale != 1:
            self.msg("output", "HEADLESS-1", "scale", str(scale))
        self.pointer = self._vnc()

    def _ipc_socket(self):
        self._alive()
        found = glob.glob(os.path.join(self.folder, "sway-ipc.*.sock"))
        return found[0] if found else None

    def msg(self, *arguments):
        return json.loads(self.run("swaymsg", "-r", *arguments))

    def _vnc(self):
        port = free_port()
        vnc = self.start(["wayvnc", "-o", "HEADLESS-1", "127.0.0.1", str(port)], "wayvnc.log")

        def connected():
            if vnc.poll() is not None:
                raise Failure(f"wayvnc ended with status {vnc.returncode}:\n{self.log('wayvnc.log')}")
            return Pointer("127.0.0.1", port)
        return wait_for(30, "no connection to wayvnc", connected)

    def window(self, pid):
        """The node of sway's tree that is the window of process PID, or None."""
        def nodes(node):
            yield node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                yield from nodes(child)
        return next((n for n in nodes(self.msg("-t", "get_tree")) if n.get("pid") == pid), None)

    def screenshot(self, x, y, width, height):
        """The PNG of the layout's rectangle at (x, y), WIDTH by HEIGHT, in
        the output's device pixels."""
        return self.run("grim", "-g", f"{x},{y} {width}x{height}", "-")

    def key(self, name):
        self.run("wtype", "-k", name)


class Weston(Compositor):
    """weston's headless backend with its desktop shell, on an output of
    1280 by 1024 with a plain background and no panel; its debugging
    protocols on, which its screenshooter needs."""

    def _start(self):
        config = os.path.join(self.folder, "weston.ini")
        with open(config, "w") as out:
            out.write("[core]\nidle-time=0\n[shell]\nbackground-color=0xff3f3f3f\npanel-position=none\n")
        self.server = self.start(["weston", "--backend=headless-backend.so", "--width=1280", "--height=1024",
                                  "--use-pixman", "--debug", f"--config={config}", "--socket=wayland-1"],
                                 "compositor.log")
        self.env["WAYLAND_DISPLAY"] = wait_for(30, "no Wayland socket of weston", self._wayland_socket)

    def globals(self):
        """The interfaces weston offers its clients."""
        return self.run("weston-info").decode()

    def screenshot(self):
        """The PNG of the whole output, as weston's screenshooter writes it
        into the folder it runs in."""
        self.run("weston-screenshooter")
        shots = glob.glob(os.path.join(self.folder, "wayland-screenshot-*.png"))
        if len(shots) != 1:
            raise Failure(f"weston's screenshooter left {len(shots)} screenshots, not one")
        with open(shots[0], "rb") as shot:
            png = shot.read()
        os.remove(shots[0])
        return png
