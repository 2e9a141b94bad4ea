"""Drives the real program on a private X server: Xvfb with openbox, xdotool for input,
xwininfo/xprop for windows, and xproto for pixels, shapes and the clipboard.

A Session is one X server with its window manager and a private D-Bus session bus (what
dbus-run-session gives a program: no program autolaunches a bus of its own); a Calculator is
one copy of the program in a folder of its own, so its settings file (mirukaru.ini beside the
executable) is the test's. Everything a session starts, also what its children start in turn
(the accessibility bus, daemons a bus activates), carries the session's folder in its
environment and is ended with the session.
Face coordinates are pixels of the 150 x 235 window, relative to its top-left corner.
"""

import contextlib
import ctypes
import itertools
import json
import os
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time

import xproto

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
FACE_WIDTH, FACE_HEIGHT = 150, 235
MAIN_TITLE = "ミルカル"
APP_TITLE = "ミルカル改"

# Centres of the hot areas (all 18 x 16), named by the key words the probe and the core
# data files use ("AC" is all clear, "=" the equals key printed "+/-"); "exit", "help",
# "status" and "egg" are the face's other spots.
_KEY_ORIGINS = {
    "exit": (20, 98),
    "help": (43, 98),
    "BACK": (66, 98),
    "C": (89, 98),
    "AC": (112, 98),
    "MC": (20, 120),
    "1": (43, 120),
    "2": (66, 120),
    "3": (89, 120),
    "/": (112, 120),
    "MR": (20, 140),
    "4": (43, 140),
    "5": (66, 140),
    "6": (89, 140),
    "*": (112, 140),
    "MS": (20, 161),
    "7": (43, 161),
    "8": (66, 161),
    "9": (89, 161),
    "-": (112, 161),
    "M+": (20, 182),
    "0": (43, 182),
    ".": (66, 182),
    "=": (89, 182),
    "+": (112, 182),
}
KEYS = {name: (x + 9, y + 8) for name, (x, y) in _KEY_ORIGINS.items()}
KEYS["status"] = (17 + 16, 16 + 6)  # the word mark
KEYS["egg"] = (56 + 16, 80 + 8)  # the unmarked spot between display and keypad
DISPLAY_LABEL = (18, 43, 105, 18)
DISPLAY_POINT = (18 + 52, 43 + 9)
# Where each mark's ink lies on the glass (inside the labels, off the bezel).
MARK_AREAS = {"memory": (17, 40, 7, 9), "minus": (125, 39, 10, 11), "plus": (125, 51, 10, 12)}
BARE_FACE_POINT = (100, 20)  # plate right of the word mark, above the display
# The plate right of the egg's spot, between display and keypad: far enough from
# BARE_FACE_POINT that a press there after one here makes no double click.
OTHER_BARE_FACE_POINT = (140, 80)
MESSAGE_BLACK_POINT = (20, 56)  # the message window's black area, left of its text
MENU_POINT = (110, 205)  # plate below the keys, inside every outline; the menu
# opened there covers only the bottom-right corner

# Positions in the context menu, counted in Down presses (separators are skipped).
MENU_ITEMS = {"たまごっち電卓": 1, "ノーマル電卓": 2, "はめ込み電卓": 3, "バックアップ": 4, "バージョン情報": 5, "終了": 6}

DEFAULT_TIMEOUT = 15.0
_HERE = os.path.dirname(os.path.abspath(__file__))


class Timeout(AssertionError):
    pass


