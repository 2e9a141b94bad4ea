"""Drives the Windows build, mirukaru.exe, under Wine on a private X server: the Linux
end-to-end harness (tests/e2e/harness.py: Xvfb, openbox, xdotool, xproto) with a private Wine
prefix per session and the program found by its windows rather than its process.

A WineSession is one Xvfb screen with openbox and one Wine prefix of its own (a copy of the
base prefix of the test run, with the font replacements that the ZIP gives Wine users,
packaging/mirukaru-wine-fonts.reg: the Japanese system fonts, MS UI Gothic of menus, hints and
message boxes among them, mapped to the IPA fonts); its wineserver is ended with the session. A WineCalculator is one copy of
mirukaru.exe in a folder of its own, so its settings file (mirukaru.ini beside the .exe) is
the test's.

The session starts its prefix's desktop before any program under test, and keeps it up: the
desktop process (explorer.exe) is started by the session's first window, and when that start
fails (under load a Wine process now and then ends during its own start), Wine gives up on the
desktop for as long as its server runs. Every later window of the prefix then fails without a
word (WINEDEBUG=-all hides "nodrv_CreateWindow"): a program shows nothing and waits. The session
checks that a window can be made, and ends the server and starts again when it cannot.

    wine_harness.py make-base-prefix FOLDER    makes the base prefix (the ctest fixture)

Environment: MIRUKARU_WIN_EXE (mirukaru.exe), MIRUKARU_WINE_HELPER (mirukaru-wine-helper.exe),
MIRUKARU_WINE_BASE_PREFIX (the base prefix; made on first use when it does not exist),
MIRUKARU_E2E_ARTIFACTS (where pictures of failures go), MIRUKARU_WINEDEBUG (Wine's WINEDEBUG
for the session's programs, to see why one fails; -all unless given).
"""

import contextlib
import fcntl
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# After our own folder: its test modules are not the Linux ones.
sys.path.append(os.path.join(HERE, "..", "..", "e2e"))

import harness  # noqa: E402
from harness import WaitUntil, Timeout, DEFAULT_TIMEOUT, MAIN_TITLE, APP_TITLE  # noqa: E402,F401

# The system's first start of a program in a fresh prefix is slower than later ones.
START_TIMEOUT = 60.0
EXE_NAME = "mirukaru.exe"

# The font replacements the ZIP ships for Wine users: UTF-16LE with a byte order mark.
FONTS_REG = os.path.normpath(
    os.path.join(HERE, "..", "..", "..", "packaging", "mirukaru-wine-fonts.reg")
)


def _Find(names, folders=("/usr/lib/wine",)):
    for name in names:
        path = shutil.which(name)
        if path:
            return path
        for folder in folders:
            candidate = os.path.join(folder, name)
            if os.access(candidate, os.X_OK):
                return candidate
    return None


WINE = os.environ.get("MIRUKARU_WINE") or _Find(["wine64", "wine"])
WINESERVER = (
    _Find(["wineserver"])
    if WINE is None
    else (_Find([os.path.join(os.path.dirname(WINE), "wineserver")]) or _Find(["wineserver"]))
)


def WineEnvironment(env, prefix):
    env = dict(env)
    env.update(
        WINEPREFIX=prefix,
        WINEDEBUG=os.environ.get("MIRUKARU_WINEDEBUG", "-all"),
        # No Mono or Gecko installers, no desktop menu entries.
        WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
    )
    return env


def BrightMask(image, threshold=128):
    """The bright green pixels of an image: the set of (x, y) whose green exceeds threshold."""
    return {
        (x, y)
        for y in range(image.height)
        for x in range(image.width)
        if image.Pixel(x, y)[1] > threshold
    }


