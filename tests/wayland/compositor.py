"""A Wayland compositor of the test's own: sway on wlroots' headless backend,
run as an unprivileged user (sway refuses to run as root) with a private
runtime folder, and the tools that drive and read it: swaymsg for its tree
and commands, wtype for keys, wayvnc with the project's RFB client for the
pointer, grim for screenshots."""

import glob
import json
import os
import pwd
import shutil
import socket
import subprocess
import tempfile
import time

from rfb import Pointer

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


def unprivileged_user():
    """The user the compositor and the program run as: the caller, unless
    root, then a system user of the test's own, made if missing."""
    if os.getuid() != 0:
        return None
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