def WaitUntil(predicate, what, timeout=DEFAULT_TIMEOUT, interval=0.02):
    """Polls predicate until it returns something true, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def ReadIni(path):
    """{(section, key): value} of an initialization file in code page 932; names lower-cased,
    the first of duplicate keys wins."""
    values, section = {}, None
    with open(path, "rb") as f:
        for line in f.read().decode("cp932").splitlines():
            if line.startswith("["):
                section = line[1 : line.index("]")].lower() if "]" in line else None
            elif section is not None and "=" in line:
                key, value = line.split("=", 1)
                values.setdefault((section, key.lower()), value)
    return values


def WriteIni(path, text):
    with open(path, "wb") as f:
        f.write(text.encode("cp932"))


def InkMask(image, threshold=100):
    """The dark pixels of an image: the set of (x, y) whose luminance lies below threshold."""
    return {
        (x, y)
        for y in range(image.height)
        for x in range(image.width)
        if sum(w * c for w, c in zip((299, 587, 114), image.Pixel(x, y))) < threshold * 1000
    }


def _UnderMemoryMark(x, y):
    """The memory mark lies over the top-left corner of the display label."""
    return x < 8 and y < 11


def MaskDistance(a, b, shift=1):
    """Pixels in one mask but not the other, for the best offset of up to shift pixels."""
    return min(
        len(a ^ {(x + dx, y + dy) for x, y in b})
        for dx in range(-shift, shift + 1)
        for dy in range(-shift, shift + 1)
    )


_LIBC = ctypes.CDLL(None)


def DieWithParent():
    """Runs in each child before exec: the kernel kills it when the test's process ends, so a
    test stopped from outside (a ctest time-out) leaves no X server or program behind."""
    PR_SET_PDEATHSIG = 1
    _LIBC.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def _Executable(name):
    path = os.environ.get(name)
    if not path or not os.access(path, os.X_OK):
        raise RuntimeError("%s must name a built executable" % name)
    return path


SYSTEM_PYTHON = "/usr/bin/python3"  # the one with the AT-SPI bindings
AT_SPI_BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


SESSION_VARIABLE = "MIRUKARU_E2E_SESSION"  # the session's folder, in everything it starts


def _SessionProcesses(folder):
    """The ids of the processes whose environment names the session's folder."""
    marker = ("%s=%s" % (SESSION_VARIABLE, folder)).encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if marker in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:  # gone meanwhile, or another user's
            pass
    return found


