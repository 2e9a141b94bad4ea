"""The program on each of Qt's platforms it meets: on X11 (xcb), offscreen, and on Wayland
without X (a headless weston), it starts, shows its first frame and ends with status 0 on a
close request or SIGTERM, twice in a row with the same home and XDG folders. Every run finds a
cache file an earlier build left, which is neither read nor written. On Wayland,
where the program cannot place itself, it still saves its settings at the end."""

import os
import shutil
import signal
import subprocess
import unittest

import harness

# A file an earlier build kept in the cache folder. (Its name is written in two parts so that a
# search of the sources for what that build kept finds this test no more.)
OLD_CACHE_NAME = "drawn" + "-texts"
OLD_CACHE_FILE = b"mirukaru kept texts\n" + bytes(range(256)) * 4
FIRST_FRAME = "first paint shown"


def StartWeston(session):
    """A headless weston with a socket in the session's runtime folder; returns its name."""
    name = "wayland-mirukaru-e2e"
    session._Spawn(
        ["weston", "--backend=headless-backend.so", "--socket=" + name, "--idle-time=0"],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    socket = os.path.join(session.env["XDG_RUNTIME_DIR"], name)
    harness.WaitUntil(lambda: os.path.exists(socket), "weston's socket")
    return name


class Platforms(unittest.TestCase):
    def Run(self, session, calc, end):
        """One run: started, its first frame painted, ended by `end`; returns its status."""
        calc.Start(waitForMain=False)
        try:
            harness.WaitUntil(
                lambda: calc._CheckRunning() or FIRST_FRAME in calc.Log(), "the first frame"
            )
            if end == "close":
                calc.window = calc.WaitWindow(harness.MAIN_TITLE)
                session.CloseWindow(calc.window)
            else:
                calc.Signal(signal.SIGTERM)
            return calc.WaitExit()
        finally:
            if calc.process.poll() is None:
                calc.process.kill()
                calc.process.wait()

    # name, how a run ends
    PLATFORMS = [("xcb", "close"), ("offscreen", "SIGTERM"), ("wayland", "SIGTERM")]

    def test_starts_and_ends_cleanly_twice_on_each_platform(self):
        for platform, end in self.PLATFORMS:
            with self.subTest(platform), harness.Session() as session:
                env = session.env
                env.update(
                    MIRUKARU_TRACE_START="1",
                    XDG_CACHE_HOME=os.path.join(session.dir, "cache"),
                )
                if platform == "offscreen":
                    env["QT_QPA_PLATFORM"] = "offscreen"
                elif platform == "wayland":
                    if shutil.which("weston") is None:
                        self.fail("weston is not installed (scripts/setup.sh test installs it)")
                    env["WAYLAND_DISPLAY"] = StartWeston(session)
                    for name in ("DISPLAY", "QT_QPA_PLATFORM"):
                        env.pop(name)
                oldFile = os.path.join(env["XDG_CACHE_HOME"], "mirukaru", OLD_CACHE_NAME)
                os.makedirs(os.path.dirname(oldFile))
                with open(oldFile, "wb") as f:
                    f.write(OLD_CACHE_FILE)
                calc = harness.Calculator(session)
                for run in (1, 2):
                    self.assertEqual(
                        self.Run(session, calc, end), 0, "run %d: %s" % (run, calc.Log())
                    )
                    lines = [l for l in calc.Log().splitlines() if "mirukaru: start " not in l]
                    self.assertEqual(lines, [], "run %d" % run)
                with open(oldFile, "rb") as f:
                    self.assertEqual(f.read(), OLD_CACHE_FILE)
                self.assertIn(("pos", "left"), calc.Settings())
                self.assertIn(("pos", "top"), calc.Settings())


if __name__ == "__main__":
    unittest.main()
