"""Start-up time and memory of the calculator next to the bare Qt Widgets window drawing one "0"
in the display's font (--text), the plain bare window, the calculator built from an older commit
when given, and two other desktop calculators from Debian, xcalc
(x11-apps, Athena widgets) and galculator (GTK 3), all in one run on one private Xvfb screen
with openbox and a private session bus (bench/startup.sh runs this).

Every program is measured the same way, from outside:
- start to first paint: from starting the process until its window, as soon as the window
  manager lists it, first shows the picture it settles on (the window's pixels are captured
  over and over; the settled picture is the one left once the pixels and the process's CPU
  time have not changed for a while);
- resident memory (VmRSS) at that settled moment.
Medians of interleaved runs (in rounds that each begin with the next program, every start after a
moment of quiet, as bench/startup/measure.py does); first paint as a ratio to the bare window
with its text, memory to the plain bare window.
"""

import argparse
import os
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(
    0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e")
)
import harness  # noqa: E402
import measure  # noqa: E402
import xproto  # noqa: E402

SETTLED_PIXELS = 0.5  # seconds without a change of the window's pixels
SETTLED_CPU = 0.3  # seconds without CPU time used
START_TIMEOUT = 30.0


def CpuTicks(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def RssKiB(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS for %d" % pid)


class Screen(xproto.Connection):
    """The window manager's list of windows and where a window lies."""

    def __init__(self, display):
        super().__init__(display)
        self.clientList_ = self.InternAtom("_NET_CLIENT_LIST")

    def Clients(self):
        self._Send(20, 0, struct.pack("<IIIII", self.root, self.clientList_, 0, 0, 4096))
        reply = self._Reply()
        (count,) = struct.unpack_from("<I", reply, 16)
        return set(struct.unpack_from("<%dI" % count, reply, 32))

    def Rectangle(self, window):
        """(x, y, width, height) of the window's inside in root coordinates."""
        self._Send(14, 0, struct.pack("<I", window))
        width, height = struct.unpack_from("<HH", self._Reply(), 16)
        self._Send(40, 0, struct.pack("<IIhh", window, self.root, 0, 0))
        x, y = struct.unpack_from("<hh", self._Reply(), 12)
        return x, y, width, height

    def Picture(self, window):
        """A checksum of what the window shows now, with its place and size, or None while it
        lies off the screen."""
        x, y, w, h = self.Rectangle(window)
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.width, x + w), min(self.height, y + h)
        if x1 <= x0 or y1 <= y0:
            return None
        return (x, y, w, h, zlib.crc32(self.GetImage(x0, y0, x1 - x0, y1 - y0).rgb))


class Subject:
    """One program to start again and again; prepare() gives (argv, folder) for a run."""

    def __init__(self, name, prepare, env=None):
        self.name, self.prepare, self.env = name, prepare, env
        self.paint, self.memory = [], []

    def Run(self, session, screen):
        argv, folder = self.prepare()
        before = screen.Clients()
        time.sleep(measure.SETTLE_SECONDS)
        start = time.perf_counter()
        process = subprocess.Popen(
            argv,
            cwd=folder,
            env=self.env or session.env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        try:
            window = None
            frames = []  # (seconds since start, picture)
            lastCpu, cpuSince = CpuTicks(process.pid), time.perf_counter()
            while True:
                now = time.perf_counter()
                if now - start > START_TIMEOUT or process.poll() is not None:
                    raise RuntimeError("%s showed no settled window" % self.name)
                if window is None:
                    new = screen.Clients() - before
                    window = min(new) if new else None
                    continue
                picture = screen.Picture(window)
                if picture is not None and (not frames or frames[-1][1] != picture):
                    frames.append((now - start, picture))
                cpu = CpuTicks(process.pid)
                time.sleep(0.0005)
                if cpu != lastCpu:
                    lastCpu, cpuSince = cpu, now
                if (
                    frames
                    and now - start - frames[-1][0] >= SETTLED_PIXELS
                    and now - cpuSince >= SETTLED_CPU
                ):
                    break
            settled = frames[-1][1]
            self.paint.append(1000 * next(t for t, p in frames if p == settled))
            self.memory.append(RssKiB(process.pid) / 1024)
        finally:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        harness.WaitUntil(lambda: not (screen.Clients() - before), "%s to go" % self.name)


def Copied(base, executable, tag, *args):
    """A fresh folder with a copy of the executable for each run (its own settings file)."""
    count = [0]

    def Prepare():
        count[0] += 1
        folder = os.path.join(base, "%s-%s-%d" % (tag, os.path.basename(executable), count[0]))
        os.mkdir(folder)
        copy = os.path.join(folder, os.path.basename(executable))
        shutil.copy2(executable, copy)
        return [copy, *args], folder

    return Prepare


def Installed(command, *args):
    path = shutil.which(command)
    if path is None:
        raise SystemExit("%s is missing (bench/startup.sh installs it)" % command)
    return lambda: ([path, *args], tempfile.gettempdir())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("bare")
    parser.add_argument("--baseline", help="the program built from an older commit")
    parser.add_argument("--baseline-name", default="baseline")
    parser.add_argument("--runs", type=int, default=15)
    args, _ = parser.parse_known_args()  # the other options are bench/startup.sh's

    with harness.Session() as session:
        measure.StartSessionBus(session)
        session.ParkPointer()
        screen = Screen(session.display)
        # galculator keeps its settings in the home folder: one of its own, kept across the
        # runs as a user's would be.
        home = os.path.join(session.dir, "galculator-home")
        os.mkdir(home)
        gtk = dict(
            session.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"), GDK_BACKEND="x11"
        )
        subjects = (
            [
                Subject("program", Copied(session.dir, args.program, "program")),
                Subject("bare + text", Copied(session.dir, args.bare, "text", "--text")),
                Subject("bare Qt window", Copied(session.dir, args.bare, "bare")),
            ]
            + (
                [
                    Subject(
                        "at " + args.baseline_name, Copied(session.dir, args.baseline, "baseline")
                    )
                ]
                if args.baseline
                else []
            )
            + [
                Subject("xcalc", Installed("xcalc")),
                Subject("galculator", Installed("galculator"), gtk),
            ]
        )
        try:
            for subject in subjects:  # warms the caches; not counted
                subject.Run(session, screen)
                subject.paint.clear()
                subject.memory.clear()
            for order in measure.Rounds(subjects, args.runs):
                for subject in order:  # interleaved: drifts of the machine hit all alike
                    subject.Run(session, screen)
        finally:
            screen.Close()

    textPaint = statistics.median(subjects[1].paint)
    bareMemory = statistics.median(subjects[2].memory)
    print("Under Xvfb 1280x1024x24 with openbox, one session; medians of %d runs each." % args.runs)
    print(
        "| %-16s | %14s | %8s | %15s | %8s |"
        % ("", "first paint", "/ text", "resident memory", "/ bare")
    )
    print("|%s|%s|%s|%s|%s|" % ("-" * 18, "-" * 16, "-" * 10, "-" * 17, "-" * 10))
    for subject in subjects:
        paint, memory = statistics.median(subject.paint), statistics.median(subject.memory)
        print(
            "| %-16s | %11.1f ms | %8.2f | %11.1f MiB | %8.2f |"
            % (subject.name, paint, paint / textPaint, memory, memory / bareMemory)
        )
    return 0


if __name__ == "__main__":
    sys.exit(main())