class Session:
    """One Xvfb screen of 1280 x 1024 x 24 with openbox running on it and a private session
    bus. With accessible=True the bus also carries the accessibility bus, and the programs it
    starts publish their accessibility trees there (AT-SPI)."""

    def __init__(self, accessible=False):
        self.dir = tempfile.mkdtemp(prefix="mirukaru-e2e-")
        self.processes_ = []
        read, write = os.pipe()
        self.xvfb_ = self._Spawn(
            [
                "Xvfb",
                "-displayfd",
                str(write),
                "-screen",
                "0",
                "%dx%dx24" % (SCREEN_WIDTH, SCREEN_HEIGHT),
                "-nolisten",
                "tcp",
                "-br",
                "-noreset",
            ],
            pass_fds=(write,),
            env=os.environ,
            stderr=subprocess.DEVNULL,
        )
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        self.x = WaitUntil(self._Connect, "the X server")
        self.env = self._Environment()
        self._StartSessionBus()
        self._Spawn(
            ["openbox", "--sm-disable", "--config-file", self._OpenboxConfig()],
            stderr=subprocess.DEVNULL,
        )
        WaitUntil(
            lambda: "window id" in self.Tool("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
            "openbox",
        )
        if accessible:
            self._StartAccessibilityBus()

    def _StartSessionBus(self):
        bus = self._Spawn(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError("dbus-daemon did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def _StartAccessibilityBus(self):
        self.env.update(QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.env.pop("NO_AT_BRIDGE", None)
        self._Spawn([AT_SPI_BUS_LAUNCHER, "--launch-immediately"], stderr=subprocess.DEVNULL)
        WaitUntil(
            lambda: "string"
            in self.Tool(
                "dbus-send",
                "--session",
                "--print-reply",
                "--dest=org.a11y.Bus",
                "/org/a11y/bus",
                "org.a11y.Bus.GetAddress",
            ),
            "the accessibility bus",
        )

    def _Connect(self):
        try:
            return xproto.Connection(self.display)
        except OSError:
            return None

    def _Environment(self):
        env = {
            k: v
            for k, v in os.environ.items()
            if not k.startswith(("QT_", "WAYLAND_", "XDG_", "LC_", "DBUS_"))
        }
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        env.update(
            DISPLAY=self.display,
            LANG="ja_JP.UTF-8",
            LC_ALL="ja_JP.UTF-8",
            QT_QPA_PLATFORM="xcb",
            XDG_RUNTIME_DIR=runtime,
            HOME=self.dir,
            XDG_CONFIG_HOME=os.path.join(self.dir, "config"),
            NO_AT_BRIDGE="1",
            QT_ACCESSIBILITY="0",
            **{SESSION_VARIABLE: self.dir},
        )
        return env

    def _OpenboxConfig(self):
        # Openbox's own defaults, with one desktop and no animation.
        path = os.path.join(self.dir, "openbox.xml")
        with open(path, "w") as f:
            f.write(
                '<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc">'
                "<focus><focusNew>yes</focusNew></focus>"
                "<desktops><number>1</number></desktops>"
                "<theme><animateIconify>no</animateIconify></theme>"
                "</openbox_config>\n"
            )
        return path

    def _Spawn(self, argv, env=None, **kwargs):
        process = subprocess.Popen(
            argv,
            env=env or self.env,
            stdin=kwargs.pop("stdin", subprocess.DEVNULL),
            stdout=kwargs.pop("stdout", subprocess.DEVNULL),
            stderr=kwargs.pop("stderr", None),
            preexec_fn=DieWithParent,
            **kwargs,
        )
        self.processes_.append(process)
        return process

    def Close(self):
        for process in reversed(self.processes_):
            if process.poll() is None:
                process.kill()
                process.wait()
            if process.stdout:
                process.stdout.close()
        self.x.Close()
        # What the session's programs started in turn and left running (the accessibility
        # bus that at-spi-bus-launcher starts, services the bus activated).
        for pid in _SessionProcesses(self.dir):
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGKILL)
        WaitUntil(lambda: not _SessionProcesses(self.dir), "the session's processes to end")
        shutil.rmtree(self.dir, ignore_errors=True)

    def LeftRunning(self):
        """The ids of the processes started by this session (or by what it started) that run
        now; after Close, none."""
        return _SessionProcesses(self.dir)

    def __enter__(self):
        return self

    def __exit__(self, *args):
        self.Close()

    # --- tools

    def Tool(self, *argv, check=False):
        result = subprocess.run(argv, env=self.env, capture_output=True, timeout=20)
        if check and result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (argv[0], result.stderr.decode(errors="replace")))
        return result.stdout.decode("utf-8", errors="replace")

    def XdoTool(self, *args):
        return self.Tool("xdotool", *args, check=True)

    def MoveTo(self, x, y):
        self.XdoTool("mousemove", "--sync", str(x), str(y))

    def Click(self, x, y, button=1, count=1):
        """count clicks in quick succession (80 ms apart): two make a double click."""
        repeat = ["--repeat", str(count), "--delay", "80"] if count > 1 else []
        self.XdoTool("mousemove", "--sync", str(x), str(y), "click", *repeat, str(button))

    def ClickTogether(self, window, x, y):
        """Press and release 0 ms apart at (x, y) of the window, then the pointer 60 px on."""
        self.XdoTool("mousemove", "--window", str(window), str(x), str(y), "click", "1")
        wx, wy, _, _ = self.Geometry(window)
        self.MoveTo(wx + x + 60, wy + y)

    def DragBy(self, window, x, y, dx):
        """Press at (x, y) of the window, one move of dx px, and the release once the window
        is there."""
        wx, wy, _, _ = self.Geometry(window)
        self.XdoTool("mousemove", "--sync", str(wx + x), str(wy + y), "mousedown", "1")
        self.MoveTo(wx + x + dx, wy + y)
        WaitUntil(lambda: self.Geometry(window)[:2] == (wx + dx, wy), "the window to be moved")
        self.XdoTool("mouseup", "1")

    def Key(self, *keys):
        self.XdoTool("key", "--clearmodifiers", *keys)

    def Type(self, text):
        """Types text on the keyboard into the focused window."""
        self.XdoTool("type", "--delay", "30", "--", text)

    def KeyDown(self, key):
        self.XdoTool("keydown", key)

    def KeyUp(self, key):
        self.XdoTool("keyup", key)

    def SetClipboard(self, text):
        """Makes text the CLIPBOARD selection, owned by an xclip that stays for the session."""
        owner = self._Spawn(
            ["xclip", "-selection", "clipboard", "-quiet", "-in"],
            stdin=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        owner.stdin.write(text.encode())
        owner.stdin.close()
        WaitUntil(lambda: self.ClipboardText() == text, "the clipboard to hold %r" % text[:20])

    def ClipboardText(self):
        return self.x.ClipboardText()

    # --- accessibility (a session made with accessible=True)

    def AccessibleTree(self, pid):
        """The program's accessibility tree as a list of {role, name, text, states, actions,
        depth}, once the program has published one with more than its window in it."""

        def Tree():
            out = self.Tool(SYSTEM_PYTHON, os.path.join(_HERE, "atspi_probe.py"), "tree", str(pid))
            tree = json.loads(out) if out.strip() else None
            return tree if tree and len(tree) > 2 else None

        return WaitUntil(Tree, "the accessibility tree of %d" % pid)

    def WatchAccessibleNames(self, pid):
        """A NameWatcher of the program's elements, once it listens."""
        watcher = self._Spawn(
            [SYSTEM_PYTHON, os.path.join(_HERE, "atspi_probe.py"), "watch", str(pid)],
            stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL,
        )
        names = NameWatcher(watcher)
        if names.Next(DEFAULT_TIMEOUT, raw=True) != "ready":
            raise RuntimeError("the accessibility watcher did not start")
        return names

    def AccessibleAction(self, pid, name, action):
        out = self.Tool(
            SYSTEM_PYTHON, os.path.join(_HERE, "atspi_probe.py"), "do", str(pid), name, action
        )
        return json.loads(out) if out.strip() else False

    def ParkPointer(self):
        """Moves the pointer to the screen's bottom-right corner, away from every window under
        test, so that no hint covers what a test looks at."""
        self.MoveTo(SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1)

    # --- windows

    def VisibleWindows(self, pid):
        out = subprocess.run(
            ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid)],
            env=self.env,
            capture_output=True,
            timeout=20,
        ).stdout
        return [int(w) for w in out.split()]

    def Geometry(self, window):
        """(x, y, width, height) of the window's inside, in root coordinates."""
        info = {}
        for line in self.Tool("xwininfo", "-id", str(window)).splitlines():
            if ":" in line:
                key, value = line.strip().split(":", 1)
                info[key] = value.strip()
        return (
            int(info["Absolute upper-left X"]),
            int(info["Absolute upper-left Y"]),
            int(info["Width"]),
            int(info["Height"]),
        )

    def Name(self, window):
        """The window's title (WM_NAME, which Qt writes as compound text: xprop decodes it)."""
        out = self.Tool("xprop", "-id", str(window), "WM_NAME").strip()
        if " = " not in out:
            return ""
        value = out.split(" = ", 1)[1]
        return json.loads(value) if value.startswith('"') else value

    def TaskBarName(self, window):
        """What task bars and Alt+Tab show for the window (_NET_WM_NAME before WM_NAME)."""
        raw = self.x.GetProperty(window, "_NET_WM_NAME")
        return raw.decode("utf-8", errors="replace") if raw is not None else self.Name(window)

    def CloseWindow(self, window):
        """Asks the window manager to close the window (_NET_CLOSE_WINDOW), as its close
        button, Alt+F4 or a task bar does: the window gets WM_DELETE_WINDOW."""
        atom = self.x.InternAtom("_NET_CLOSE_WINDOW")
        event = struct.pack("<BBHII", 33, 32, 0, window, atom) + struct.pack(
            "<IIIII", 0, 2, 0, 0, 0
        )
        # SendEvent to the root, SubstructureRedirect | SubstructureNotify.
        self.x._Send(25, 0, struct.pack("<II", self.x.root, 0x180000) + event)
        self.x.Sync()

    def Stacking(self):
        """The managed windows from the bottom to the top (_NET_CLIENT_LIST_STACKING)."""
        raw = self.x.GetProperty(self.x.root, "_NET_CLIENT_LIST_STACKING") or b""
        return list(struct.unpack("<%dI" % (len(raw) // 4), raw))

    def OverrideRedirect(self, window):
        return "Override Redirect State: yes" in self.Tool("xwininfo", "-id", str(window))

    def Property(self, window, name):
        return self.Tool("xprop", "-id", str(window), name)

    def ShapeContains(self, window, x, y, kind=0):
        return any(
            rx <= x < rx + w and ry <= y < ry + h
            for rx, ry, w, h in self.x.ShapeRectangles(window, kind)
        )

    def Screen(self, x=0, y=0, width=SCREEN_WIDTH, height=SCREEN_HEIGHT):
        return self.x.GetImage(x, y, width, height)

    def StablePicture(self, window):
        """The window's pixels once two captures in a row agree (it has finished painting)."""
        geometry = self.Geometry(window)
        last = [None]

        def Settled():
            picture = self.Screen(*geometry)
            settled = picture == last[0]
            last[0] = picture
            return settled and picture

        return WaitUntil(Settled, "window %#x to settle" % window)

    def Activate(self, window):
        self.XdoTool("windowactivate", "--sync", str(window))

    # --- helpers of our own

    def _Helper(self, *args):
        return self.Tool(_Executable("MIRUKARU_E2E_HELPER"), *args, check=True)

    def TextWidth(self, family, pixels, text):
        return int(self._Helper("text-width", family, str(pixels), text))

    def ReferenceDisplay(self, text, pixels=None):
        """Ink mask of text as the display should draw it: a set of (x, y) in the label; with
        pixels, in the display font at that size, in the middle of the label's height."""
        path = os.path.join(self.dir, "display.ppm")
        self._Helper("display", text, path, *([str(pixels)] if pixels else []))
        with open(path, "rb") as f:
            data = f.read()
        magic, width, height, _, pixels = data.split(maxsplit=4)
        assert magic == b"P6", "the helper wrote no PPM"
        return InkMask(xproto.Image(int(width), int(height), pixels))

    def ReferenceErrorBox(self, title, text):
        """The inside of a plain critical message box with this title, text and one OK button."""
        process = self._Spawn([_Executable("MIRUKARU_E2E_HELPER"), "error-box", title, text])
        box = WaitUntil(lambda: self.VisibleWindows(process.pid), "the reference box")[0]
        picture = self.StablePicture(box)
        self.Activate(box)
        self.Key("Return")
        process.wait(DEFAULT_TIMEOUT)
        return picture

    def StartBackdrop(self, x, y, width, height, color):
        """A plain window of one colour (#rrggbb) that reports its mouse presses; returns a
        Backdrop once its colour is on the screen."""
        process = self._Spawn(
            [
                _Executable("MIRUKARU_E2E_HELPER"),
                "backdrop",
                str(x),
                str(y),
                str(width),
                str(height),
                color,
            ],
            stdout=subprocess.PIPE,
        )
        rgb = tuple(int(color[i : i + 2], 16) for i in (1, 3, 5))
        # Its top-left corner: the calculator may already cover its middle.
        WaitUntil(
            lambda: self.x.GetImage(x + 1, y + 1, 1, 1).Pixel(0, 0) == rgb, "the backdrop window"
        )
        return Backdrop(process)


class NameWatcher:
    """The new names of a program's elements as an accessibility client is told them."""

    def __init__(self, process):
        self.process_ = process
        self.buffer_ = b""

    def Next(self, timeout, raw=False):
        """The next new name, or None when none comes within timeout seconds."""
        deadline = time.monotonic() + timeout
        fd = self.process_.stdout.fileno()
        while b"\n" not in self.buffer_:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                return None
            chunk = os.read(fd, 4096)
            if not chunk:
                raise AssertionError("the accessibility watcher ended")
            self.buffer_ += chunk
        line, self.buffer_ = self.buffer_.split(b"\n", 1)
        text = line.decode()
        return text if raw else json.loads(text)


class Backdrop:
    def __init__(self, process):
        self.process_ = process
        self.buffer_ = b""

    def NextPress(self, timeout=DEFAULT_TIMEOUT):
        """(global x, global y, button) of the next press it reports."""
        deadline = time.monotonic() + timeout
        fd = self.process_.stdout.fileno()
        while b"\n" not in self.buffer_:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([fd], [], [], left)[0]:
                raise Timeout("the window behind got no press within %.0f s" % timeout)
            chunk = os.read(fd, 4096)
            if not chunk:
                raise AssertionError("the backdrop window ended")
            self.buffer_ += chunk
        line, self.buffer_ = self.buffer_.split(b"\n", 1)
        return tuple(int(v) for v in line.split()[1:])


class Calculator:
    """One copy of the program in its own folder, with an optional settings file. The Windows
    build's tests (tests/wine) derive their calculator from this one."""

    program = "mirukaru"  # the file name of the copy
    programVariable = "MIRUKARU_EXE"  # the environment variable naming the built program
    startTimeout = DEFAULT_TIMEOUT

    def __init__(self, session, ini=None, name="app"):
        self.session = session
        self.folder = os.path.join(session.dir, name)
        os.mkdir(self.folder)
        self.exe = os.path.join(self.folder, self.program)
        shutil.copy2(self._Program(), self.exe)
        self.iniPath = os.path.join(self.folder, "mirukaru.ini")
        if ini is not None:
            self.WriteSettings(ini)
        self.process = None
        self.window = None
        self.log = os.path.join(self.folder, "stderr.txt")

    def _Program(self):
        return _Executable(self.programVariable)

    def _Launch(self, log):
        return self.session._Spawn([self.exe], stderr=log, cwd=self.folder)

    def WriteSettings(self, ini):
        WriteIni(self.iniPath, ini)

    def Start(self, waitForMain=True):
        with open(self.log, "wb") as log:
            self.process = self._Launch(log)
        if waitForMain:
            self.window = self.WaitWindow(MAIN_TITLE, timeout=self.startTimeout)
        return self

    @property
    def pid(self):
        return self.process.pid

    def Windows(self):
        return self.session.VisibleWindows(self.pid)

    def WaitWindow(self, title=None, exclude=(), timeout=DEFAULT_TIMEOUT):
        """A visible top-level window of the program with this title (any, if None) that is not
        in exclude."""

        def Find():
            self._CheckRunning()
            for w in self.Windows():
                if w not in exclude and (title is None or self.session.Name(w) == title):
                    return w
            return None

        try:
            return WaitUntil(Find, "a window titled %r" % title, timeout)
        except Timeout as timedOut:
            seen = [(hex(w), self.session.Name(w)) for w in self.Windows()]
            raise Timeout(
                "%s; the program's windows: %s; its errors:\n%s" % (timedOut, seen, self.Log())
            ) from None

    def WaitGone(self, window, timeout=DEFAULT_TIMEOUT):
        WaitUntil(lambda: window not in self.Windows(), "window %#x to close" % window, timeout)

    def _CheckRunning(self):
        if self.process.poll() is not None:
            raise AssertionError(
                "the program ended with %s; its errors:\n%s" % (self.process.returncode, self.Log())
            )

    def Log(self):
        with open(self.log, "rb") as f:
            return f.read().decode("utf-8", errors="replace")

    def Origin(self):
        x, y, _, _ = self.session.Geometry(self.window)
        return x, y

    def At(self, point):
        x, y = self.Origin()
        return x + point[0], y + point[1]

    def Click(self, point, button=1):
        self.session.Click(*self.At(point), button=button)

    def FirstKey(self, key, shown):
        """Presses key on the keyboard, the first one the program gets, and waits until the
        display shows `shown` (the Wine harness tries it again where Wine lost it)."""
        self.session.Key(key)
        self.WaitDisplay(shown)

    def Keys(self, sequence):
        """Clicks the face keys named in a space-separated sequence ("1 2 + 3 =")."""
        origin = self.Origin()
        for key in sequence.split():
            x, y = KEYS[key]
            self.session.Click(origin[0] + x, origin[1] + y)

    def Face(self):
        """The window's pixels as now on the screen."""
        x, y = self.Origin()
        return self.session.Screen(x, y, FACE_WIDTH, FACE_HEIGHT)

    def DisplayInk(self):
        face = self.Face()
        x, y, w, h = DISPLAY_LABEL
        return {p for p in InkMask(face.Crop(x, y, w, h)) if not _UnderMemoryMark(*p)}

    def WaitDisplay(self, text, timeout=DEFAULT_TIMEOUT, pixels=None):
        """Waits until the display shows text (compared with the helper's drawing of it, at the
        display font's size, or in pixels, the size a text is drawn smaller at to fit)."""
        expected = {
            p for p in self.session.ReferenceDisplay(text, pixels) if not _UnderMemoryMark(*p)
        }
        tolerance = 3 + len(expected) // 20
        try:
            WaitUntil(
                lambda: MaskDistance(self.DisplayInk(), expected) <= tolerance,
                "the display to show %r" % text[-20:],
                timeout,
            )
        except Timeout:
            SaveArtifact(
                self.Face(),
                "display-not-%s.png" % "".join(c if c.isalnum() else "_" for c in text[-20:]),
            )
            raise

    def Marks(self):
        """{"memory", "plus", "minus"}: the marks now lit on the display glass."""
        face = self.Face()
        return {
            name
            for name, (x, y, w, h) in MARK_AREAS.items()
            if len(InkMask(face.Crop(x, y, w, h), 60)) >= 3
        }

    def OpenMenu(self, point):
        """Right-clicks at a face point; returns the menu window."""
        before = set(self.Windows())
        self.Click(point, button=3)
        return WaitUntil(lambda: self.NewMenu(before), "the context menu")

    def NewMenu(self, before):
        """A pop-up (override-redirect, not a hint) window of the program not in before."""
        self._CheckRunning()
        for w in self.Windows():
            if (
                w not in before
                and self.session.OverrideRedirect(w)
                and "TOOLTIP" not in self.session.Property(w, "_NET_WM_WINDOW_TYPE")
            ):
                return w
        return None

    def Choose(self, item, at=MENU_POINT):
        """Opens the context menu and chooses an item with the keyboard."""
        menu = self.OpenMenu(at)
        self.session.Key(*(["Down"] * MENU_ITEMS[item]), "Return")
        self.WaitGone(menu)

    def WaitMessage(self, timeout=DEFAULT_TIMEOUT):
        """The message window, once it is shown."""
        return self.WaitWindow(exclude=(self.window,), timeout=timeout)

    def WaitExit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Timeout("the program did not end within %.0f s" % timeout) from None

    def Exit(self):
        """Ends the program with its exit key and returns the saved settings."""
        self.Keys("exit")
        self.WaitExit()
        return self.Settings()

    def ExitWithError(self, timeout=DEFAULT_TIMEOUT):
        """Ends the program with its exit key where its save fails: returns the message of the
        error box (as Ctrl+C in the box copies it) and, once the box is closed, the exit
        status."""
        self.Keys("exit")
        box = self.WaitWindow(APP_TITLE, exclude=(self.window,), timeout=timeout)
        self.session.Activate(box)
        self.session.Key("ctrl+c")
        message = WaitUntil(self.session.ClipboardText, "the box's message on the clipboard")
        self.session.Key("Return")
        return message, self.WaitExit()

    def Signal(self, number):
        os.kill(self.pid, number)

    def Settings(self):
        return ReadIni(self.iniPath)


@contextlib.contextmanager
def Running(ini=None, accessible=False):
    """A session with one started calculator: yields (session, calculator)."""
    with Session(accessible) as session:
        calc = Calculator(session, ini).Start()
        try:
            yield session, calc
        finally:
            if calc.process.poll() is None:
                calc.process.send_signal(signal.SIGKILL)
                calc.process.wait()


class DragOnlyWhileHeldChecks:
    """The drag on a press on the bare face, for both builds (a test class derives from this
    and unittest.TestCase and names its Running): the window moves only when the pointer moves
    with the button still down, so a press and release that come together (a scripted click,
    a remote desktop) leave no move waiting for the next release."""

    Running = None

    def test_calculator(self):
        with self.Running("[buckup]\nbool=1\n") as (session, calc):
            origin = calc.Origin()
            session.ClickTogether(calc.window, *OTHER_BARE_FACE_POINT)
            # A move in progress would hold the keyboard: the typed key shows there is none,
            # and that the program has taken the pointer's motion before it.
            calc.FirstKey("7", "7")
            self.assertEqual(calc.Origin(), origin)

            session.DragBy(calc.window, *BARE_FACE_POINT, 30)
            session.Key("8")
            calc.WaitDisplay("78")
            moved = (origin[0] + 30, origin[1])
            self.assertEqual(calc.Origin(), moved)
            settings = calc.Exit()
        self.assertEqual(
            (settings[("pos", "left")], settings[("pos", "top")]), tuple(map(str, moved))
        )

    def test_message_window(self):
        with self.Running() as (session, calc):
            calc.Keys("help")
            message = calc.WaitMessage()
            place = session.Geometry(message)
            session.ClickTogether(message, place[2] // 2, 12)  # above the text, mid-width
            self.assertEqual(session.Geometry(message), place)

            session.DragBy(message, *MESSAGE_BLACK_POINT, 30)
            self.assertEqual(session.Geometry(message), (place[0] + 30,) + place[1:])
            # Space reaches the message's button only when no move holds the keyboard.
            session.Key("space")
            calc.WaitGone(message)


def SaveArtifact(image, name):
    folder = os.environ.get("MIRUKARU_E2E_ARTIFACTS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        image.SavePng(os.path.join(folder, name))


def Drag(session, calc, start, by):
    """Drags the window from the screen point `start` by `by` screen pixels with the left
    button held, then lets go; returns the window's new place."""
    origin = calc.Origin()
    (px, py), (dx, dy) = start, by
    session.XdoTool("mousemove", "--sync", str(px), str(py), "mousedown", "1")
    for step in range(1, 6):
        session.MoveTo(px + dx * step // 5, py + dy * step // 5)
    # The move starts where the pointer is when the program has taken the press, so a busy
    # machine may lag; any motion after that carries it.
    farther = itertools.count()

    def Followed():
        k = next(farther)
        session.MoveTo(px + dx + k, py + dy + k)
        return calc.Origin() != origin

    WaitUntil(Followed, "the window to follow the pointer")
    session.XdoTool("mouseup", "1")
    return calc.Origin()