def WindowsPath(path):
    """A Unix path as the Windows programs of the prefix see it (drive Z: is the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def MakeBasePrefix(folder):
    """A fresh prefix with the font replacements, its server ended so that its registry is on
    disk (a copy of it then starts without being set up again)."""
    os.makedirs(folder, exist_ok=True)
    env = WineEnvironment(os.environ, folder)
    env.pop("DISPLAY", None)
    subprocess.run(
        [WINE, "wineboot", "-i"],
        env=env,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        timeout=300,
        check=True,
    )
    subprocess.run(
        [WINE, "regedit", "/S", WindowsPath(FONTS_REG)],
        env=env,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        timeout=120,
        check=True,
    )
    subprocess.run([WINESERVER, "-w"], env=env, timeout=120)
    with open(os.path.join(folder, "mirukaru-base-ready"), "w"):
        pass


def BasePrefix():
    """The test run's base prefix, made here under a lock when nobody made it before."""
    folder = os.environ.get("MIRUKARU_WINE_BASE_PREFIX") or os.path.join(
        tempfile.gettempdir(), "mirukaru-wine-base-%d" % os.getuid()
    )
    ready = os.path.join(folder, "mirukaru-base-ready")
    if os.path.exists(ready):
        return folder
    os.makedirs(os.path.dirname(folder) or ".", exist_ok=True)
    with open(folder + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(ready):
            shutil.rmtree(folder, ignore_errors=True)
            MakeBasePrefix(folder)
    return folder


def _Executable(name):
    path = os.environ.get(name)
    if not path or not os.path.isfile(path):
        raise RuntimeError("%s must name a built program" % name)
    return path


def SetPrefixDpi(prefix, dpi):
    """Gives a prefix whose server is not running a screen of `dpi` (the user's LogPixels in
    HKCU\\Control Panel\\Desktop), written into its registry file as Wine keeps it."""
    path = os.path.join(prefix, "user.reg")
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().split("\n")
    header = next(
        i for i, line in enumerate(lines) if line.startswith("[Control Panel\\\\Desktop]")
    )
    end = next((i for i in range(header + 1, len(lines)) if lines[i].startswith("[")), len(lines))
    body = [line for line in lines[header + 1 : end] if not line.startswith('"LogPixels"=')]
    at = 1 if body and body[0].startswith("#time=") else 0
    body.insert(at, '"LogPixels"=dword:%08x' % dpi)
    lines[header + 1 : end] = body
    with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
        f.write("\n".join(lines))


class WineSession(harness.Session):
    """A harness Session with a Wine prefix of its own; with dpi, its screen has that many
    dots per inch (96 otherwise)."""

    def __init__(self, dpi=None):
        super().__init__()
        try:
            self.prefix = os.path.join(self.dir, "prefix")
            subprocess.run(["cp", "-a", BasePrefix(), self.prefix], check=True)
            if dpi is not None:
                SetPrefixDpi(self.prefix, dpi)
            self.env = WineEnvironment(self.env, self.prefix)
            self.references_ = {}
            self.desktop_ = None
            self._StartDesktop()
        except BaseException:
            super().Close()
            raise

    def Close(self):
        with contextlib.suppress(Exception):
            subprocess.run(
                [WINESERVER, "-k"],
                env=self.env,
                timeout=30,
                stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL,
            )
        super().Close()

    def _StartDesktop(self):
        """Starts the prefix's desktop and holds it (the helper's "desktop", which stays until
        the session ends); when no window can be made on it, the server is ended and the start
        tried again."""
        ready = os.path.join(self.dir, "desktop-ready")
        for attempt in range(3):
            holder = self.Wine([_Executable("MIRUKARU_WINE_HELPER"), "desktop", WindowsPath(ready)])
            WaitUntil(
                lambda: os.path.exists(ready) or holder.poll() is not None,
                "the prefix's desktop",
                START_TIMEOUT,
            )
            if os.path.exists(ready):
                self.desktop_ = holder
                return
            self._EndServer()
        raise RuntimeError("no window can be made on the prefix's desktop")

    def _EndServer(self):
        """Ends the prefix's wineserver and every program of the prefix with it."""
        subprocess.run([WINESERVER, "-k"], env=self.env, timeout=30)
        subprocess.run([WINESERVER, "-w"], env=self.env, timeout=60)

    def RemoveFontReplacements(self):
        """Takes the font replacements out of this session's prefix: the Japanese system fonts'
        names then name no font, as on a system that lacks them."""
        reg = os.path.join(self.dir, "no-replacements.reg")
        with open(reg, "wb") as f:
            f.write(
                b"\xff\xfe"
                + (
                    "Windows Registry Editor Version 5.00\r\n\r\n"
                    "[-HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]"
                    "\r\n"
                ).encode("utf-16-le")
            )
        self.Wine(["regedit", "/S", WindowsPath(reg)]).wait(START_TIMEOUT)
        # The next program of the prefix starts with the font list as it is now: the server
        # ends once the desktop is let go, and a new one starts with the desktop again.
        self.desktop_.kill()
        self.desktop_.wait()
        os.remove(os.path.join(self.dir, "desktop-ready"))
        subprocess.run([WINESERVER, "-w"], env=self.env, timeout=60)
        self._StartDesktop()

    def Wine(self, argv, **kwargs):
        """Starts a Windows program of this session's prefix."""
        return self._Spawn([WINE] + list(argv), **kwargs)

    def RunHelper(self, *args, output=None):
        """Runs the helper to its end; with output, the file it must have written. Under heavy
        load Wine now and then starts a process that does nothing: that is tried again."""
        for attempt in range(3):
            if output is not None and os.path.exists(output):
                os.remove(output)
            process = self.Wine([_Executable("MIRUKARU_WINE_HELPER")] + list(args))
            code = process.wait(START_TIMEOUT)
            if code == 0 and (output is None or os.path.exists(output)):
                return
        raise RuntimeError("the helper failed (%s) for %s" % (code, args))

    # --- windows

    def WindowsOfClass(self, program):
        """Visible windows whose WM_CLASS names the program: Wine names every window of a
        process after its .exe, and the X server here holds only the test's programs."""
        out = subprocess.run(
            [
                "xdotool",
                "search",
                "--all",
                "--onlyvisible",
                "--classname",
                "^%s$" % program.replace(".", "\\."),
            ],
            env=self.env,
            capture_output=True,
            timeout=20,
        ).stdout
        return [int(w) for w in out.split()]

    def ClientList(self):
        """The windows the window manager lists as programs (its task list)."""
        out = self.Property(self.x.root, "_NET_CLIENT_LIST")
        return (
            [int(w, 16) for w in out.split("#", 1)[1].replace(",", " ").split()]
            if "#" in out
            else []
        )

    def SendKeyTo(self, window, *keys):
        """Types keys into the window, activating it first when it is not the active one."""
        if self.Tool("xdotool", "getactivewindow").strip() != str(window):
            self.Activate(window)
        self.Key(*keys)

    # --- pictures of our own

    def ReferenceDisplay(self, text, pixels=None):
        """Ink mask of text as the display should draw it, drawn by the system in this
        prefix with the display's font; with pixels, at that size (a text drawn smaller to
        fit), in the middle of the label's height."""
        if (text, pixels) not in self.references_:
            path = os.path.join(self.dir, "display-%d.ppm" % len(self.references_))
            self.RunHelper(
                "display", text, WindowsPath(path), *([str(pixels)] if pixels else []), output=path
            )
            with open(path, "rb") as f:
                data = f.read()
            magic, width, height, _, data_pixels = data.split(maxsplit=4)
            assert magic == b"P6", "the helper wrote no PPM"
            self.references_[(text, pixels)] = harness.InkMask(
                harness.xproto.Image(int(width), int(height), data_pixels)
            )
        return self.references_[(text, pixels)]

    def TextWidth(self, family, pixels, text):
        path = os.path.join(self.dir, "width.txt")
        self.RunHelper("text-width", family, str(pixels), text, WindowsPath(path), output=path)
        with open(path) as f:
            return int(f.read())

    def ReferenceLabel(self, family, pixels, text):
        """Text drawn by the system in the bold font, lime on black, at its own size (an
        Image); the helper fails when the font lacks a glyph of the text."""
        path = os.path.join(self.dir, "label.ppm")
        self.RunHelper("label", family, str(pixels), text, WindowsPath(path), output=path)
        with open(path, "rb") as f:
            magic, width, height, _, pixels = f.read().split(maxsplit=4)
        assert magic == b"P6", "the helper wrote no PPM"
        return harness.xproto.Image(int(width), int(height), pixels)

    def ReferenceSystemText(self, font, text):
        """Text drawn by the system in its "menu", "status" (hints) or "message" (message
        boxes) font, black on white at its own size (an Image); the helper fails when that
        font has no glyph for a character of the text."""
        path = os.path.join(self.dir, "system-text.ppm")
        self.RunHelper("system-text", font, text, WindowsPath(path), output=path)
        with open(path, "rb") as f:
            magic, width, height, _, pixels = f.read().split(maxsplit=4)
        assert magic == b"P6", "the helper wrote no PPM"
        return harness.xproto.Image(int(width), int(height), pixels)

    def SetDecimalSeparator(self, separator):
        """Changes the user's decimal separator and announces it to every window."""
        self.RunHelper("set-decimal", separator)

    def EndSession(self):
        """Ends the Windows session of the prefix, as logging off does: every program is
        asked (WM_QUERYENDSESSION) and then told (WM_ENDSESSION)."""
        process = self.Wine(["wineboot", "--end-session"])
        process.wait(START_TIMEOUT)

    def ReferenceErrorBox(self, title, text):
        """The inside of a plain error box of the system with this title and text."""
        process = self.Wine([_Executable("MIRUKARU_WINE_HELPER"), "error-box", title, text])
        program = os.path.basename(_Executable("MIRUKARU_WINE_HELPER"))

        def Box():
            for w in self.WindowsOfClass(program):
                if self.Name(w) == title:
                    return w
            return None

        box = WaitUntil(Box, "the reference box", START_TIMEOUT)
        picture = self.StablePicture(box)
        self.SendKeyTo(box, "Return")
        process.wait(DEFAULT_TIMEOUT)
        return picture

    def SetRootColor(self, rgb):
        """Paints the screen's background (the root window) one colour: what shows wherever
        no window is."""
        pixel = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]
        # ChangeWindowAttributes(root, CWBackPixel), then ClearArea of the whole root.
        self.x._Send(2, 0, struct.pack("<III", self.x.root, 0x2, pixel))
        self.x._Send(61, 0, struct.pack("<IhhHH", self.x.root, 0, 0, 0, 0))
        self.x.Sync()


