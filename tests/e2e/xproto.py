"""A few requests of the X11 protocol over the server's local socket, standard library only.

The end-to-end tests and the start-up benchmark need what the command-line tools do slowly or
not at all: screen pixels in a tight polling loop, the exact rectangles of a window's shape,
fake pointer input without a process per event, and the text of the clipboard.
"""

import os
import select
import socket
import struct
import time
import zlib

_EVENT_SELECTION_NOTIFY = 31


class XError(Exception):
    pass


class Image:
    """Pixels as (r, g, b) rows; x, y are relative to the captured rectangle."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def Pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i : i + 3])

    def Crop(self, x, y, width, height):
        rows = []
        for row in range(y, y + height):
            start = (row * self.width + x) * 3
            rows.append(self.rgb[start : start + width * 3])
        return Image(width, height, b"".join(rows))

    def __eq__(self, other):
        return isinstance(other, Image) and (self.width, self.height, self.rgb) == (
            other.width,
            other.height,
            other.rgb,
        )

    def SavePng(self, path):
        def Chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        stride = self.width * 3
        raw = b"".join(b"\0" + self.rgb[r * stride : (r + 1) * stride] for r in range(self.height))
        png = (
            b"\x89PNG\r\n\x1a\n"
            + Chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
            + Chunk(b"IDAT", zlib.compress(raw, 9))
            + Chunk(b"IEND", b"")
        )
        with open(path, "wb") as f:
            f.write(png)


def _Pad(n):
    return (4 - n % 4) % 4


class Connection:
    """One client connection to display ":N" (no authorization: the tests' own servers)."""

    def __init__(self, display):
        number = display.lstrip(":").split(".")[0]
        self.sock_ = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock_.connect("/tmp/.X11-unix/X" + number)
        self.sock_.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
        head = self._Read(8)
        extra = self._Read(struct.unpack_from("<H", head, 6)[0] * 4)
        if head[0] != 1:
            raise XError("connection refused: " + extra[: head[1]].decode(errors="replace"))
        self.idBase_, self.idMask_ = struct.unpack_from("<II", extra, 4)
        vendorLen, _, _, formats = struct.unpack_from("<HHBB", extra, 16)
        screenAt = 32 + vendorLen + _Pad(vendorLen) + 8 * formats
        (self.root,) = struct.unpack_from("<I", extra, screenAt)
        self.width, self.height = struct.unpack_from("<HH", extra, screenAt + 20)
        self.nextId_ = 0
        self.events_ = []
        self.extensions_ = {}

    def Close(self):
        self.sock_.close()

    def __enter__(self):
        return self

    def __exit__(self, *args):
        self.Close()

    def _Read(self, n):
        data = bytearray()
        while len(data) < n:
            chunk = self.sock_.recv(n - len(data))
            if not chunk:
                raise XError("connection closed by the server")
            data += chunk
        return bytes(data)

    def _Send(self, opcode, data1, body):
        body += b"\0" * _Pad(len(body))
        self.sock_.sendall(struct.pack("<BBH", opcode, data1, 1 + len(body) // 4) + body)

    def _Reply(self):
        while True:
            packet = self._Read(32)
            kind = packet[0] & 0x7F
            if kind == 0:
                raise XError("request failed: error code %d" % packet[1])
            if kind == 1:
                return packet + self._Read(struct.unpack_from("<I", packet, 4)[0] * 4)
            self.events_.append(packet)

    def _Extension(self, name):
        if name not in self.extensions_:
            raw = name.encode()
            self._Send(98, 0, struct.pack("<Hxx", len(raw)) + raw)
            reply = self._Reply()
            if not reply[8]:
                raise XError("the server has no " + name + " extension")
            self.extensions_[name] = reply[9]
        return self.extensions_[name]

    def Sync(self):
        """Round trip: every request sent before has been handled by the server."""
        self._Send(43, 0, b"")
        self._Reply()

    def GetImage(self, x, y, width, height, drawable=None):
        """Screen pixels of the rectangle (root coordinates by default); 24-bit depth."""
        self._Send(
            73, 2, struct.pack("<IhhHHI", drawable or self.root, x, y, width, height, 0xFFFFFFFF)
        )
        data = self._Reply()[32 : 32 + width * height * 4]
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
        return Image(width, height, bytes(rgb))

    def ShapeRectangles(self, window, kind=0):
        """The window's shape (0 bounding, 2 input) as (x, y, w, h) rectangles."""
        self._Send(self._Extension("SHAPE"), 8, struct.pack("<IBxxx", window, kind))
        reply = self._Reply()
        (count,) = struct.unpack_from("<I", reply, 8)
        return [struct.unpack_from("<hhHH", reply, 32 + 8 * i) for i in range(count)]

    def FakeMotion(self, x, y):
        self._FakeInput(6, 0, x, y)

    def FakeButton(self, button, press):
        self._FakeInput(4 if press else 5, button, 0, 0)

    def _FakeInput(self, kind, detail, x, y):
        self._Send(
            self._Extension("XTEST"),
            2,
            struct.pack("<BBxxIIxxxxxxxxhhxxxxxxxB", kind, detail, 0, self.root, x, y, 0),
        )

    def InternAtom(self, name):
        raw = name.encode()
        self._Send(16, 0, struct.pack("<Hxx", len(raw)) + raw)
        return struct.unpack_from("<I", self._Reply(), 8)[0]

    def GetProperty(self, window, name):
        """The raw bytes of a window property (8-bit formats), or None when it is not set."""
        atom = self.InternAtom(name)
        self._Send(20, 0, struct.pack("<IIIII", window, atom, 0, 0, 1 << 20))
        reply = self._Reply()
        if struct.unpack_from("<I", reply, 8)[0] == 0:
            return None
        fmt, (length,) = reply[1], struct.unpack_from("<I", reply, 16)
        return reply[32 : 32 + length * max(1, fmt // 8)]

    def ClipboardText(self, timeoutSeconds=5.0):
        """The CLIPBOARD selection as UTF-8 text, or None when nobody owns it or its owner gives
        no answer within timeoutSeconds (a caller that waits for a text asks again)."""
        window = self.idBase_ | (self.nextId_ & self.idMask_)
        self.nextId_ += 1
        # An input-only window of our own receives the converted text in a property.
        self._Send(1, 0, struct.pack("<IIhhHHHHII", window, self.root, 0, 0, 1, 1, 0, 2, 0, 0))
        clipboard, utf8 = self.InternAtom("CLIPBOARD"), self.InternAtom("UTF8_STRING")
        target = self.InternAtom("MIRUKARU_E2E_CLIP")
        self._Send(24, 0, struct.pack("<IIIII", window, clipboard, utf8, target, 0))
        self.Sync()

        def Answer(event):  # a late answer to an earlier request is for another window
            return (
                event[0] & 0x7F == _EVENT_SELECTION_NOTIFY
                and struct.unpack_from("<I", event, 8)[0] == window
            )

        deadline = time.monotonic() + timeoutSeconds
        notify = None
        try:
            while notify is None:
                notify = next((e for e in self.events_ if Answer(e)), None)
                if notify is None:
                    # Whole events only: the stream is never left in the middle of one.
                    left = deadline - time.monotonic()
                    if left <= 0 or not select.select([self.sock_], [], [], left)[0]:
                        break
                    self.events_.append(self._Read(32))
            self.events_[:] = [
                e for e in self.events_ if e[0] & 0x7F != _EVENT_SELECTION_NOTIFY or Answer(e)
            ]
            if notify is None:
                return None
            self.events_.remove(notify)
            if struct.unpack_from("<I", notify, 20)[0] == 0:
                return None
            self._Send(20, 1, struct.pack("<IIIII", window, target, 0, 0, 1 << 20))
            reply = self._Reply()
            (length,) = struct.unpack_from("<I", reply, 16)
            return reply[32 : 32 + length].decode("utf-8", errors="replace")
        finally:
            self._Send(4, 0, struct.pack("<I", window))


def Display():
    return os.environ["DISPLAY"]
