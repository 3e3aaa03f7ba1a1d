"""A Wayland compositor of the test's own, as the desktops' adapters share
it: run as an unprivileged user (the compositors refuse or misbehave as
root) with a private runtime folder, which holds the sockets and the logs,
and the processes started in it, which end with it."""

import fcntl
import glob
import os
import pwd
import re
import shutil
import subprocess
import tempfile

from desktop import end, exited, tail
from limits import TOOL_S

USER = "zhmi-wayland"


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


class Compositor:
    """What the compositors of the tests share: an unprivileged user, a
    private runtime folder that holds the sockets and the logs, and the
    processes started in it, which end with it. A subclass starts the
    compositor itself, as server, in _start, when entered as a context
    manager; what it started ends, and its folder goes, on the way out, or
    as soon as it fails to start."""

    def __init__(self, *options):
        self.options = options

    def __enter__(self):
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
            self._start(*self.options)
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *_):
        self.close()
        return False

    def start(self, command, log, **env):
        """Starts COMMAND as the compositor's user, its output to LOG in the
        private folder."""
        with open(os.path.join(self.folder, log), "w") as out:
            process = subprocess.Popen(command, env={**self.env, **env}, stdin=subprocess.DEVNULL, stdout=out,
                                       stderr=subprocess.STDOUT, cwd=self.folder, **self._as_user())
        self.processes.append(process)
        return process

    def start_program(self, program, **env):
        """Starts PROGRAM, a command line, as start does, its output to program.log."""
        return self.start([self.reachable(os.path.abspath(program[0])), *program[1:]], "program.log", **env)

    def run(self, *command):
        return subprocess.run(command, env=self.env, check=True, capture_output=True, timeout=TOOL_S, cwd=self.folder,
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
        return tail(os.path.join(self.folder, name))

    def logs(self, name):
        """What the compositor NAME and the program wrote, for a failure's message."""
        return f"{name}'s log:\n{self.log('compositor.log')}\nthe program's output:\n{self.log('program.log')}"

    def _alive(self):
        exited(self.server, "the compositor", os.path.join(self.folder, "compositor.log"))

    def _wayland_socket(self):
        self._alive()
        found = [os.path.basename(p) for p in glob.glob(os.path.join(self.folder, "wayland-*")) if not p.endswith(".lock")]
        return found[0] if found else None

    def close(self):
        if self.pointer:
            self.pointer.close()
        for process in reversed(self.processes):
            end(process)
        shutil.rmtree(self.folder, ignore_errors=True)