class WineCalculator(harness.Calculator):
    """One copy of mirukaru.exe in its own folder, with an optional settings file."""

    program = EXE_NAME
    programVariable = "MIRUKARU_WIN_EXE"
    startTimeout = START_TIMEOUT

    def _Program(self):
        return _Executable(self.programVariable)

    def _Launch(self, log):
        return self.session.Wine([self.exe], stderr=log, cwd=self.folder)

    def Start(self, waitForMain=True):
        """Under heavy load Wine now and then starts a process that ends at once, before any
        window and printing nothing (the desktop the session holds is not harmed by it): such a
        start is tried once more, with the settings file as it was. A start that printed
        something, or that shows a window, is not."""
        settings = None
        if os.path.exists(self.iniPath):
            with open(self.iniPath, "rb") as f:
                settings = f.read()
        try:
            return super().Start(waitForMain)
        except AssertionError:
            if self.process.poll() is None or self.Log().strip():
                raise
        if settings is not None:
            with open(self.iniPath, "wb") as f:
                f.write(settings)
        return super().Start(waitForMain)

    def WriteSettings(self, ini):
        # A file as a Windows editor writes it: CR LF line ends.
        harness.WriteIni(self.iniPath, ini.replace("\r\n", "\n").replace("\n", "\r\n"))

    def Windows(self):
        return self.session.WindowsOfClass(EXE_NAME)

    def ApplicationWindow(self):
        """The hidden application window that carries the program button."""
        return self.WaitWindow(APP_TITLE)

    def NewMenu(self, before):
        """A pop-up menu of the program not in before: an unmanaged (override-redirect)
        window taller than a hint."""
        self._CheckRunning()
        for w in self.Windows():
            if (
                w not in before
                and self.session.OverrideRedirect(w)
                and self.session.Geometry(w)[3] > 60
            ):
                return w
        return None

    def WaitErrorBox(self, timeout=DEFAULT_TIMEOUT):
        """The error box, once it is shown: a window titled with the application title that,
        unlike the application window, has a size."""
        return WaitUntil(
            lambda: next(
                (
                    w
                    for w in self.Windows()
                    if w != self.window
                    and self.session.Name(w) == APP_TITLE
                    and self.session.Geometry(w)[2] > 1
                ),
                None,
            ),
            "the error box",
            timeout,
        )

    def WaitMessage(self, timeout=DEFAULT_TIMEOUT):
        """The message window, once it is shown: a managed window of the message window's
        height that is not the calculator."""

        def Find():
            self._CheckRunning()
            for w in self.Windows():
                if (
                    w != self.window
                    and not self.session.OverrideRedirect(w)
                    and self.session.Geometry(w)[3] == 112
                ):
                    return w
            return None

        return WaitUntil(Find, "the message window", timeout)

    def FirstKey(self, key, shown):
        """Presses key until the display shows `shown`, a few times at most: Wine hands the
        keyboard to a window it has just activated a moment after the window manager says it is
        active, and a key pressed in between goes nowhere. Every key after it reaches the
        calculator."""
        for _ in range(5):
            self.session.Key(key)
            try:
                self.WaitDisplay(shown, timeout=2)
                return
            except Timeout:
                pass
        self.WaitDisplay(shown)


@contextlib.contextmanager
def Running(ini=None):
    """A Wine session with one started calculator: yields (session, calculator)."""
    with WineSession() as session:
        calc = WineCalculator(session, ini).Start()
        try:
            yield session, calc
        finally:
            if calc.process.poll() is None:
                calc.process.send_signal(signal.SIGKILL)
                calc.process.wait()


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "make-base-prefix":
        folder = os.path.abspath(sys.argv[2])
        shutil.rmtree(folder, ignore_errors=True)
        MakeBasePrefix(folder)
        print("Wine base prefix", folder)
    else:
        sys.exit("usage: wine_harness.py make-base-prefix FOLDER")
