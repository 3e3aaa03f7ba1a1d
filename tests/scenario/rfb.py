"""A client of the remote framebuffer protocol (RFC 6143) that does only
what the tests need of a VNC server: it connects without authentication and
sends pointer events, which the server hands to its compositor as a virtual
pointer. It never asks for the framebuffer: screenshots are taken otherwise."""

import socket
import struct
import time

from limits import CALL_S


class RfbError(Exception):
    pass


class Pointer:
    """A connection to the VNC server at HOST:PORT, after its handshake."""

    def __init__(self, host, port):
        self.sock = socket.create_connection((host, port), timeout=CALL_S)
        self._handshake()

    def _read(self, count):
        data = b""
        while len(data) < count:
            chunk = self.sock.recv(count - len(data))
            if not chunk:
                raise RfbError(f"the server closed the connection after {data!r}")
            data += chunk
        return data

    def _reason(self):
        (length,) = struct.unpack(">I", self._read(4))
        return self._read(length).decode(errors="replace")

    def _handshake(self):
        version = self._read(12)
        if not version.startswith(b"RFB 003."):
            raise RfbError(f"the server greets with {version!r}, not a protocol version")
        self.sock.sendall(b"RFB 003.008\n")
        (count,) = self._read(1)
        if count == 0:
            raise RfbError(f"the server refuses the connection: {self._reason()}")
        types = self._read(count)
        if 1 not in types:
            raise RfbError(f"the server offers security types {list(types)}, not None (1)")
        self.sock.sendall(bytes([1]))
        (result,) = struct.unpack(">I", self._read(4))
        if result != 0:
            raise RfbError(f"the server failed the security handshake: {self._reason()}")
        self.sock.sendall(bytes([1]))  # ClientInit: share the desktop.
        self.width, self.height = struct.unpack(">HH", self._read(4))
        self._read(16)  # The pixel format, of no use without the framebuffer.
        self.name = self._reason()

    def move(self, x, y, buttons=0):
        """A PointerEvent: the pointer at (x, y) of the framebuffer, with the
        buttons of the mask BUTTONS down (1 is the left one)."""
        self.sock.sendall(struct.pack(">BBHH", 5, buttons, x, y))

    def click(self, x, y):
        self.move(x, y)
        time.sleep(0.05)
        self.move(x, y, 1)
        time.sleep(0.05)
        self.move(x, y)

    def close(self):
        self.sock.close()
